#include "image/symbol_table.h"

#include <algorithm>
#include <chrono>
#include <new>
#include <random>
#include <stdexcept>

#include "common/ascii.h"
#include "image/sip_hash.h"

namespace {

constexpr std::size_t kFirstIndexSlots = 16;
// Half of the 2^32 slots that 32-bit hashes can spread over, the most a half-full index
// holds.
constexpr std::size_t kEntryLimit = std::size_t{1} << 31;

// The labels come from the input file, so the hash is keyed afresh in every run: no file
// can be made whose labels all land in one run of slots and turn each insert into a scan.
SipHashKey random_key()
{
    try {
        std::random_device device;
        const auto word = [&device] { return (std::uint64_t{device()} << 32) | device(); };
        return {word(), word()};
    } catch (const std::exception&) {
        // No random source at all: the clock still keeps the key from being known beforehand.
        const auto now = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
        return {now, ~now};
    }
}

const SipHashKey& table_key()
{
    static const SipHashKey key = random_key();
    return key;
}

// A slot holds the entry number in the bits that number the slots, and above them the
// label's hash in the same bits, so that most probes pass a slot of another label without
// reading its entry. An entry number is below half the slots, so no slot reads kNoEntry.
std::uint32_t slot_value(std::uint32_t hash, std::uint32_t entry, std::uint32_t mask)
{
    return (hash & ~mask) | entry;
}

} // namespace

SymbolTable::SymbolTable(std::size_t text_limit) : text_limit_(std::min(text_limit, kTextLimit)) {}

void SymbolTable::clear()
{
    text_.clear();
    entries_.clear();
    std::ranges::fill(slots_, kNoEntry);
}

void SymbolTable::insert(std::string_view label, std::int32_t value)
{
    if (wanted_spellings_ && !ascii::equal_ignoring_case(label, *wanted_spellings_))
        return;
    const std::uint32_t hash = hash_of(label);
    std::size_t slot = 0;
    if (!slots_.empty()) {
        slot = slot_of(label, hash);
        if (slots_[slot] != kNoEntry)
            return; // the first value stays
    }
    if (label.size() > text_limit_ - text_.size() || entries_.size() >= kEntryLimit)
        throw std::bad_alloc();
    if (2 * (entries_.size() + 1) > slots_.size()) {
        grow_index();
        slot = slot_of(label, hash);
    }
    entries_.push_back({static_cast<std::uint32_t>(text_.size()), hash, value});
    try {
        text_.append(label);
    } catch (...) {
        entries_.pop_back(); // the last entry's text runs to the end of text_, so both go
        throw;
    }
    slots_[slot] = slot_value(hash, static_cast<std::uint32_t>(entries_.size() - 1), index_mask());
}

std::int32_t SymbolTable::get(std::string_view label) const
{
    const std::uint32_t entry = find(label);
    if (entry == kNoEntry)
        throw std::out_of_range("SymbolTable::get: no such label");
    return entries_[entry].value;
}

std::optional<std::int32_t> SymbolTable::find_in_any_case(std::string_view label) const
{
    if (const std::uint32_t exact = find(label); exact != kNoEntry)
        return entries_[exact].value;
    std::optional<std::int32_t> found;
    for (std::uint32_t entry = 0; entry < entries_.size(); ++entry) {
        if (!ascii::equal_ignoring_case(text_of(entry), label))
            continue;
        if (found)
            return std::nullopt;
        found = entries_[entry].value;
    }
    return found;
}

std::uint32_t SymbolTable::hash_of(std::string_view label)
{
    return static_cast<std::uint32_t>(sip_hash<1, 3>(label, table_key()));
}

std::string_view SymbolTable::text_of(std::uint32_t entry) const
{
    const std::size_t begin = entries_[entry].offset;
    const std::size_t end = entry + 1 < entries_.size() ? entries_[entry + 1].offset : text_.size();
    return std::string_view(text_).substr(begin, end - begin);
}

// The slot that holds the label's entry, else the empty slot where it belongs. The index
// is never full, so the probe always ends.
std::size_t SymbolTable::slot_of(std::string_view label, std::uint32_t hash) const
{
    const std::uint32_t mask = index_mask();
    for (std::size_t slot = hash & mask;; slot = (slot + 1) & mask) {
        const std::uint32_t value = slots_[slot];
        if (value == kNoEntry)
            return slot;
        if ((value & ~mask) != (hash & ~mask))
            continue; // another hash, told from the slot alone
        const std::uint32_t entry = value & mask;
        if (entries_[entry].hash == hash && text_of(entry) == label)
            return slot;
    }
}

std::uint32_t SymbolTable::find(std::string_view label) const
{
    if (slots_.empty())
        return kNoEntry;
    const std::uint32_t value = slots_[slot_of(label, hash_of(label))];
    return value == kNoEntry ? kNoEntry : value & index_mask();
}

// Doubles the index and places every entry anew; the old index stays intact until the
// new one is complete.
void SymbolTable::grow_index()
{
    std::vector<std::uint32_t> grown(std::max(kFirstIndexSlots, 2 * slots_.size()), kNoEntry);
    const auto mask = static_cast<std::uint32_t>(grown.size() - 1);
    for (std::uint32_t entry = 0; entry < entries_.size(); ++entry) {
        const std::uint32_t hash = entries_[entry].hash;
        std::size_t slot = hash & mask;
        while (grown[slot] != kNoEntry)
            slot = (slot + 1) & mask;
        grown[slot] = slot_value(hash, entry, mask);
    }
    slots_ = std::move(grown);
}
