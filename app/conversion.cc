#include "app/conversion.h"

#include <array>
#include <memory>
#include <optional>

#include "app/entry_address_warnings.h"
#include "app/messages.h"
#include "app/report_messages.h"
#include "codegen/c_source_writer.h"
#include "codegen/code_image.h"
#include "common/conversion_error.h"
#include "output/output_target.h"

namespace {

// What differs between the kinds of input: one row each.
struct InputKindRules {
    InputOption option; // the option that names the file
    // Loads the input into the image and prints the loader's reason or warnings; false
    // when the load failed. Sets listed_start where the input names a start of its own
    // that the entry address does not take.
    bool (*load)(CodeImage& image, std::optional<std::int32_t>& listed_start);
    Message load_failed;            // raised with the path when the load fails
    Message nothing_loaded;         // warned with the path; the file is written all the same
    const char* success_line_start; // then "<input> to C source file <output>.\n"
    SettledEntry (*entry_address)(const EntryRequest&, const SymbolTable&, const std::string& input_path);
    // The labels are wanted only to find the entry label asked for, so only its spellings
    // and the first few labels close to it are kept (a tape's own transfer address is a
    // label too, and is always kept).
    bool keeps_only_entry_label;
};

bool load_listing(CodeImage& image, std::optional<std::int32_t>& listed_start)
{
    const ListingReport report = image.memory.load_macro11_listing(image.input_file_name, &image.symbols);
    print_on_standard_error(listing_report_text(image.input_file_name, report));
    listed_start = report.listed_start;
    return report.loaded();
}

bool load_papertape(CodeImage& image, std::optional<std::int32_t>&)
{
    // Each mis-sized block is said as the tape is read, before the verdict on the tape.
    const TapeReport report =
        image.memory.load_papertape(image.input_file_name, &image.symbols, [](const MisSizedBlock& block) {
            print_on_standard_error(mis_sized_block_text(block));
        });
    print_on_standard_error(tape_report_text(image.input_file_name, report));
    return report.loaded();
}

constexpr std::array kInputKinds = {
    InputKindRules{
        {"ml", "macro11listing", "inputfile", "MACRO11 listing input", "serial.lst",
         "generates C structs for serial.lst"},
        load_listing,
        Message::kListingLoadFailed,
        Message::kListingHoldsNoCode,
        "Converted listing ",
        listing_entry_address,
        true,
    },
    InputKindRules{
        {"pt", "papertape", "inputfile", "\"DEC Standard Absolute Paper Tape\" file format input",
         "DEC-11-AJPB-PB.ptap", "generates C structs for the Papertape BASIC"},
        load_papertape,
        Message::kTapeLoadFailed,
        Message::kTapeHoldsNoData,
        "Converted papertape image ",
        papertape_entry_address,
        false,
    },
};

// An image with no loaded word at all, not even above the part that is written.
bool holds_nothing(const MemoryImage& memory) { return !memory.holds_any_cell(); }

// The same file by device and inode, so also through hard and symbolic links.
void refuse_to_overwrite_input(const std::string& input_path, const std::string& output_path)
{
    if (output_is_file(output_path, input_path))
        throw ConversionError(message_text(Message::kOutputIsInput, output_path.c_str()));
}

} // namespace

std::size_t input_kind_count() { return kInputKinds.size(); }
const InputOption& input_option(std::size_t kind) { return kInputKinds.at(kind).option; }

std::string convert(const ConversionRequest& request)
{
    const InputKindRules& rules = kInputKinds.at(request.kind);
    auto image = std::make_unique<CodeImage>(); // a fresh image: every cell invalid, no entry address
    image->record_list_identifier = request.list_identifier;
    image->input_file_name = request.input_path;
    if (rules.keeps_only_entry_label)
        image->symbols.keep_only_spellings_of(request.entry.label);

    std::optional<std::int32_t> listed_start;
    if (!rules.load(*image, listed_start))
        throw ConversionError(message_text(rules.load_failed, request.input_path.c_str()));
    if (holds_nothing(image->memory))
        print_on_standard_error(message_text(rules.nothing_loaded, request.input_path.c_str()));
    refuse_to_overwrite_input(request.input_path, request.output_path);

    const SettledEntry entry = rules.entry_address(request.entry, image->symbols, request.input_path);
    image->entry_address = entry.address;
    for (const std::string& warning : entry_address_warnings(entry, image->memory, listed_start))
        print_on_standard_error(warning);
    const WritePlan plan = plan_c_source(*image);
    print_on_standard_error(write_plan_text(plan));
    write_planned_c_source(*image, plan, request.output_path, request.command_line_echo);
    return rules.success_line_start + request.input_path + " to C source file " + request.output_path + ".\n";
}
