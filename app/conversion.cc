#include "app/conversion.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <system_error>

#include "app/entry_address_warnings.h"
#include "codegen/code_image.h"
#include "common/conversion_error.h"

namespace {

// What differs between the two kinds of input.
struct InputKindRules {
    const char* noun; // in "Loading of <noun> <path> failed."
    // Loads the input into the image; sets listed_start where the input names a start of
    // its own that the entry address does not take.
    bool (*load)(CodeImage& image, std::optional<std::int32_t>& listed_start);
    const char* nothing_loaded_warning; // with the path; the file is written all the same
    const char* success_line_start;     // then "<input> to C source file <output>.\n"
    SettledEntry (*entry_address)(const EntryRequest&, const SymbolTable&, const std::string& input_path);
    // The labels are wanted only to find the entry label asked for, so only its spellings
    // are kept (a tape's own transfer address is a label too, and is always kept).
    bool keeps_only_entry_label;
};

bool load_listing(CodeImage& image, std::optional<std::int32_t>& listed_start)
{
    return image.memory.load_macro11_listing(image.input_file_name, &image.symbols, &listed_start);
}

bool load_papertape(CodeImage& image, std::optional<std::int32_t>&)
{
    return image.memory.load_papertape(image.input_file_name, &image.symbols);
}

constexpr InputKindRules kListingRules{
    "listing",
    load_listing,
    "WARNING: Listing %s holds no code\n",
    "Converted listing ",
    listing_entry_address,
    true,
};

constexpr InputKindRules kPapertapeRules{
    "papertape",
    load_papertape,
    "WARNING: Papertape %s holds no data\n",
    "Converted papertape image ",
    papertape_entry_address,
    false,
};

const InputKindRules& rules_for(InputKind kind)
{
    return kind == InputKind::Listing ? kListingRules : kPapertapeRules;
}

// An image with no loaded word at all, not even above the part that is written.
bool holds_nothing(const MemoryImage& memory) { return !memory.holds_any_cell(); }

// The same file by device and inode, so also through hard and symbolic links.
void refuse_to_overwrite_input(const std::string& input_path, const std::string& output_path)
{
    std::error_code unused;
    if (std::filesystem::equivalent(input_path, output_path, unused))
        throw ConversionError("Output file \"" + output_path + "\" would overwrite the input file");
}

} // namespace

std::string convert(const ConversionRequest& request)
{
    const InputKindRules& rules = rules_for(request.kind);
    auto image = std::make_unique<CodeImage>(); // a fresh image: every cell invalid, no entry address
    image->record_list_identifier = request.list_identifier;
    image->input_file_name = request.input_path;
    if (rules.keeps_only_entry_label)
        image->symbols.keep_only_spellings_of(request.entry.label);

    std::optional<std::int32_t> listed_start;
    if (!rules.load(*image, listed_start))
        throw ConversionError(std::string("Loading of ") + rules.noun + " " + request.input_path + " failed.");
    if (holds_nothing(image->memory))
        std::fprintf(stderr, rules.nothing_loaded_warning, request.input_path.c_str());
    refuse_to_overwrite_input(request.input_path, request.output_path);

    const SettledEntry entry = rules.entry_address(request.entry, image->symbols, request.input_path);
    image->entry_address = entry.address;
    for (const std::string& warning : entry_address_warnings(entry, image->memory, listed_start))
        std::fputs(warning.c_str(), stderr);
    image->write_c_source(request.output_path, request.command_line_echo);
    return rules.success_line_start + request.input_path + " to C source file " + request.output_path + ".\n";
}
