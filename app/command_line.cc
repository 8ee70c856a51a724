// The converter's options: their definitions, the scan into ConverterApp's captured
// values, and the checks of the result.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "app/conversion.h"
#include "app/converter_app.h"
#include "app/converter_options.h"
#include "app/messages.h"
#include "app/report_messages.h"
#include "codegen/c_identifier.h"
#include "common/conversion_error.h"
#include "common/pdp11_format.h"

namespace {

// The kind of input whose option the parser has just scanned, if it is one of them.
std::optional<std::size_t> input_kind_of_option(const OptionParser& parser)
{
    for (std::size_t kind = 0; kind < input_kind_count(); ++kind)
        if (parser.is_option(input_option(kind).long_name))
            return kind;
    return std::nullopt;
}

} // namespace

void ConverterApp::parse_command_line(int argc, char** argv)
{
    input_paths.assign(input_kind_count(), std::string());
    entry_number = kNoEntryAddress;
    entry_given_ = false;
    not_octal_entry_text_.reset();
    outside_entry_text_.reset();
    parser.reset();
    define_converter_options(parser);

    // Each option with a value other than an input file, the argument name asked for and
    // the field it fills.
    const struct {
        const char* option;
        const char* argument;
        std::string ConverterApp::*field;
    } captures[] = {
        {"csourcefile", "outputfile", &ConverterApp::output_path},
        {"crecordlistidentifier", "identifier", &ConverterApp::list_identifier},
    };

    std::int32_t result = parser.parse_first(argc, argv);
    while (result == OptionParser::kSucceeded) {
        if (parser.is_option("help")) {
            // Help goes on with the scan: a complete command line still converts.
            print_full_help();
        } else if (parser.is_option("entryaddress")) {
            std::string text;
            if (parser.get_argument("address", text) < 0)
                print_option_error();
            take_entry_address(text);
        } else if (const std::optional<std::size_t> kind = input_kind_of_option(parser)) {
            if (parser.get_argument(input_option(*kind).argument, input_paths[*kind]) < 0)
                print_option_error();
        } else {
            for (const auto& capture : captures) {
                if (!parser.is_option(capture.option))
                    continue;
                std::string text;
                if (parser.get_argument(capture.argument, text) < 0)
                    print_option_error();
                this->*capture.field = text;
                break;
            }
        }
        result = parser.parse_next();
    }
    if (result == OptionParser::kTooFewArguments || result == OptionParser::kTooManyArguments)
        print_option_error();
    if (result != OptionParser::kNothingLeft)
        print_commandline_error();

    static_cast<void>(input_kind());
    if (output_path.empty())
        throw ConversionError(message_text(Message::kNoOutput));
    if (list_identifier.empty())
        throw ConversionError(message_text(Message::kNoIdentifier));
    // The identifier names a C definition in the generated file.
    if (const IdentifierVerdict verdict = c_identifier_verdict(list_identifier); verdict != IdentifierVerdict::kUsable)
        throw ConversionError(refused_identifier_text(list_identifier, verdict));
    // A mistyped entry address is refused even where a later -ea replaced it.
    if (not_octal_entry_text_)
        throw ConversionError(message_text(Message::kEntryNotOctal, not_octal_entry_text_->c_str()));
    if (outside_entry_text_)
        throw ConversionError(message_text(Message::kEntryOutsideRange, outside_entry_text_->c_str()));
}

std::size_t ConverterApp::input_kind() const
{
    const auto given = [](const std::string& path) { return !path.empty(); };
    const auto count = std::ranges::count_if(input_paths, given);
    if (count > 1)
        throw ConversionError(message_text(Message::kDuplicateInput));
    if (count == 0)
        throw ConversionError(message_text(Message::kNoInput));
    return static_cast<std::size_t>(std::ranges::find_if(input_paths, given) - input_paths.begin());
}

// A text that base-8 strtol reads to its end (white space and a sign before the digits
// allowed) is a number; one in which it reads no digit at all is a label. A number leaves
// an earlier label in place. A text that is a number only in its first part, or a number
// beyond 16 bits, is kept, the first of each kind, for the checks after the scan: it is
// a typo that must not become some other address.
void ConverterApp::take_entry_address(const std::string& text)
{
    entry_given_ = true;
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 8);
    if (end == text.c_str()) {
        entry_number = kNoEntryAddress;
        entry_label = text;
    } else if (end != text.c_str() + text.size()) {
        if (!not_octal_entry_text_)
            not_octal_entry_text_ = text;
    } else if (value < 0 || value > kHighestEntryAddress) {
        if (!outside_entry_text_)
            outside_entry_text_ = text;
    } else {
        entry_number = static_cast<std::int32_t>(value);
    }
}

void ConverterApp::print_commandline_error()
{
    std::fprintf(stderr, "Error while parsing commandline:\n");
    std::fprintf(stderr, "  %s\n", parser.error_text.c_str());
    std::exit(console_.finish(1));
}

void ConverterApp::print_option_error()
{
    std::fprintf(stderr, "Error while parsing commandline option:\n");
    std::fprintf(stderr, "  %s\nSyntax:  ", parser.error_text.c_str());
    std::string help;
    parser.print_option_help(help);
    console_.write_to_standard_output(help);
    std::exit(console_.finish(1));
}
