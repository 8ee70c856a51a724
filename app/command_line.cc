// The converter's options: their definitions, the scan into ConverterApp's captured
// values, and the checks of the result.

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "app/converter_app.h"
#include "app/converter_options.h"
#include "codegen/conversion_error.h"

namespace {

bool is_c_identifier(const std::string& text)
{
    auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; };
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    if (text.empty() || !letter(text.front()))
        return false;
    for (char c : text)
        if (!letter(c) && !digit(c))
            return false;
    return true;
}

} // namespace

void ConverterApp::parse_command_line(int argc, char** argv)
{
    entry_number = 1;
    parser.reset();
    define_converter_options(parser);

    // Each option with a value, the argument name asked for and the field it fills.
    const struct {
        const char* option;
        const char* argument;
        std::string ConverterApp::*field;
    } captures[] = {
        {"macro11listing", "inputfile", &ConverterApp::listing_path},
        {"papertape", "inputfile", &ConverterApp::papertape_path},
        {"csourcefile", "outputfile", &ConverterApp::output_path},
        {"crecordlistidentifier", "identifier", &ConverterApp::list_identifier},
    };

    std::int32_t result = parser.parse_first(argc, argv);
    while (result > 0) {
        if (parser.is_option("help")) {
            // Help goes on with the scan: a complete command line still converts.
            parser.print_help(std::cerr, "recmint");
        } else if (parser.is_option("entryaddress")) {
            std::string text;
            if (parser.get_argument("address", text) < 0)
                print_option_error();
            take_entry_address(text);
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
    if (result == -2 || result == -3)
        print_option_error();
    if (result < 0)
        print_commandline_error();

    if (!listing_path.empty() && !papertape_path.empty())
        throw ConversionError("Duplicate input file, need either macro11listing or papertape");
    if (listing_path.empty() && papertape_path.empty())
        throw ConversionError("No input file, need macro11listing or papertape");
    if (output_path.empty())
        throw ConversionError("No output file, need csourcefile");
    if (list_identifier.empty())
        throw ConversionError("No identifier for generated C-struct, need cRecordlistIdentifier");
    // The identifier names a C definition in the generated file.
    if (!is_c_identifier(list_identifier))
        throw ConversionError("Identifier \"" + list_identifier + "\" for generated C-struct is not a valid C identifier");
}

// An octal number read as base-8 strtol reads it, saturated to 32 bits; any other text is
// a label. A number leaves an earlier label in place.
void ConverterApp::take_entry_address(const std::string& text)
{
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(text.c_str(), &end, 8);
    if (end == text.c_str()) {
        entry_number = 1;
        entry_label = text;
        return;
    }
    if (value > INT32_MAX)
        entry_number = INT32_MAX;
    else if (value < INT32_MIN)
        entry_number = INT32_MIN;
    else
        entry_number = static_cast<std::int32_t>(value);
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
    parser.print_option_help(std::cout);
    std::exit(console_.finish(1));
}
