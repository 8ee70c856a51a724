#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/entry_address.h"

class MemoryImage;

// The warnings about the settled entry address of a loaded program, each a line of text
// ending in a line end, in the order they are printed. The record list keeps the address
// all the same. An address of 1 is "no entry address" on purpose and gets none.
// listed_start: the start the input names (a listing's .END) where no entry address was
// asked for.
std::vector<std::string> entry_address_warnings(const SettledEntry& entry, const MemoryImage& memory,
                                                std::optional<std::int32_t> listed_start = std::nullopt);
