#include "codegen/c_identifier.h"

#include <gtest/gtest.h>

namespace {

TEST(CIdentifier, RefusesWhatTheGeneratedFileCannotDefineAndSaysWhy)
{
    using enum IdentifierVerdict;
    const struct {
        const char* text;
        IdentifierVerdict verdict;
    } cases[] = {
        // Plain C identifiers, and names beside the refused ones.
        {"helloCode", kUsable},
        {"_", kUsable},
        {"_x", kUsable},
        {"x9_", kUsable},
        {"Int", kUsable},
        {"int_", kUsable},
        {"_int", kUsable},
        {"final", kUsable}, // only special in some C++ contexts, not a keyword
        {"uint16", kUsable},
        {"uint16_T", kUsable},
        {"progmem", kUsable},
        {"Pdp11DataRecords", kUsable},
        {"pdp11DataRecord", kUsable},
        {"vect", kUsable},
        {"WDT_vector", kUsable},
        {"_vect_x", kUsable},
        {"setupCode", kUsable},
        {"Loop", kUsable},
        {"yield_", kUsable},
        // Not identifiers at all.
        {"", kNotAnIdentifier},
        {"9lives", kNotAnIdentifier},
        {"my-code", kNotAnIdentifier},
        {"my code", kNotAnIdentifier},
        {"x$", kNotAnIdentifier},
        {"\xC3\xA9t\xC3\xA9", kNotAnIdentifier},
        // Keywords: C only, both languages, C++ only, C++ alternative tokens.
        {"restrict", kKeyword},
        {"typeof_unqual", kKeyword},
        {"int", kKeyword},
        {"bool", kKeyword},
        {"nullptr", kKeyword},
        {"class", kKeyword},
        {"co_await", kKeyword},
        {"char8_t", kKeyword},
        {"and", kKeyword},
        {"bitor", kKeyword},
        {"xor_eq", kKeyword},
        // Names that the header and the generated file use.
        {"Pdp11DataRecord", kHeaderName},
        {"Pdp11DataRecordList", kHeaderName},
        {"PROGMEM", kHeaderName},
        // Reserved to the implementation, keywords and handler names among them.
        {"_Pragma", kReserved},
        {"_Bool", kReserved},
        {"_X", kReserved},
        {"__attribute__", kReserved},
        {"__", kReserved},
        {"__vect", kReserved},
        // Type names of <stdint.h>.
        {"int8_t", kHeaderName},
        {"uint16_t", kHeaderName},
        {"int_least32_t", kHeaderName},
        {"uint_fast64_t", kHeaderName},
        {"intmax_t", kHeaderName},
        {"uintptr_t", kHeaderName},
        // Interrupt handlers of avr-libc, and the names the Arduino core calls or defines.
        {"WDT_vect", kInterruptHandler},
        {"TIMER0_COMPA_vect", kInterruptHandler},
        {"_vect", kInterruptHandler},
        {"yield", kCoreFunction},
        {"serialEventRun", kCoreFunction},
        {"initVariant", kCoreFunction},
        {"setup", kCoreFunction},
        {"loop", kCoreFunction},
        {"main", kCoreFunction},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c_identifier_verdict(c.text), c.verdict);
        EXPECT_EQ(is_usable_c_identifier(c.text), c.verdict == kUsable);
    }
}

} // namespace
