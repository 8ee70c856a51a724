// Any bytes as a listing: the loader must neither crash nor read out of bounds, whether the
// file is a listing (it loads) or holds no numbered line (it is refused).

#include <memory>

#include "fuzz_input_file.h"
#include "image/memory_image.h"
#include "image/symbol_table.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::string path = write_fuzz_input(nullptr, 0, "listing.lst");
    write_fuzz_input(data, size, "listing.lst");
    static auto memory = std::make_unique<MemoryImage>();
    SymbolTable symbols;
    memory->clear();
    memory->load_macro11_listing(path, &symbols);
    return 0;
}
