#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One command-line option, or (with both names empty) the group of plain words that
// belong to no option.
struct OptionDefinition {
    bool defined = false;
    std::string short_name;
    std::string long_name;
    std::vector<std::string> argument_names;          // mandatory, in order
    std::vector<std::string> optional_argument_names; // follow the mandatory ones
    std::int32_t min_arguments = 0;
    std::int32_t max_arguments = 0;
    std::string default_value; // words scanned before the real command line
    std::string info;          // a line feed starts a new help line
    std::string simple_example_arguments;
    std::string simple_example_info;
    std::string complex_example_arguments;
    std::string complex_example_info;
};
