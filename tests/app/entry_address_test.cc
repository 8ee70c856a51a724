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

struct EntryCase {
    const char* why;
    Labels labels;
    const char* label; // the command line's, empty for none
    std::int32_t number;
    std::optional<std::int32_t> address; // nothing: the conversion error below
    const char* error = "";
};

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
        if (c.address) {
            EXPECT_EQ(rule(request, symbols, path), *c.address);
            continue;
        }
        try {
            rule(request, symbols, path);
            ADD_FAILURE() << "no conversion error";
        } catch (const ConversionError& error) {
            EXPECT_STREQ(error.what(), c.error);
        }
    }
}

TEST(EntryAddress, OfAListing)
{
    const Labels start = {{"START", 01000}, {"LOOP", 01004}};
    const std::vector<EntryCase> cases = {
        {"nothing given: none", start, "", 1, 1},
        {"a number", start, "", 02000, 02000},
        {"a number wins over a label given before it", start, "LOOP", 02000, 02000},
        {"a label", start, "LOOP", 1, 01004},
        {"a label typed in another case than the listing prints it", start, "start", 1, 01000},
        {"the exact spelling first, among labels that differ only in case",
         {{"Start", 01000}, {"START", 02000}},
         "START", 1,
         02000},
        {"a third spelling of two labels that differ only in case is no pick",
         {{"Start", 01000}, {"START", 02000}},
         "start", 1,
         std::nullopt,
         "Can not find entry address label \"start\" in listing in.lst."},
        {"a label the listing lacks", start, "BEGIN", 1, std::nullopt,
         "Can not find entry address label \"BEGIN\" in listing in.lst."},
        {"a label whose value is 1", {{"ODD", 1}}, "ODD", 1, 1},
    };
    check(cases, listing_entry_address, "in.lst");
}

TEST(EntryAddress, OfAPapertape)
{
    const Labels transfer = {{"entry", 01000}};
    const std::vector<EntryCase> cases = {
        {"the tape's own transfer address", transfer, "", 1, 01000},
        {"no end block, nothing given: none", {}, "", 1, 1},
        {"no end block: the command line's number", {}, "", 02000, 02000},
        {"a transfer address of 1 is none, so a number may set one", {{"entry", 1}}, "", 02000, 02000},
        {"a number against the tape's own address", transfer, "", 02000, std::nullopt,
         "Papertape defines entry address, cmdline override not allowed"},
        {"a label, with a transfer address", transfer, "START", 1, std::nullopt,
         "Symbolic entry address albel not supported for papertape in.ptap"},
        {"a label, without one", {}, "START", 02000, std::nullopt,
         "Symbolic entry address albel not supported for papertape in.ptap"},
    };
    check(cases, papertape_entry_address, "in.ptap");
}

} // namespace
