#pragma once

// What the program prints about an entry address, as the tests expect it: the warnings of
// an address that starts nothing, and the line of the record list that holds it.

#include <string>

namespace entry_address_texts {

// The address as the warnings write it, six octal digits.
inline std::string odd(const std::string& address)
{
    return "WARNING: Entry address " + address + " is odd, which the record list reads as no entry address\n";
}

inline std::string no_word(const std::string& address)
{
    return "WARNING: Entry address " + address + " is not the address of a word in the generated file\n";
}

// The address as the generated file writes it, a C octal constant of seven digits.
inline std::string entry_line(const std::string& address)
{
    return "    " + address +
           (address == "0000001" ? ",    // odd = no execution entry address specified\n"
                                 : ",    // execution entry address\n");
}

} // namespace entry_address_texts
