#pragma once

#include <string>

// Writes content to path whole or not at all. A regular file (new, existing, or behind a
// symbolic link) is written to a temporary file beside it and renamed over it only after
// every byte was written and the file closed; a replaced file keeps its permission bits.
// An existing path that is not a regular file (a device, a FIFO) is written directly.
// Raises ConversionError on failure; no temporary file is left behind, and an existing
// file at path stays as it was.
void write_file_whole(const std::string& path, const std::string& content);
