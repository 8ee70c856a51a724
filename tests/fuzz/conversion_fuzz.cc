// The whole conversion as the program runs it, with a command line the fuzzer chooses.
// The input: one byte of flags (bit 0: a paper tape instead of a listing; bit 1: give an
// entry address), then the identifier, the entry text and the output file name, each a
// length byte and that many bytes, then the input file. A run that succeeds must write a
// C file that reads back into exactly the loaded words below 0160000, whose header no
// argument can break out of; a run that fails must write nothing; no run may leave a
// temporary file.

#include <dirent.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/converter_app.h"
#include "codegen/code_image.h"
#include "fuzz_input_file.h"
#include "support/generated_records.h"

namespace {

// Takes a length byte and that many bytes (fewer where the input ends) off the front.
std::string take_field(const std::uint8_t*& data, std::size_t& size)
{
    if (size == 0)
        return {};
    const std::size_t length = std::min<std::size_t>(data[0], size - 1);
    std::string field(reinterpret_cast<const char*>(data + 1), length);
    data += length + 1;
    size -= length + 1;
    // An argument ends at its first zero byte.
    field.resize(field.find('\0') == std::string::npos ? field.size() : field.find('\0'));
    return field;
}

// A word that begins with "-" or "/" can be an option, which a shell user cannot give as
// a value either; a blank before it keeps it a value (and a leading blank is allowed
// before an octal number).
std::string as_value(std::string text)
{
    if (!text.empty() && (text.front() == '-' || text.front() == '/'))
        text.insert(0, " ");
    return text;
}

std::string read_all(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

// The header is one comment of seven lines, closed once, before the include.
void check_header(const std::string& text)
{
    const std::size_t end = text.find("*/\n#include \"pdp11data.h\"\n");
    if (!text.starts_with("/* ") || end == std::string::npos)
        std::abort();
    const std::string header = text.substr(2, end - 2);
    if (header.find("*/") != std::string::npos || header.find("/*") != std::string::npos ||
        header.find("??") != std::string::npos)
        std::abort();
    std::size_t lines = 0;
    for (const char c : header) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte < 0x20 && byte != '\n') || byte == 0x7F)
            std::abort();
        lines += byte == '\n' ? 1 : 0;
    }
    if (lines != 7)
        std::abort();
}

void check_round_trip(const CodeImage& image, const std::string& text, bool entry_given)
{
    const generated_records::Contents contents = generated_records::read(text);
    if (!contents.error.empty())
        std::abort();
    if (!entry_given && contents.entry_address != static_cast<std::uint32_t>(image.entry_address))
        std::abort();
    std::size_t valid_words = 0;
    for (long address = 0; address < 0160000; address += 2) {
        const MemoryCell cell = image.memory.cell_at(address);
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

// A temporary file of the writer left in the scratch directory.
bool temporary_file_left(const std::string& directory)
{
    DIR* listing = opendir(directory.c_str());
    if (listing == nullptr)
        return false;
    bool found = false;
    while (const dirent* entry = readdir(listing))
        found = found || std::string(entry->d_name).starts_with(".recmint-");
    closedir(listing);
    return found;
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
    const bool tape = (data[0] & 1) != 0;
    const bool entry_given = (data[0] & 2) != 0;
    ++data;
    --size;
    const std::string identifier = as_value(take_field(data, size));
    const std::string entry = as_value(take_field(data, size));
    std::string name = take_field(data, size);
    for (char& c : name)
        c = c == '/' ? '_' : c; // the file stays in the scratch directory
    const std::string input = write_fuzz_input(data, size, tape ? "input.ptap" : "input.lst");
    const std::string output = fuzz_scratch_path("out-") + name;

    std::vector<std::string> args = {"recmint", tape ? "-pt" : "-ml", input, "-cs", output, "-cid", identifier};
    if (entry_given)
        args.insert(args.end(), {"-ea", entry});
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);

    const int status = ConverterApp().run(static_cast<int>(args.size()), argv.data());

    const std::string directory = output.substr(0, output.rfind('/'));
    if (temporary_file_left(directory))
        std::abort();
    if (status != 0) {
        if (exists(output))
            std::abort(); // a failed run writes nothing
        return 0;
    }
    const std::string text = read_all(output);
    unlink(output.c_str());
    check_header(text);
    if (text.find(" Pdp11DataRecordList " + identifier + " = {\n") == std::string::npos)
        std::abort();

    auto image = std::make_unique<CodeImage>();
    if (tape ? !image->memory.load_papertape(input, &image->symbols).loaded()
             : !image->memory.load_macro11_listing(input, &image->symbols).loaded())
        std::abort(); // the program loaded it
    if (tape && image->symbols.exists("entry"))
        image->entry_address = image->symbols.get("entry");
    check_round_trip(*image, text, entry_given);
    return 0;
}
