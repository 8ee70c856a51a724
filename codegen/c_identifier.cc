#include "codegen/c_identifier.h"

#include <algorithm>
#include <string_view>

#include "common/ascii.h"

namespace {

// Names that a definition of the generated file cannot take. The C keywords that begin with
// an underscore and a capital (_Bool, _Generic, ...) are not listed: is_reserved refuses them.
// Keywords of C23 and of C++20, the latter with its alternative tokens (and, bitor, ...),
// which are keywords there: the firmware declares the list in C++ code.
// clang-format off
constexpr std::string_view kKeywords[] = {
    "alignas", "alignof", "and", "and_eq", "asm", "auto", "bitand", "bitor", "bool", "break",
    "case", "catch", "char", "char16_t", "char32_t", "char8_t", "class", "co_await", "co_return",
    "co_yield", "compl", "concept", "const", "const_cast", "consteval", "constexpr", "constinit",
    "continue", "decltype", "default", "delete", "do", "double", "dynamic_cast", "else", "enum",
    "explicit", "export", "extern", "false", "float", "for", "friend", "goto", "if", "inline",
    "int", "long", "mutable", "namespace", "new", "noexcept", "not", "not_eq", "nullptr",
    "operator", "or", "or_eq", "private", "protected", "public", "register", "reinterpret_cast",
    "requires", "restrict", "return", "short", "signed", "sizeof", "static", "static_assert",
    "static_cast", "struct", "switch", "template", "this", "thread_local", "throw", "true", "try",
    "typedef", "typeid", "typename", "typeof", "typeof_unqual", "union", "unsigned", "using",
    "virtual", "void", "volatile", "wchar_t", "while", "xor", "xor_eq",
};
// clang-format on

// clang-format off
constexpr std::string_view kHeaderNames[] = {
    // Names that pdp11data.h and the generated file use.
    "Pdp11DataRecord", "Pdp11DataRecordList", "PROGMEM",
    // Type names of <stdint.h>, which pdp11data.h includes.
    "int8_t", "int16_t", "int32_t", "int64_t", "uint8_t", "uint16_t", "uint32_t", "uint64_t",
    "int_least8_t", "int_least16_t", "int_least32_t", "int_least64_t",
    "uint_least8_t", "uint_least16_t", "uint_least32_t", "uint_least64_t",
    "int_fast8_t", "int_fast16_t", "int_fast32_t", "int_fast64_t",
    "uint_fast8_t", "uint_fast16_t", "uint_fast32_t", "uint_fast64_t",
    "intmax_t", "uintmax_t", "intptr_t", "uintptr_t",
};
// clang-format on

// clang-format off
constexpr std::string_view kCoreFunctions[] = {
    // Names the Arduino core and avr-libc give a meaning on the board: a definition of the
    // list under one of them links without a word and makes the core call into the data
    // (yield from every delay(), setup and loop from main).
    "yield", "serialEventRun", "initVariant", "setup", "loop", "main",
};
// clang-format on

// avr-libc names every interrupt handler <source>_vect: a list of that name would be
// placed in the vector table, and the interrupt would jump into the data.
constexpr std::string_view kInterruptHandlerEnd = "_vect";

bool starts_identifier(char c) { return ascii::is_letter(c) || c == '_'; }

// The C implementation's own names begin with two underscores, or an underscore and a
// capital letter (_Pragma, __attribute__).
bool is_reserved(const std::string& text)
{
    return text.size() >= 2 && text[0] == '_' && (text[1] == '_' || ascii::is_upper(text[1]));
}

template <std::size_t Count>
bool is_among(const std::string_view (&names)[Count], const std::string& text)
{
    return std::ranges::find(names, text) != std::end(names);
}

} // namespace

IdentifierVerdict c_identifier_verdict(const std::string& text)
{
    if (text.empty() || !starts_identifier(text.front()) ||
        !std::ranges::all_of(text, [](char c) { return starts_identifier(c) || ascii::is_decimal_digit(c); }))
        return IdentifierVerdict::kNotAnIdentifier;
    if (is_reserved(text))
        return IdentifierVerdict::kReserved;
    if (text.ends_with(kInterruptHandlerEnd))
        return IdentifierVerdict::kInterruptHandler;
    if (is_among(kKeywords, text))
        return IdentifierVerdict::kKeyword;
    if (is_among(kHeaderNames, text))
        return IdentifierVerdict::kHeaderName;
    if (is_among(kCoreFunctions, text))
        return IdentifierVerdict::kCoreFunction;
    return IdentifierVerdict::kUsable;
}

bool is_usable_c_identifier(const std::string& text)
{
    return c_identifier_verdict(text) == IdentifierVerdict::kUsable;
}
