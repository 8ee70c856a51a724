#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Labels of the loaded program and their values. Keys are byte strings compared byte for
// byte (case-sensitive, no trimming, any length; the empty text is a key like any other).
// The first value inserted for a label stays, because a listing that defines a label
// twice means its first address.
//
// A listing may define a hundred thousand labels, so they are kept compactly: their texts
// back to back in one string, an entry of 12 bytes per label in the order of insertion,
// and a hash index of 4-byte slots that is never more than half full (8 to 16 bytes per
// label).
class SymbolTable {
public:
    // The most label text one table holds, all labels together: what its 32-bit offsets
    // can address.
    static constexpr std::size_t kTextLimit = std::numeric_limits<std::uint32_t>::max();

    SymbolTable() = default;
    // A table that holds less label text than kTextLimit: at most text_limit bytes.
    explicit SymbolTable(std::size_t text_limit);

    // From now on, keeps only the labels that equal wanted ignoring ASCII case: all that
    // find_in_any_case(wanted) looks at. A listing defines labels by the hundred thousand
    // but is asked for one, its entry label; so the table does not grow with the listing.
    void keep_only_spellings_of(std::string_view wanted) { wanted_spellings_ = wanted; }

    // Removes every label; the memory stays for the next load, and so does the choice of
    // keep_only_spellings_of.
    void clear();
    // Adds the label unless it is present already, or is not one the table keeps (see
    // keep_only_spellings_of). Throws std::bad_alloc when the table
    // cannot take another label; the table is unchanged then.
    void insert(std::string_view label, std::int32_t value);
    bool exists(std::string_view label) const { return find(label) != kNoEntry; }
    // Throws std::out_of_range for an absent label; ask exists() first.
    std::int32_t get(std::string_view label) const;
    std::size_t size() const { return entries_.size(); }

    // The value of the label as a user types it: the exact label when there is one, else
    // the one label that equals it ignoring ASCII letter case. Nothing when there is no
    // such label, or several that differ only in case, since any pick could be wrong.
    std::optional<std::int32_t> find_in_any_case(std::string_view label) const;

private:
    struct Entry {
        std::uint32_t offset; // of the text in text_; it ends where the next entry's begins
        std::uint32_t hash;
        std::int32_t value;
    };
    // Marks an empty slot of the index, and is what find() returns for an absent label.
    static constexpr std::uint32_t kNoEntry = std::numeric_limits<std::uint32_t>::max();

    static std::uint32_t hash_of(std::string_view label);
    std::string_view text_of(std::uint32_t entry) const;
    std::size_t slot_of(std::string_view label, std::uint32_t hash) const;
    std::uint32_t find(std::string_view label) const;
    std::uint32_t index_mask() const { return static_cast<std::uint32_t>(slots_.size() - 1); }
    void grow_index();

    std::size_t text_limit_ = kTextLimit;
    std::optional<std::string> wanted_spellings_; // none: every label is kept
    std::string text_;
    std::vector<Entry> entries_;
    // The entries by hash, with linear probing (see slot_value); its size is zero or a
    // power of two.
    std::vector<std::uint32_t> slots_;
};
