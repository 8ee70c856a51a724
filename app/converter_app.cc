#include "app/converter_app.h"

#include <sys/stat.h>

#include <cstdio>
#include <iostream>
#include <memory>
#include <new>

#include "app/output_prescan.h"
#include "build_config.h"
#include "codegen/code_image.h"
#include "codegen/conversion_error.h"

namespace {

const char* const kProgramName = "recmint";

// An image with no loaded word at all, not even above the part that is written.
bool holds_nothing(const MemoryImage& memory) { return !memory.holds_any_cell(); }

} // namespace

int ConverterApp::run(int argc, char** argv)
{
    console_.begin();
    int status = 0;
    try {
        // The banner stays out of the generated text when that goes to standard output.
        if (output_is_standard_output(argc, argv))
            console_.report_on_standard_error();
        auto image = std::make_unique<CodeImage>();
        console_.report("%s - converts DEC PDP11 MACRO11 listing file into C structs\n",
                        argc > 0 && argv[0] != nullptr ? argv[0] : "");
        console_.report("Target platform is %s, data marked with %s\n", image->platform.c_str(),
                        image->data_attribute.c_str());
        console_.report("Contact: %s\n", RECMINT_CONTACT);

        parse_command_line(argc, argv);

        // The generated header quotes the command line as the file's origin.
        std::string echo = kProgramName;
        for (int i = 1; i < argc; ++i)
            echo += std::string(" ") + argv[i];

        image->record_list_identifier = list_identifier;
        if (!listing_path.empty())
            convert_listing(*image, echo);
        else
            convert_papertape(*image, echo);
    } catch (const ConversionError& error) {
        status = report_conversion_error(error.what());
    } catch (const std::bad_alloc&) {
        // Everything the conversion held is released by now, so the report has memory.
        status = report_conversion_error("Out of memory");
    }
    return console_.finish(status);
}

int ConverterApp::report_conversion_error(const char* text)
{
    std::fprintf(stderr, "\nERROR: %s\n\n", text);
    parser.print_help(std::cerr, kProgramName);
    return 1;
}

void ConverterApp::convert_listing(CodeImage& image, const std::string& echo)
{
    image.clear();
    image.input_file_name = listing_path;
    if (!image.memory.load_macro11_listing(image.input_file_name, &image.symbols))
        throw ConversionError("Loading of listing " + listing_path + " failed.");
    if (holds_nothing(image.memory))
        std::fprintf(stderr, "WARNING: Listing %s holds no code\n", listing_path.c_str());
    refuse_to_overwrite_input(listing_path);

    if (entry_number != CodeImage::kNoEntryAddress) {
        image.entry_address = entry_number; // a number wins over any label
    } else if (!entry_label.empty()) {
        // MACRO-11 prints its labels in capitals whatever case the source used, so a label
        // is found in either case, as long as only one label matches.
        const auto value = image.symbols.find_in_any_case(entry_label);
        if (!value)
            throw ConversionError("Can not find entry address label \"" + entry_label + "\" in listing " +
                                  image.input_file_name + ".");
        image.entry_address = *value;
    }

    image.write_c_source(output_path, echo);
    console_.report("Converted listing %s to C source file %s.\n", listing_path.c_str(), output_path.c_str());
}

void ConverterApp::convert_papertape(CodeImage& image, const std::string& echo)
{
    image.clear();
    image.input_file_name = papertape_path;
    if (!image.memory.load_papertape(image.input_file_name, &image.symbols))
        throw ConversionError("Loading of papertape " + papertape_path + " failed.");
    if (holds_nothing(image.memory))
        std::fprintf(stderr, "WARNING: Papertape %s holds no data\n", papertape_path.c_str());
    refuse_to_overwrite_input(papertape_path);

    if (image.symbols.exists("entry"))
        image.entry_address = image.symbols.get("entry");
    if (!entry_label.empty())
        throw ConversionError("Symbolic entry address albel not supported for papertape " + papertape_path);
    if (entry_number != CodeImage::kNoEntryAddress) {
        // A tape's own transfer address of 1 means none, so the command line may set one.
        if (image.entry_address != CodeImage::kNoEntryAddress)
            throw ConversionError("Papertape defines entry address, cmdline override not allowed");
        image.entry_address = entry_number;
    }

    image.write_c_source(output_path, echo);
    console_.report("Converted papertape image %s to C source file %s.\n", papertape_path.c_str(),
                    output_path.c_str());
}

void ConverterApp::refuse_to_overwrite_input(const std::string& input_path) const
{
    struct stat input {};
    struct stat output {};
    if (stat(input_path.c_str(), &input) == 0 && stat(output_path.c_str(), &output) == 0 &&
        input.st_dev == output.st_dev && input.st_ino == output.st_ino)
        throw ConversionError("Output file \"" + output_path + "\" would overwrite the input file");
}
