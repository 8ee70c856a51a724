#pragma once

#include <stdexcept>

// The one error kind that ends a conversion. Raised in the library and by the driver's
// checks, caught and reported once by the driver.
class ConversionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
