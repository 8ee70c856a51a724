#pragma once

// Whether the command line's output file is the file that standard output is open on
// (the same device and inode, so also the same pipe). Decided before the command line is
// read for real, so that the banner can keep out of the generated text: a quiet scan with
// the converter's own options that prints nothing, ends nothing and takes the last
// csourcefile value.
bool output_is_standard_output(int argc, const char* const* argv);
