#include "image/symbol_table.h"

#include <stdexcept>

#include "common/ascii.h"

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
}

void SymbolTable::insert(std::string_view label, std::int32_t value)
{
    if (wanted_ && label != *wanted_) {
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
