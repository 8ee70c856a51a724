#include "codegen/c_identifier.h"

#include <gtest/gtest.h>

namespace {

TEST(CIdentifier, RefusesWhatTheGeneratedFileCannotDefine)
{
    const struct {
        const char* text;
        bool usable;
    } cases[] = {
        // Plain C identifiers, and names beside the refused ones.
        {"helloCode", true},
        {"_", true},
        {"_x", true},
        {"x9_", true},
        {"Int", true},
        {"int_", true},
        {"_int", true},
        {"final", true}, // only special in some C++ contexts, not a keyword
        {"uint16", true},
        {"uint16_T", true},
        {"progmem", true},
        {"Pdp11DataRecords", true},
        {"pdp11DataRecord", true},
        {"vect", true},
        {"WDT_vector", true},
        {"_vect_x", true},
        {"setupCode", true},
        {"Loop", true},
        {"yield_", true},
        // Not identifiers at all.
        {"", false},
        {"9lives", false},
        {"my-code", false},
        {"my code", false},
        {"x$", false},
        {"\xC3\xA9t\xC3\xA9", false},
        // Keywords: C only, both languages, C++ only, C++ alternative tokens.
        {"restrict", false},
        {"typeof_unqual", false},
        {"int", false},
        {"bool", false},
        {"nullptr", false},
        {"class", false},
        {"co_await", false},
        {"char8_t", false},
        {"and", false},
        {"bitor", false},
        {"xor_eq", false},
        // Names that the header and the generated file use.
        {"Pdp11DataRecord", false},
        {"Pdp11DataRecordList", false},
        {"PROGMEM", false},
        // Reserved to the implementation.
        {"_Pragma", false},
        {"_Bool", false},
        {"_X", false},
        {"__attribute__", false},
        {"__", false},
        // Type names of <stdint.h>.
        {"int8_t", false},
        {"uint16_t", false},
        {"int_least32_t", false},
        {"uint_fast64_t", false},
        {"intmax_t", false},
        {"uintptr_t", false},
        // Interrupt handlers of avr-libc, and the names the Arduino core calls.
        {"WDT_vect", false},
        {"TIMER0_COMPA_vect", false},
        {"_vect", false},
        {"yield", false},
        {"serialEventRun", false},
        {"initVariant", false},
        {"setup", false},
        {"loop", false},
        {"main", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(is_usable_c_identifier(c.text), c.usable);
    }
}

} // namespace
