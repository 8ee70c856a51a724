#pragma once

#include <string>
#include <vector>

#include "app/entry_address.h"

class MemoryImage;

// The warnings about the settled entry address of a loaded program, each a line of text
// ending in a line end, in the order they are printed. The record list keeps the address
// all the same. An address of 1 is "no entry address" on purpose and gets none.
std::vector<std::string> entry_address_warnings(const SettledEntry& entry, const MemoryImage& memory);
