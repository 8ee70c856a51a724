#include "app/entry_address.h"

#include "common/conversion_error.h"
#include "image/papertape_reader.h"
#include "image/symbol_table.h"

SettledEntry listing_entry_address(const EntryRequest& request, const SymbolTable& symbols,
                                   const std::string& listing_path)
{
    if (request.number != CodeImage::kNoEntryAddress)
        return {request.number, EntrySource::CommandLine};
    if (request.label.empty())
        return request.given ? SettledEntry{CodeImage::kNoEntryAddress, EntrySource::CommandLine} : SettledEntry{};
    // MACRO-11 prints its labels in capitals whatever case the source used, so a label is
    // found in either case, as long as only one label matches.
    const auto value = symbols.find_in_any_case(request.label);
    if (!value)
        throw ConversionError("Can not find entry address label \"" + request.label + "\" in listing " +
                              listing_path + ".");
    return {*value, EntrySource::CommandLine};
}

SettledEntry papertape_entry_address(const EntryRequest& request, const SymbolTable& symbols,
                                     const std::string& papertape_path)
{
    const SettledEntry own = symbols.exists(kTapeEntryLabel)
                                 ? SettledEntry{symbols.get(kTapeEntryLabel), EntrySource::Tape}
                                 : SettledEntry{};
    // "albel" is kept as it stands: the message's users know it, and scripts may look for it.
    if (!request.label.empty())
        throw ConversionError("Symbolic entry address albel not supported for papertape " + papertape_path);
    if (request.number == CodeImage::kNoEntryAddress)
        return own;
    // A tape's own transfer address of 1 means none, so the command line may set one.
    if (own.address != CodeImage::kNoEntryAddress)
        throw ConversionError("Papertape defines entry address, cmdline override not allowed");
    return {request.number, EntrySource::CommandLine};
}
