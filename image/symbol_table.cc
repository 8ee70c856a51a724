#include "image/symbol_table.h"

#include <algorithm>

namespace {

char ascii_upper(char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

bool equal_ignoring_case(const std::string& a, const std::string& b)
{
    return std::ranges::equal(a, b, [](char x, char y) { return ascii_upper(x) == ascii_upper(y); });
}

} // namespace

std::optional<std::int32_t> SymbolTable::find_in_any_case(const std::string& label) const
{
    if (const auto exact = entries_.find(label); exact != entries_.end())
        return exact->second;
    std::optional<std::int32_t> found;
    for (const auto& [name, value] : entries_) {
        if (!equal_ignoring_case(name, label))
            continue;
        if (found)
            return std::nullopt;
        found = value;
    }
    return found;
}
