#include "image/symbol_table.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "common/ascii.h"

namespace {

bool same_ignoring_case(char a, char b) { return ascii::to_upper(a) == ascii::to_upper(b); }

bool equal_ignoring_case_from(std::string_view a, std::size_t a_from, std::string_view b, std::size_t b_from)
{
    return ascii::equal_ignoring_case(a.substr(a_from), b.substr(b_from));
}

// Whether one typing error turns one text into the other, ignoring ASCII case: a character
// added or dropped, one changed, or two neighbours swapped. Texts equal ignoring case are
// not: they are spellings of one label.
bool one_typo_apart(std::string_view a, std::string_view b)
{
    if (a.size() > b.size())
        std::swap(a, b);
    if (b.size() - a.size() > 1)
        return false;
    std::size_t first_difference = 0;
    while (first_difference < a.size() && same_ignoring_case(a[first_difference], b[first_difference]))
        ++first_difference;
    const std::size_t k = first_difference;
    if (a.size() < b.size())
        return equal_ignoring_case_from(a, k, b, k + 1); // b's character at k added
    if (k == a.size())
        return false;
    if (equal_ignoring_case_from(a, k + 1, b, k + 1))
        return true; // the character at k changed
    return k + 1 < a.size() && same_ignoring_case(a[k], b[k + 1]) && same_ignoring_case(a[k + 1], b[k]) &&
           equal_ignoring_case_from(a, k + 2, b, k + 2);
}

} // namespace

void SymbolTable::keep_only_spellings_of(std::string_view wanted)
{
    wanted_ = wanted;
    clear();
}

void SymbolTable::clear()
{
    values_.clear();
    other_spelling_.reset();
    several_other_spellings_ = false;
    close_labels_.clear();
}

void SymbolTable::insert(std::string_view label, std::int32_t value)
{
    if (wanted_ && label != *wanted_) {
        note_if_close(label);
        insert_kept_spelling(label, value);
        return;
    }
    if (!values_.contains(label))
        values_.emplace(label, value);
}

// A label other than the wanted one, in a table kept to the wanted label's spellings.
void SymbolTable::insert_kept_spelling(std::string_view label, std::int32_t value)
{
    if (!ascii::equal_ignoring_case(label, *wanted_))
        return;
    if (other_spelling_) {
        if (label != *other_spelling_)
            several_other_spellings_ = true;
        return; // the first value stays, and no second spelling is kept
    }
    std::string kept(label);
    values_.emplace(kept, value);
    other_spelling_ = std::move(kept);
}

// Checked for every label of a listing: the length test answers most of them at once.
void SymbolTable::note_if_close(std::string_view label)
{
    if (close_labels_.size() < kCloseLabelLimit && one_typo_apart(label, *wanted_) &&
        std::ranges::find(close_labels_, label) == close_labels_.end())
        close_labels_.emplace_back(label);
}

std::int32_t SymbolTable::get(std::string_view label) const
{
    const auto found = values_.find(label);
    if (found == values_.end())
        throw std::out_of_range("SymbolTable::get: no such label");
    return found->second;
}

std::optional<std::int32_t> SymbolTable::find_in_any_case(std::string_view label) const
{
    if (const auto exact = values_.find(label); exact != values_.end())
        return exact->second;
    // Only spellings of the wanted label are kept, so only they can match here; a spelling
    // that was left out makes two that match.
    if (several_other_spellings_)
        return std::nullopt;
    std::optional<std::int32_t> found;
    for (const auto& [text, value] : values_) {
        if (!ascii::equal_ignoring_case(text, label))
            continue;
        if (found)
            return std::nullopt;
        found = value;
    }
    return found;
}
