#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "cmdline/option_definition.h"

// A general command-line parser: options are defined with their names, arguments and help
// texts, then the argument vector is scanned one option at a time. Errors are negative
// result codes with a one-line error_text; the parser throws nothing of its own.
class OptionParser {
public:
    // Result codes of parse_first, parse_next and get_argument: positive when the step
    // succeeded, 0 when there was nothing to take, negative for an error (see error_text).
    static constexpr std::int32_t kSucceeded = 1;            // an entry was scanned, or a value fetched
    static constexpr std::int32_t kNothingLeft = 0;          // the command line is used up, or no value given
    static constexpr std::int32_t kUndefinedOption = -1;     // no option of that name, or no current entry
    static constexpr std::int32_t kTooFewArguments = -2;     // fewer values than the entry's mandatory names
    static constexpr std::int32_t kTooManyArguments = -3;    // more values than the entry takes
    static constexpr std::int32_t kUnknownArgumentName = -4; // get_argument asked for a name the entry lacks

    // Drops the definitions, the values and the last error; switches case-insensitive matching on.
    void reset();
    // Defines an option (or, with both names empty, the group of plain words); names are
    // comma-separated. The texts are kept as views, not copied: they must live as long as
    // the parser, as string literals do.
    OptionDefinition& define_option(std::string_view short_name, std::string_view long_name,
                                    std::string_view argument_names, std::string_view optional_argument_names,
                                    std::string_view default_value, std::string_view info,
                                    std::string_view simple_example_arguments, std::string_view simple_example_info,
                                    std::string_view complex_example_arguments, std::string_view complex_example_info);
    // Compares two names up to their first zero byte, ignoring ASCII case when ignore_case is set.
    bool names_equal(std::string_view a, std::string_view b) const;

    // Starts a scan of the arguments after argv[0], default values first, and scans the
    // first entry. The tokens are views of the argument vector, which must outlive the scan.
    std::int32_t parse_first(std::int32_t argc, const char* const* argv);
    // Scans the next option with its values, or the group of plain words.
    std::int32_t parse_next();
    // Whether the current entry carries this name; the empty name matches the group of plain words.
    bool is_option(std::string_view name) const;
    // Copies the current entry's value for the argument name into value, when one was given.
    std::int32_t get_argument(std::string_view name, std::string& value);

    // The entry's name (its long one, or both), then its arguments in angle brackets.
    std::string syntax_text(const OptionDefinition& definition, bool both_names) const;
    // The help texts are appended to out, which the caller prints: the parser writes to
    // no stream itself.
    // Appends the entry's help block: syntax line, info, default and examples.
    void write_option_help(const OptionDefinition& definition, std::string& out) const;
    // Appends the help block of the current entry, or nothing when there is none.
    void print_option_help(std::string& out) const;
    // Appends the usage line, the help block of every entry and the case rule of names.
    void print_help(std::string& out, const std::string& program_name) const;

    OptionDefinition non_option_group;                // the group of plain words, defined or not
    std::vector<OptionDefinition> options;            // the defined options, in order of definition
    const OptionDefinition* current_option = nullptr; // the entry of the last scan step, if any
    std::vector<std::string_view> argument_values;    // the values that the last scan step took
    std::string_view current_token;                   // the token that the last scan step looked at last
    std::int32_t last_result = kNothingLeft;          // the last error's code; reset sets kSucceeded
    std::string default_command_line;                 // the default values as the words scanned first
    std::int32_t token_count = 0;                     // the number of tokens in tokens
    std::vector<std::string_view> tokens;             // default words, then the arguments after argv[0]
    std::int32_t next_token_index = 0;                // the token that the next scan step starts at
    bool ignore_case = false;                         // whether names match without regard to ASCII case
    std::string error_text;                           // the one-line text of the last error

private:
    // The option name a token carries, or empty when the token is a plain word.
    std::string_view option_name(std::string_view token) const;
    bool names_option(std::string_view name) const;
    std::int32_t report_error(std::int32_t code, std::string text);
    std::int32_t report_count_error(std::int32_t code);
};
