// Any bytes as a paper tape: the loader must neither crash nor read or write out of
// bounds, and "entry" is the only name it may record.

#include <cstdlib>
#include <memory>

#include "fuzz_input_file.h"
#include "image/memory_image.h"
#include "image/symbol_table.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::string path = write_fuzz_input(nullptr, 0, "tape.ptap");
    write_fuzz_input(data, size, "tape.ptap");
    static auto memory = std::make_unique<MemoryImage>();
    SymbolTable symbols;
    memory->clear();
    memory->load_papertape(path, &symbols);
    if (symbols.size() > 1 || (symbols.size() == 1 && !symbols.exists("entry")))
        std::abort();
    return 0;
}
