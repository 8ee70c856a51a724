#include "app/entry_address_warnings.h"

#include "app/messages.h"
#include "common/pdp11_format.h"
#include "image/memory_image.h"

namespace {

bool is_odd(std::int32_t address) { return (address & 1) != 0; }

// The record list reads every odd address as "no entry address", so one asked for on the
// command line (a typo, or a label at a byte) would be lost without a word. A tape's odd
// transfer address is its usual way of saying "do not start", and is left alone.
bool is_odd_address_asked_for(const SettledEntry& entry)
{
    return entry.source == EntrySource::CommandLine && is_odd(entry.address) && entry.address != kNoEntryAddress;
}

// An even address where the generated file holds no word: nothing was loaded there, or it
// lies at or above the part that is written.
bool names_no_written_word(const SettledEntry& entry, const MemoryImage& memory)
{
    if (entry.source == EntrySource::None || is_odd(entry.address))
        return false;
    const bool written = entry.address >= 0 && entry.address < kWriterLimit && memory.cell_at(entry.address).valid;
    return !written;
}

} // namespace

std::vector<std::string> entry_address_warnings(const SettledEntry& entry, const MemoryImage& memory,
                                                std::optional<std::int32_t> listed_start)
{
    std::vector<std::string> warnings;
    if (is_odd_address_asked_for(entry))
        warnings.push_back(message_text(Message::kEntryOdd, static_cast<unsigned>(entry.address)));
    if (names_no_written_word(entry, memory))
        warnings.push_back(message_text(Message::kEntryNotAWord, static_cast<unsigned>(entry.address)));
    // A listing converted without -ea whose .END names its start: the user most likely wants it.
    if (entry.source == EntrySource::None && listed_start && !is_odd(*listed_start)) {
        const auto start = static_cast<unsigned>(*listed_start);
        warnings.push_back(message_text(Message::kEntryNamedByEnd, start, start));
    }
    return warnings;
}
