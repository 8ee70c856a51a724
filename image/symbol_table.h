#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// Labels of the loaded program and their values. Keys are byte strings compared byte for
// byte (case-sensitive, no trimming, any length; the empty text is a key like any other).
// The first value inserted for a label stays, because a listing that defines a label
// twice means its first address.
class SymbolTable {
public:
    // From now on, keeps only what find_in_any_case(wanted) needs: the label spelt exactly
    // as wanted, the first other spelling that equals it ignoring ASCII case, and whether a
    // second, different such spelling was inserted; and, for a message when it is not
    // found, the first kCloseLabelLimit labels close to it (see close_labels). A listing
    // defines labels by the thousand but is asked for one, its entry label; so the table
    // holds at most two labels and three close ones however many the listing defines.
    // Empties the table, since what it held was kept for another choice.
    void keep_only_spellings_of(std::string_view wanted);

    // Removes every label; the choice of keep_only_spellings_of stays for the next load.
    void clear();
    // Adds the label unless it is present already, or is not one the table keeps (see
    // keep_only_spellings_of). Throws std::bad_alloc when the table cannot take another
    // label; the table is unchanged then.
    void insert(std::string_view label, std::int32_t value);
    bool exists(std::string_view label) const { return values_.contains(label); }
    // Throws std::out_of_range for an absent label; ask exists() first.
    std::int32_t get(std::string_view label) const;
    std::size_t size() const { return values_.size(); }

    // The value of the label as a user types it: the exact label when there is one, else
    // the one label that equals it ignoring ASCII letter case. Nothing when there is no
    // such label, or several that differ only in case, since any pick could be wrong.
    std::optional<std::int32_t> find_in_any_case(std::string_view label) const;

    static constexpr std::size_t kCloseLabelLimit = 3;
    // In a table kept to the spellings of a wanted label: the first labels inserted, up to
    // kCloseLabelLimit and each once, that are one typing error from it ignoring ASCII
    // case (a character added, dropped or changed, or two neighbours swapped), in the
    // order they were inserted. Empty in a table that keeps every label.
    const std::vector<std::string>& close_labels() const { return close_labels_; }

private:
    // Lets the map be searched with a string_view, without a copy of the label.
    struct TextHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const noexcept { return std::hash<std::string_view>{}(text); }
    };

    void insert_kept_spelling(std::string_view label, std::int32_t value);
    void note_if_close(std::string_view label);

    std::unordered_map<std::string, std::int32_t, TextHash, std::equal_to<>> values_;
    std::optional<std::string> wanted_; // none: every label is kept
    // Of the spellings of wanted_ other than itself: the first, which is kept, and whether
    // a different one came later, which is not kept but makes a pick by case ambiguous.
    std::optional<std::string> other_spelling_;
    bool several_other_spellings_ = false;
    std::vector<std::string> close_labels_; // at most kCloseLabelLimit
};
