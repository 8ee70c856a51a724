// The whole conversion: the first byte picks the input kind, the rest is the input file.
// Whatever loads must come out as a C file that reads back into exactly the loaded words
// below 0160000 and the entry address.

#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>

#include "codegen/code_image.h"
#include "codegen/conversion_error.h"
#include "fuzz_input_file.h"
#include "support/generated_records.h"

namespace {

void check_round_trip(const CodeImage& image, const std::string& output_path)
{
    std::ifstream in(output_path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    const generated_records::Contents contents = generated_records::read(text.str());
    if (!contents.error.empty())
        std::abort();
    if (contents.entry_address != static_cast<std::uint32_t>(image.entry_address))
        std::abort();
    std::size_t valid_words = 0;
    for (long address = 0; address < 0160000; address += 2) {
        const MemoryCell& cell = image.memory.cell_at(address);
        if (!cell.valid)
            continue;
        ++valid_words;
        const auto found = contents.words.find(address);
        if (found == contents.words.end() || found->second != cell.value)
            std::abort();
    }
    if (valid_words != contents.words.size())
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    setenv("SOURCE_DATE_EPOCH", "0", 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const bool listing = (data[0] & 1) == 0;
    const std::string input = write_fuzz_input(data + 1, size - 1, listing ? "input.lst" : "input.ptap");
    const std::string output = fuzz_scratch_path("out.c");

    auto image = std::make_unique<CodeImage>();
    image->record_list_identifier = "fuzzRecords";
    image->clear();
    const bool loaded = listing ? image->memory.load_macro11_listing(input, &image->symbols)
                                : image->memory.load_papertape(input, &image->symbols);
    if (!loaded)
        return 0;
    if (image->symbols.exists("entry"))
        image->entry_address = image->symbols.get("entry");
    try {
        image->write_c_source(output, "recmint fuzz");
    } catch (const ConversionError&) {
        std::abort(); // a writable scratch file must always be written
    }
    check_round_trip(*image, output);
    return 0;
}
