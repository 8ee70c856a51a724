#include "cmdline/option_parser.h"
// To be written.
