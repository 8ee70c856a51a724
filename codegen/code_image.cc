#include "codegen/code_image.h"

void CodeImage::clear()
{
    memory.clear();
    entry_address = kNoEntryAddress;
}
