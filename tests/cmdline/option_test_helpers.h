#pragma once

// Helpers for the option parser tests: the converter's own option table, a way to scan a
// command line given as words, and a one-line record of every scan step.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "app/converter_options.h"
#include "cmdline/option_parser.h"

namespace cmdline_test {

// The converter's six options, in the order its help text lists them, on a reset parser.
inline void define_converter_options(OptionParser& parser)
{
    parser.reset();
    ::define_converter_options(parser);
}

// Starts a scan of the words as the arguments after the program's path. The parser's
// tokens are views of the argument vector, so the words are kept for the rest of the test
// program.
inline std::int32_t parse_words(OptionParser& parser, const std::vector<std::string>& words)
{
    static std::deque<std::vector<std::string>> kept;
    std::vector<const char*> argv{"recmint"};
    for (const std::string& word : kept.emplace_back(words))
        argv.push_back(word.c_str());
    return parser.parse_first(static_cast<std::int32_t>(argv.size()), argv.data());
}

// One scan step as "code entry(values)", followed by the error text when the code is
// negative. The entry is "none", "group", the long name, or "-" and the short name.
inline std::string describe_step(const OptionParser& parser, std::int32_t code)
{
    std::string entry = "none";
    if (parser.current_option == &parser.non_option_group)
        entry = "group";
    else if (parser.current_option != nullptr)
        entry = parser.current_option->long_name.empty() ? std::string("-").append(parser.current_option->short_name)
                                                         : std::string(parser.current_option->long_name);
    std::string text = std::to_string(code) + " " + entry + "(";
    for (std::size_t i = 0; i < parser.argument_values.size(); ++i)
        text.append(i == 0 ? "" : ",").append(parser.argument_values[i]);
    text += ")";
    if (code < 0)
        text += " " + parser.error_text;
    return text;
}

// Scans the whole command line and describes every step up to the first result that is
// not positive, that one included.
inline std::vector<std::string> scan_transcript(OptionParser& parser, const std::vector<std::string>& words)
{
    std::vector<std::string> steps;
    std::int32_t code = parse_words(parser, words);
    steps.push_back(describe_step(parser, code));
    while (code > 0 && steps.size() < 100) {
        code = parser.parse_next();
        steps.push_back(describe_step(parser, code));
    }
    return steps;
}

} // namespace cmdline_test
