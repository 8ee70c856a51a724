#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

// Labels of the loaded program and their values. Keys are compared byte for byte
// (case-sensitive, no trimming). The first value inserted for a label stays, because a
// listing that defines a label twice means its first address.
class SymbolTable {
public:
    void clear() { entries_.clear(); }
    void insert(const std::string& label, std::int32_t value) { entries_.emplace(label, value); }
    bool exists(const std::string& label) const { return entries_.count(label) != 0; }
    // Throws std::out_of_range for an absent label; ask exists() first.
    std::int32_t get(const std::string& label) const { return entries_.at(label); }
    std::size_t size() const { return entries_.size(); }

    // The value of the label as a user types it: the exact label when there is one, else
    // the one label that equals it ignoring ASCII letter case. Nothing when there is no
    // such label, or several that differ only in case, since any pick could be wrong.
    std::optional<std::int32_t> find_in_any_case(const std::string& label) const;

private:
    std::map<std::string, std::int32_t> entries_;
};
