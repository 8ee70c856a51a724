#include "app/entry_address.h"

#include "app/messages.h"
#include "common/conversion_error.h"
#include "common/pdp11_format.h"
#include "image/symbol_table.h"

namespace {

// Names the labels close to the one asked for, so that a typing error shows itself.
std::string label_not_found_text(const std::string& label, const SymbolTable& symbols, const std::string& path)
{
    std::string close;
    for (const std::string& candidate : symbols.close_labels())
        close += (close.empty() ? "" : ", ") + candidate;
    if (close.empty())
        return message_text(Message::kLabelNotFound, label.c_str(), path.c_str());
    return message_text(Message::kLabelNotFoundClose, label.c_str(), path.c_str(), close.c_str());
}

} // namespace

SettledEntry listing_entry_address(const EntryRequest& request, const SymbolTable& symbols,
                                   const std::string& listing_path)
{
    if (request.number != kNoEntryAddress)
        return {request.number, EntrySource::CommandLine};
    if (request.label.empty())
        return request.given ? SettledEntry{kNoEntryAddress, EntrySource::CommandLine} : SettledEntry{};
    // MACRO-11 prints its labels in capitals whatever case the source used, so a label is
    // found in either case, as long as only one label matches.
    const auto value = symbols.find_in_any_case(request.label);
    if (!value)
        throw ConversionError(label_not_found_text(request.label, symbols, listing_path));
    return {*value, EntrySource::CommandLine};
}

SettledEntry papertape_entry_address(const EntryRequest& request, const SymbolTable& symbols,
                                     const std::string& papertape_path)
{
    const SettledEntry own = symbols.exists(kTapeEntryLabel)
                                 ? SettledEntry{symbols.get(kTapeEntryLabel), EntrySource::Tape}
                                 : SettledEntry{};
    // The text keeps "albel" as it stands: the message's users know it, and scripts may
    // look for it.
    if (!request.label.empty())
        throw ConversionError(message_text(Message::kTapeLabel, papertape_path.c_str()));
    if (request.number == kNoEntryAddress)
        return own;
    // A tape's own transfer address of 1 means none, so the command line may set one.
    if (own.address != kNoEntryAddress)
        throw ConversionError(message_text(Message::kTapeEntryOverride));
    return {request.number, EntrySource::CommandLine};
}
