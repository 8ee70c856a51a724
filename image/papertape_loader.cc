#include <cstdio>

#include "image/memory_image.h"
#include "image/symbol_table.h"

bool MemoryImage::load_papertape(const std::string& path, SymbolTable*)
{
    std::fprintf(stderr, "ERROR: Error opening file %s for read", path.c_str()); // to be written
    return false;
}
