// Argument vectors (NUL-separated words of the input) scanned with the converter's
// options, the way the converter reads them, and every help text printed.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/converter_options.h"
#include "cmdline/option_parser.h"

// Cuts the input at its NUL bytes into words behind the program name and drives one parser over
// them: reset, definition of the options, parse_first, then parse_next as long as a step succeeds.
// After each successful step it looks up the option names and argument names above and prints the
// option's help. It aborts on a scan that does not end in time and on a negative result without an
// error text.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::vector<std::string> words{"recmint"};
    std::string word;
    for (std::size_t i = 0; i < size && words.size() < 64; ++i) {
        if (data[i] == '\0') {
            words.push_back(word);
            word.clear();
        } else {
            word += static_cast<char>(data[i]);
        }
    }
    words.push_back(word);
    // The pointers lead into the strings of words, so words must not change from here on.
    std::vector<const char*> argv;
    for (const std::string& w : words)
        argv.push_back(w.c_str());

    OptionParser parser;
    parser.reset();
    define_converter_options(parser);
    std::string help;
    const char* const names[] = {"help",        "macro11listing",        "papertape",
                                 "csourcefile", "crecordlistidentifier", "entryaddress"};
    const char* const arguments[] = {"inputfile", "outputfile", "identifier", "address", ""};

    std::int32_t result = parser.parse_first(static_cast<std::int32_t>(argv.size()), argv.data());
    for (std::size_t steps = 0; result == OptionParser::kSucceeded; ++steps) {
        if (steps > words.size() + 1)
            std::abort(); // every step consumes at least one token
        for (const char* name : names)
            parser.is_option(name);
        for (const char* argument : arguments) {
            std::string value;
            parser.get_argument(argument, value);
        }
        parser.print_option_help(help);
        result = parser.parse_next();
    }
    // The loop ends with the first result other than kSucceeded, and the help below is printed in
    // that state too.
    if (result < OptionParser::kTooManyArguments || (result < 0 && parser.error_text.empty()))
        std::abort();
    parser.print_option_help(help);
    parser.print_help(help, "recmint");
    return 0;
}
