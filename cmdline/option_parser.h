#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "cmdline/option_definition.h"

// A general command-line parser: options are defined with their names, arguments and help
// texts, then the argument vector is scanned one option at a time. Errors are negative
// result codes with a one-line error_text; the parser throws nothing of its own.
class OptionParser {
public:
    void reset();
    OptionDefinition& define_option(std::string short_name, std::string long_name,
                                    std::string argument_names, std::string optional_argument_names,
                                    std::string default_value, std::string info,
                                    std::string simple_example_arguments, std::string simple_example_info,
                                    std::string complex_example_arguments, std::string complex_example_info);
    bool names_equal(const std::string& a, const std::string& b) const;

    std::int32_t parse_first(std::int32_t argc, const char* const* argv);
    std::int32_t parse_next();
    bool is_option(const std::string& name) const;
    std::int32_t get_argument(const std::string& name, std::string& value);

    std::string syntax_text(const OptionDefinition& definition, bool both_names) const;
    void write_option_help(const OptionDefinition& definition, std::ostream& out) const;
    void print_option_help(std::ostream& out) const;
    void print_help(std::ostream& out, const std::string& program_name) const;

    OptionDefinition non_option_group;
    std::vector<OptionDefinition> options;
    const OptionDefinition* current_option = nullptr;
    std::vector<std::string> argument_values;
    std::string current_token;
    std::int32_t last_result = 0;
    std::string default_command_line;
    std::int32_t token_count = 0;
    std::vector<std::string> tokens;
    std::int32_t next_token_index = 0;
    bool ignore_case = false;
    std::string error_text;

private:
    // The option name a token carries, or empty when the token is a plain word.
    std::string option_name(const std::string& token) const;
    bool names_option(const std::string& name) const;
    std::int32_t report_error(std::int32_t code, std::string text);
    std::int32_t report_count_error(std::int32_t code);
};
