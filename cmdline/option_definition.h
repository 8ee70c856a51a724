#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

// One command-line option, or (with both names empty) the group of plain words that
// belong to no option. The texts are views of the texts the option was defined with,
// which must live as long as the parser (string literals do): a table of options costs
// no copies of them.
struct OptionDefinition {
    bool defined = false;
    std::string_view short_name;
    std::string_view long_name;
    std::vector<std::string_view> argument_names;          // mandatory, in order
    std::vector<std::string_view> optional_argument_names; // follow the mandatory ones
    std::int32_t min_arguments = 0;
    std::int32_t max_arguments = 0;
    std::string_view default_value; // words scanned before the real command line
    std::string_view info;          // a line feed starts a new help line
    std::string_view simple_example_arguments;
    std::string_view simple_example_info;
    std::string_view complex_example_arguments;
    std::string_view complex_example_info;
};
