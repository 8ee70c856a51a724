#include "image/symbol_table.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "../test_util.h"
#include "common/ascii.h"

namespace {

TEST(SymbolTable, FirstValueStaysAndKeysAreExact)
{
    SymbolTable symbols;
    symbols.insert("START", 01000);
    symbols.insert("START", 02000);
    symbols.insert("STAR", 03000);
    symbols.insert("STARTS", 04000);
    // The explicit length keeps the NUL and the B; built from the literal alone, the string would
    // end at A.
    symbols.insert(std::string("A\0B", 3), 05000);
    EXPECT_EQ(symbols.size(), 4u);

    const struct {
        const char* name;
        std::string label;
        std::optional<std::int32_t> value;
    } cases[] = {
        {"the first value stays", "START", 01000},
        {"a prefix is a label of its own", "STAR", 03000},
        {"so is a longer label", "STARTS", 04000},
        {"case matters", "start", std::nullopt},
        {"no trimming", "START ", std::nullopt},
        {"a prefix that is no label", "STA", std::nullopt},
        {"bytes after a NUL count", std::string("A\0B", 3), 05000},
        {"the text before a NUL is another key", "A", std::nullopt},
        {"the empty text is not there until inserted", "", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(symbols.exists(c.label), c.value.has_value());
        if (c.value)
            EXPECT_EQ(symbols.get(c.label), *c.value);
        else
            EXPECT_THROW(symbols.get(c.label), std::out_of_range);
    }

    symbols.insert("", 7);
    EXPECT_TRUE(symbols.exists(""));
    EXPECT_EQ(symbols.get(""), 7);
    EXPECT_EQ(symbols.size(), 5u);
}

TEST(SymbolTable, KeepsItsOwnCopyOfTheText)
{
    SymbolTable symbols;
    std::string line = "LOOP:   BR LOOP";
    // The view points into line's own buffer, and the replacement has the same length, so it
    // overwrites those four characters in place. A table that kept the view would now find WAIT.
    symbols.insert(std::string_view(line).substr(0, 4), 01000);
    line.replace(0, 4, "WAIT");
    EXPECT_TRUE(symbols.exists("LOOP"));
    EXPECT_FALSE(symbols.exists("WAIT"));
}

TEST(SymbolTable, ClearRemovesEveryLabel)
{
    SymbolTable symbols;
    for (int i = 0; i < 1000; ++i)
        symbols.insert(test_util::numbered("L", i), i);
    symbols.insert("entry", 0200);
    symbols.clear();
    EXPECT_EQ(symbols.size(), 0u);
    EXPECT_FALSE(symbols.exists("L0"));
    EXPECT_FALSE(symbols.exists("entry"));
    // Asked in lower case to reach the lookup that ignores case, which clear() must empty as well.
    EXPECT_EQ(symbols.find_in_any_case("l999"), std::nullopt);

    // A label inserted anew gets its new value, not the one from before the clear.
    symbols.insert("entry", 0300);
    EXPECT_EQ(symbols.get("entry"), 0300);
    EXPECT_EQ(symbols.size(), 1u);
}

TEST(SymbolTable, FindsALabelInAnyCaseOnlyWhenOneMatches)
{
    SymbolTable symbols;
    symbols.insert("START", 01000);
    symbols.insert("Loop", 02000);
    symbols.insert("LOOP", 02002);
    symbols.insert("a.b$", 03000);
    symbols.insert("\xC9T\xC9", 04000); // Latin-1 capital E acute: not an ASCII letter

    const struct {
        const char* name;
        const char* label;
        std::optional<std::int32_t> value;
    } cases[] = {
        {"exact", "START", 01000},
        {"source spelling of a folded label", "start", 01000},
        {"mixed case", "StArT", 01000},
        {"exact wins over a label in other case", "Loop", 02000},
        {"the other exact one", "LOOP", 02002},
        {"two labels equal ignoring case: no pick", "loop", std::nullopt},
        {"signs other than letters stay as they are", "A.B$", 03000},
        {"only ASCII letters fold", "\xE9t\xE9", std::nullopt},
        {"no trimming", "START ", std::nullopt},
        {"no prefix match", "STAR", std::nullopt},
        {"empty text", "", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(symbols.find_in_any_case(c.label), c.value);
    }
}

// A table that keeps only the spellings of one label answers find_in_any_case for that
// label as the table of every label does, whatever the labels and their order, and keeps
// its choice through clear(). Of the spellings it holds the exact one and the first other.
TEST(SymbolTable, KeepingOnlyTheSpellingsOfALabelFindsItAsBefore)
{
    const std::vector<std::string> spellings = {"START", "start", "Start",     "STAR",      "STARTS", "",     "GO",
                                                "go",    "G0",    "\xC9T\xC9", "\xE9T\xE9", "A.B$",   "a.b$", "START "};
    std::mt19937 random(99);
    for (int round = 0; round < 200; ++round) {
        std::vector<std::pair<std::string, std::int32_t>> inserts;
        const int count = static_cast<int>(random() % 12);
        for (int k = 0; k < count; ++k)
            inserts.emplace_back(spellings[random() % spellings.size()], static_cast<std::int32_t>(random() % 0200000));
        SymbolTable all;
        for (const auto& [label, value] : inserts)
            all.insert(label, value);
        for (const std::string& wanted : spellings) {
            SCOPED_TRACE(::testing::PrintToString(wanted) + " after " + std::to_string(count) + " labels");
            SymbolTable kept;
            kept.keep_only_spellings_of(wanted);
            kept.insert("OTHER", 1);
            kept.clear();
            std::optional<std::string> first_other;
            for (const auto& [label, value] : inserts) {
                kept.insert(label, value);
                if (!first_other && label != wanted && ascii::equal_ignoring_case(label, wanted))
                    first_other = label;
            }
            ASSERT_EQ(kept.find_in_any_case(wanted), all.find_in_any_case(wanted));
            ASSERT_FALSE(kept.exists("OTHER"));
            ASSERT_EQ(kept.exists(wanted), all.exists(wanted));
            if (first_other) {
                ASSERT_EQ(kept.get(*first_other), all.get(*first_other));
            }
            ASSERT_EQ(kept.size(), (all.exists(wanted) ? 1u : 0u) + (first_other ? 1u : 0u));
        }
    }
}

// However many spellings of the entry label a listing defines, the table holds two, and
// the answer is still the exact spelling's first value, or none when several others match.
TEST(SymbolTable, ManySpellingsOfTheWantedLabelKeepTwo)
{
    const std::string wanted = "ENTRYPOINTOFPROGRAM"; // 19 letters: 2^19 spellings
    // Bit k of the number puts letter k in lower case, so 1 gives eNTRYPOINTOFPROGRAM and 0 gives
    // wanted itself. Numbers below 2^19 = 524288 give distinct spellings, which covers the 300000
    // used below.
    const auto spelling = [&wanted](std::uint32_t lower_case_letters) {
        std::string label = wanted;
        for (std::size_t k = 0; k < label.size(); ++k)
            if ((lower_case_letters >> k) & 1)
                label[k] = ascii::to_lower(label[k]);
        return label;
    };
    SymbolTable symbols;
    symbols.keep_only_spellings_of(wanted);
    symbols.insert(spelling(1), 01000);
    // The same spelling again must not count as a second one, or the lookup below would find no
    // single match.
    symbols.insert(spelling(1), 02000);
    EXPECT_EQ(symbols.find_in_any_case(wanted), 01000) << "one other spelling, its first value";
    for (std::uint32_t k = 2; k <= 300000; ++k)
        symbols.insert(spelling(k), static_cast<std::int32_t>(k));
    EXPECT_EQ(symbols.size(), 1u);
    EXPECT_EQ(symbols.find_in_any_case(wanted), std::nullopt) << "many other spellings: no pick";
    symbols.insert(wanted, 03000);
    symbols.insert(wanted, 04000);
    EXPECT_EQ(symbols.size(), 2u);
    EXPECT_EQ(symbols.find_in_any_case(wanted), 03000) << "the exact spelling wins";

    symbols.clear();
    symbols.insert(spelling(7), 05000);
    EXPECT_EQ(symbols.find_in_any_case(wanted), 05000) << "clear() forgets the spellings seen before";
}

// A table kept to one label names the first three labels one typing error from it,
// ignoring case, in the order inserted; the rest are let go, so it stays small.
TEST(SymbolTable, KeepsTheFirstThreeLabelsCloseToTheWantedOne)
{
    const struct {
        const char* label;
        bool close;
    } cases[] = {
        {"START", true},   // two neighbours swapped
        {"tsrat", true},   // swapped at the front, other case
        {"STRTA", true},   // swapped at the end
        {"STRAP", true},   // the last character changed
        {"XTRAT", true},   // the first changed
        {"STRA", true},    // one dropped
        {"TRAT", true},    // the first dropped
        {"STRATA", true},  // one added
        {"ASTRAT", true},  // one added in front
        {"strat", false},  // the same label in other case: a spelling, not a typo
        {"STRAT", false},  // the label itself
        {"STARTS", false}, // two typing errors
        {"TARTS", false},  // a swap of two characters that are no neighbours
        {"STR", false},    // two dropped
        {"STRATUM", false}, {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        SymbolTable symbols;
        symbols.keep_only_spellings_of("Strat");
        symbols.insert(c.label, 01000);
        EXPECT_EQ(symbols.close_labels(), c.close ? std::vector<std::string>{c.label} : std::vector<std::string>{});
    }

    SymbolTable symbols;
    symbols.keep_only_spellings_of("STRAT");
    symbols.insert("GO", 1);
    symbols.insert("STRA", 2);
    symbols.insert("STRA", 3); // each label once
    symbols.insert("START", 4);
    for (int k = 0; k < 100000; ++k)
        symbols.insert(test_util::numbered("L", k), k);
    symbols.insert("STRAP", 5);
    symbols.insert("STRATA", 6); // a fourth: let go
    EXPECT_EQ(symbols.close_labels(), (std::vector<std::string>{"STRA", "START", "STRAP"}));
    EXPECT_EQ(symbols.size(), 0u) << "close labels are no labels of the table";
    symbols.clear();
    EXPECT_TRUE(symbols.close_labels().empty());

    SymbolTable every_label;
    every_label.insert("START", 1);
    EXPECT_TRUE(every_label.close_labels().empty()) << "no wanted label, nothing is close";
}

// A random label: mostly short ones in the alphabet of listings, some with any bytes, a
// few long.
std::string random_label(std::mt19937& random)
{
    static const std::string kLabelBytes = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789$.";
    std::string label;
    // Of 100 draws about 90 give 1 to 8 listing characters, 9 give 0 to 39 arbitrary bytes, NUL
    // included, and one gives 200 to 999 bytes.
    const unsigned kind = random() % 100;
    if (kind < 90) {
        label.resize(1 + random() % 8);
        for (char& c : label)
            c = kLabelBytes[random() % kLabelBytes.size()];
    } else {
        label.resize(kind < 99 ? random() % 40 : 200 + random() % 800);
        for (char& c : label)
            c = static_cast<char>(random());
    }
    return label;
}

std::string with_case_flipped(std::string label)
{
    for (char& c : label)
        c = ascii::is_upper(c) ? ascii::to_lower(c) : ascii::to_upper(c);
    return label;
}

// Labels that differ only in ASCII case share this text, so Loop and LOOP both give LOOP.
std::string folded(std::string label)
{
    for (char& c : label)
        c = ascii::to_upper(c);
    return label;
}

// Plain maps of the same inserts: by label, and the labels by their text in capitals.
struct Model {
    std::map<std::string, std::int32_t> values;
    std::map<std::string, std::vector<std::string>> by_folded;

    void insert(const std::string& label, std::int32_t value)
    {
        // emplace leaves an existing entry alone and reports whether it added one. That keeps the
        // first value and lists each label once; a repeated label listed twice would look like two
        // variants and make in_any_case give none.
        if (values.emplace(label, value).second)
            by_folded[folded(label)].push_back(label);
    }

    // What find_in_any_case must answer.
    std::optional<std::int32_t> in_any_case(const std::string& label) const
    {
        if (const auto exact = values.find(label); exact != values.end())
            return exact->second;
        // One variant is an answer, two or more are ambiguous: with Loop and LOOP stored, loop
        // gives none, while Loop was already answered above as exact.
        const auto variants = by_folded.find(folded(label));
        if (variants == by_folded.end() || variants->second.size() != 1)
            return std::nullopt;
        return values.at(variants->second.front());
    }
};

// Far more labels than any small case, with any bytes in them: every answer must be what
// an ordered map of the same inserts gives.
TEST(SymbolTable, ManyLabelsAnswerAsAMapDoes)
{
    constexpr std::size_t kDistinctLabels = 200000;
    std::mt19937 random(16);
    SymbolTable symbols;
    Model model;
    std::vector<std::string> inserted;
    const auto insert = [&](const std::string& label) {
        const auto value = static_cast<std::int32_t>(random());
        symbols.insert(label, value);
        model.insert(label, value);
        // Comes last because label may refer to an element of inserted, and growing the vector can
        // move its elements.
        inserted.push_back(label);
    };
    while (model.values.size() < kDistinctLabels) {
        insert(random_label(random));
        const unsigned extra = random() % 50;
        if (extra < 10) // the same label again, with another value
            insert(inserted[random() % inserted.size()]);
        else if (extra == 10) // the same label in other case
            insert(with_case_flipped(inserted[random() % inserted.size()]));
    }
    // Makes sure the empty label is present; if a random one was empty already, both sides keep
    // its first value.
    insert("");
    ASSERT_EQ(symbols.size(), model.values.size());

    for (const auto& [label, value] : model.values) {
        ASSERT_TRUE(symbols.exists(label)) << label;
        ASSERT_EQ(symbols.get(label), value) << label;
        // These near misses may be labels themselves, so the model decides whether each must
        // exist. Adding '\0' appends a real NUL character, which must make another key.
        for (const std::string& near : {label + "X", label.substr(0, label.size() / 2), label + '\0'})
            ASSERT_EQ(symbols.exists(near), model.values.contains(near)) << near;
    }
    for (std::size_t i = 0; i < inserted.size(); i += 2000) {
        const std::string& label = inserted[i];
        // The label as inserted tests the exact path; the flipped one goes through folding unless
        // that spelling was inserted too.
        for (const std::string& typed : {label, with_case_flipped(label)})
            ASSERT_EQ(symbols.find_in_any_case(typed), model.in_any_case(typed)) << typed;
    }
}

} // namespace
