/*
 * Constructs and empties the image; clearing keeps names and symbols.
 */
#include "codegen/code_image.h"

CodeImage::CodeImage() = default;

void CodeImage::clear()
{
    memory.clear();
    entry_address = kNoEntryAddress;
}
