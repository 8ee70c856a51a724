#pragma once

#include <stdexcept>

// How a failure travels, by its kind:
// - Command-line syntax (an undefined option, a missing or extra value): OptionParser
//   returns a negative result code with its error_text; the driver prints it and ends the
//   process with status 1 at once, before anything is read or written.
// - A loader that cannot read its input, or finds it damaged, prints nothing: it returns
//   a report whose result code says why. The driver prints the reason's "ERROR: ..." line
//   from its message table and raises a ConversionError naming the input.
// - The driver's checks of the command line and the entry address, and the writer of the
//   output file, raise ConversionError. Running out of memory raises std::bad_alloc,
//   which the driver reports as the ConversionError "Out of memory".
// The driver catches both in one place, prints the "ERROR:" block with the help text, and
// ends with status 1; nothing is written then.
class ConversionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
