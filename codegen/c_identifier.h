#pragma once

#include <string>

// Whether the generated file can define a record list of this name, and the firmware's
// C++ code declare it through extern "C": an ASCII letter or underscore, then letters,
// digits and underscores, and none of the names that the compilers or the included headers
// already give a meaning (keywords of C23 and C++20, names reserved to the implementation,
// the type names of <stdint.h>, the names of pdp11data.h and the generated file), nor one
// that the Arduino core or avr-libc would call (interrupt handlers ending in _vect, yield,
// serialEventRun, initVariant, setup, loop and main).
bool is_usable_c_identifier(const std::string& text);

// Why a name is refused, so that the refusal can say so; kUsable when it is not.
enum class IdentifierVerdict {
    kUsable,
    kNotAnIdentifier,  // not a letter or underscore followed by letters, digits and underscores
    kReserved,         // to the C implementation: __x, _X
    kInterruptHandler, // avr-libc's <source>_vect
    kKeyword,          // of C23 or C++20
    kHeaderName,       // declared by pdp11data.h, its <stdint.h>, or the generated file
    kCoreFunction,     // a function the Arduino core calls, or main
};
IdentifierVerdict c_identifier_verdict(const std::string& text);
