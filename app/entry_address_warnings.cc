#include "app/entry_address_warnings.h"

#include <cstdio>

#include "codegen/c_source_text.h"
#include "image/memory_image.h"

namespace {

bool is_odd(std::int32_t address) { return (address & 1) != 0; }

// The record list reads every odd address as "no entry address", so one asked for on the
// command line (a typo, or a label at a byte) would be lost without a word. A tape's odd
// transfer address is its usual way of saying "do not start", and is left alone.
bool is_odd_address_asked_for(const SettledEntry& entry)
{
    return entry.source == EntrySource::CommandLine && is_odd(entry.address) &&
           entry.address != CodeImage::kNoEntryAddress;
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

std::string with_address(const char* format, std::int32_t address)
{
    char text[128];
    std::snprintf(text, sizeof text, format, static_cast<unsigned>(address));
    return text;
}

} // namespace

std::vector<std::string> entry_address_warnings(const SettledEntry& entry, const MemoryImage& memory,
                                                std::optional<std::int32_t> listed_start)
{
    std::vector<std::string> warnings;
    if (is_odd_address_asked_for(entry))
        warnings.push_back(with_address(
            "WARNING: Entry address %06o is odd, which the record list reads as no entry address\n", entry.address));
    if (names_no_written_word(entry, memory))
        warnings.push_back(with_address(
            "WARNING: Entry address %06o is not the address of a word in the generated file\n", entry.address));
    // A listing converted without -ea whose .END names its start: the user most likely wants it.
    if (entry.source == EntrySource::None && listed_start && !is_odd(*listed_start)) {
        char text[160];
        std::snprintf(text, sizeof text,
                      "WARNING: No entry address given; the listing's .END names %06o: give -ea %o to start there\n",
                      static_cast<unsigned>(*listed_start), static_cast<unsigned>(*listed_start));
        warnings.emplace_back(text);
    }
    return warnings;
}
