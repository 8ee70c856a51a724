#include "app/converter_app.h"

#include <cstdio>
#include <new>

#include "app/conversion.h"
#include "app/messages.h"
#include "app/output_prescan.h"
#include "build_config.h"
#include "codegen/code_image.h"
#include "common/conversion_error.h"

namespace {

const char* const kProgramName = "recmint";

} // namespace

int ConverterApp::run(int argc, char** argv)
{
    console_.begin();
    int status = 0;
    try {
        // The banner stays out of the generated text when that goes to standard output.
        if (output_is_standard_output(argc, argv))
            console_.report_on_standard_error();
        // One write for the three lines.
        console_.report(std::string(argc > 0 && argv[0] != nullptr ? argv[0] : "") +
                        " - converts DEC PDP11 MACRO11 listing file into C structs\n"
                        "Target platform is " +
                        CodeImage::kPlatform + ", data marked with " + CodeImage::kDataAttribute +
                        "\nContact: " RECMINT_CONTACT "\n");

        parse_command_line(argc, argv);

        ConversionRequest request;
        request.kind = input_kind();
        request.input_path = input_paths[request.kind];
        request.output_path = output_path;
        request.list_identifier = list_identifier;
        request.entry = {entry_label, entry_number, entry_given_};
        // The generated header quotes the command line as the file's origin.
        request.command_line_echo = kProgramName;
        for (int i = 1; i < argc; ++i)
            request.command_line_echo += std::string(" ") + argv[i];

        console_.report(convert(request));
    } catch (const ConversionError& error) {
        status = report_conversion_error(error.what());
    } catch (const std::bad_alloc&) {
        // Everything the conversion held is released by now, so the report has memory.
        status = report_conversion_error(message_text(Message::kOutOfMemory).c_str());
    }
    return console_.finish(status);
}

int ConverterApp::report_conversion_error(const char* text)
{
    std::fprintf(stderr, "\nERROR: %s\n\n", text);
    print_full_help();
    return 1;
}

void ConverterApp::print_full_help() const
{
    std::string help;
    parser.print_help(help, kProgramName);
    // Goes past console_, so a failed write here leaves the exit status alone.
    std::fwrite(help.data(), 1, help.size(), stderr);
}
