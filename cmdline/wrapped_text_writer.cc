#include "cmdline/wrapped_text_writer.h"
// To be written.
