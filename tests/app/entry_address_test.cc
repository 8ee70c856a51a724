/*
 * Checks how the entry address is settled from the command line's label and number and the symbols
 * of the input, without running the program. Each test holds a table of cases and hands it to
 * check together with the rule for its kind of input, one for listings and one for papertapes. For
 * every case check builds a fresh symbol table and compares either the settled address and its
 * source or the text of the conversion error.
 */
#include "app/entry_address.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/conversion_error.h"
#include "image/symbol_table.h"

namespace {

using Labels = std::vector<std::pair<std::string, std::int32_t>>;

// A number of 1 stands for no number given. When address is empty the rule must throw, and source
// is not looked at; otherwise error is not.
struct EntryCase {
    const char* why;
    Labels labels;
    const char* label; // the command line's, empty for none
    std::int32_t number;
    std::optional<std::int32_t> address; // nothing: the conversion error below
    EntrySource source = EntrySource::None;
    const char* error = "";
};

constexpr EntrySource kNone = EntrySource::None;
constexpr EntrySource kCommandLine = EntrySource::CommandLine;
constexpr EntrySource kTape = EntrySource::Tape;

// Labels go in one by one in the order listed, so a case can hold spellings that differ only in
// case.
SymbolTable table_of(const Labels& labels)
{
    SymbolTable symbols;
    for (const auto& [label, value] : labels)
        symbols.insert(label, value);
    return symbols;
}

template <typename Rule>
void check(const std::vector<EntryCase>& cases, Rule rule, const std::string& path)
{
    for (const EntryCase& c : cases) {
        SCOPED_TRACE(c.why);
        const SymbolTable symbols = table_of(c.labels);
        const EntryRequest request{c.label, c.number};
        // Address and source are compared together, as the address alone cannot tell a label whose
        // value is 1 from no entry at all: both give 1.
        if (c.address) {
            EXPECT_EQ(rule(request, symbols, path), (SettledEntry{*c.address, c.source}));
            continue;
        }
        // Returning normally is a failure here. An exception of another type is not caught, so it
        // fails the test too.
        try {
            rule(request, symbols, path);
            ADD_FAILURE() << "no conversion error";
        } catch (const ConversionError& error) {
            EXPECT_STREQ(error.what(), c.error);
        }
    }
}

// A number other than 1 wins over a label: LOOP with 02000 gives 02000, LOOP with 1 gives 01004.
TEST(EntryAddress, OfAListing)
{
    const Labels start = {{"START", 01000}, {"LOOP", 01004}};
    const std::vector<EntryCase> cases = {
        {"nothing given: none", start, "", 1, 1, kNone},
        {"a number", start, "", 02000, 02000, kCommandLine},
        {"a number wins over a label given before it", start, "LOOP", 02000, 02000, kCommandLine},
        {"a label", start, "LOOP", 1, 01004, kCommandLine},
        {"a label typed in another case than the listing prints it", start, "start", 1, 01000, kCommandLine},
        {"the exact spelling first, among labels that differ only in case",
         {{"Start", 01000}, {"START", 02000}},
         "START",
         1,
         02000,
         kCommandLine},
        {"a third spelling of two labels that differ only in case is no pick",
         {{"Start", 01000}, {"START", 02000}},
         "start",
         1,
         std::nullopt,
         kNone,
         "Can not find entry address label \"start\" in listing in.lst."},
        {"a label the listing lacks", start, "BEGIN", 1, std::nullopt, kNone,
         "Can not find entry address label \"BEGIN\" in listing in.lst."},
        {"a label whose value is 1", {{"ODD", 1}}, "ODD", 1, 1, kCommandLine},
    };
    check(cases, listing_entry_address, "in.lst");
}

// The tape's transfer address is the symbol "entry". A label is refused whatever else is given,
// and a number only where the tape names an address other than 1.
TEST(EntryAddress, OfAPapertape)
{
    const Labels transfer = {{"entry", 01000}};
    const std::vector<EntryCase> cases = {
        {"the tape's own transfer address", transfer, "", 1, 01000, kTape},
        {"a transfer address of 1 is the tape's too", {{"entry", 1}}, "", 1, 1, kTape},
        {"no end block, nothing given: none", {}, "", 1, 1, kNone},
        {"no end block: the command line's number", {}, "", 02000, 02000, kCommandLine},
        {"a transfer address of 1 is none, so a number may set one", {{"entry", 1}}, "", 02000, 02000, kCommandLine},
        {"a number against the tape's own address", transfer, "", 02000, std::nullopt, kNone,
         "Papertape defines entry address, cmdline override not allowed"},
        {"a label, with a transfer address", transfer, "START", 1, std::nullopt, kNone,
         "Symbolic entry address albel not supported for papertape in.ptap"},
        {"a label, without one",
         {},
         "START",
         02000,
         std::nullopt,
         kNone,
         "Symbolic entry address albel not supported for papertape in.ptap"},
    };
    check(cases, papertape_entry_address, "in.ptap");
}

} // namespace
