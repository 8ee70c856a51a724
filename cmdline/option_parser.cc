#include "cmdline/option_parser.h"

#include <cstddef>
#include <limits>
#include <utility>

#include "cmdline/text_pieces.h"
#include "common/ascii.h"

namespace {

// The character at index, or the zero byte beyond the end.
char at_or_zero(std::string_view name, std::size_t index) { return index < name.size() ? name[index] : '\0'; }

// Serves twice: in parse_next it means no cap on the values taken, in get_argument that the name
// has not been found yet.
constexpr std::size_t kNoLimit = std::numeric_limits<std::size_t>::max();

} // namespace

void OptionParser::reset()
{
    ignore_case = true;
    non_option_group.defined = false;
    // The scan state stays for the next parse_first, but a current option that pointed into
    // the destroyed list must not be left dangling.
    if (current_option != &non_option_group && current_option != nullptr)
        current_option = nullptr;
    options.clear();
    argument_values.clear();
    last_result = kSucceeded;
    error_text.clear();
}

OptionDefinition& OptionParser::define_option(std::string_view short_name, std::string_view long_name,
                                              std::string_view argument_names, std::string_view optional_argument_names,
                                              std::string_view default_value, std::string_view info,
                                              std::string_view simple_example_arguments,
                                              std::string_view simple_example_info,
                                              std::string_view complex_example_arguments,
                                              std::string_view complex_example_info)
{
    OptionDefinition* target = &non_option_group;
    if (!short_name.empty() || !long_name.empty()) {
        // Growing the list may move its records; keep a current option pointing at its record.
        std::ptrdiff_t current_index = -1;
        if (current_option != nullptr && current_option != &non_option_group)
            current_index = current_option - options.data();
        options.emplace_back();
        if (current_index >= 0)
            current_option = &options[static_cast<std::size_t>(current_index)];
        target = &options.back();
    }
    OptionDefinition& definition = *target;
    definition.defined = true;
    definition.short_name = short_name;
    definition.long_name = long_name;
    definition.default_value = default_value;
    definition.info = info;
    definition.simple_example_arguments = simple_example_arguments;
    definition.simple_example_info = simple_example_info;
    definition.complex_example_arguments = complex_example_arguments;
    definition.complex_example_info = complex_example_info;
    definition.argument_names = split_pieces(argument_names, ',');
    definition.min_arguments = static_cast<std::int32_t>(definition.argument_names.size());
    definition.optional_argument_names = split_pieces(optional_argument_names, ',');
    definition.max_arguments =
        definition.min_arguments + static_cast<std::int32_t>(definition.optional_argument_names.size());
    return definition;
}

bool OptionParser::names_equal(std::string_view a, std::string_view b) const
{
    // Up to the first zero byte, as the texts of the argument vector end there.
    for (std::size_t i = 0;; ++i) {
        const char x = at_or_zero(a, i);
        const char y = at_or_zero(b, i);
        if (ignore_case ? ascii::to_lower(x) != ascii::to_lower(y) : x != y)
            return false;
        if (x == '\0')
            return true;
    }
}

bool OptionParser::names_option(std::string_view name) const
{
    for (const OptionDefinition& option : options)
        if (names_equal(option.short_name, name) || names_equal(option.long_name, name))
            return true;
    return false;
}

std::string_view OptionParser::option_name(std::string_view token) const
{
    if (token.starts_with("--"))
        return token.substr(2);
    if (token.starts_with("-"))
        return token.substr(1);
    // An absolute path begins with a slash too, so "/" marks an option only when a defined
    // option carries the name that follows it; anything else is a plain word.
    if (token.starts_with("/")) {
        const std::string_view name = token.substr(1);
        if (!name.empty() && names_option(name))
            return name;
    }
    return {};
}

std::int32_t OptionParser::parse_first(std::int32_t argc, const char* const* argv)
{
    tokens.clear();
    token_count = 0;

    // Default values are scanned as if written before the real command line.
    default_command_line.clear();
    for (const OptionDefinition& option : options)
        if (!option.default_value.empty()) {
            default_command_line += "--";
            default_command_line += option.long_name;
            default_command_line += ' ';
            default_command_line += option.default_value;
            default_command_line += ' ';
        }
    tokens = split_words(default_command_line);
    tokens.reserve(tokens.size() + static_cast<std::size_t>(argc > 1 ? argc - 1 : 0));
    for (std::int32_t i = 1; i < argc; ++i)
        tokens.emplace_back(argv[i]);
    token_count = static_cast<std::int32_t>(tokens.size());

    next_token_index = 0;
    current_option = nullptr;
    argument_values.clear();
    return parse_next();
}

std::int32_t OptionParser::parse_next()
{
    if (next_token_index >= token_count)
        return kNothingLeft;

    current_token = tokens[static_cast<std::size_t>(next_token_index)];
    const std::string_view name = option_name(current_token);

    std::size_t to_take = kNoLimit;
    if (!name.empty()) {
        // Of several options with this name the one defined last wins.
        current_option = nullptr;
        for (const OptionDefinition& option : options)
            if (names_equal(option.short_name, name) || names_equal(option.long_name, name))
                current_option = &option;
        if (current_option == nullptr)
            return report_error(kUndefinedOption, "Undefined option at \"" + std::string(current_token) + "\"");
        ++next_token_index;

        std::int32_t run_end = next_token_index;
        while (run_end < token_count && option_name(tokens[static_cast<std::size_t>(run_end)]).empty())
            ++run_end;
        if (run_end < token_count)
            to_take = static_cast<std::size_t>(run_end - next_token_index);
        else if (current_option->min_arguments == current_option->max_arguments)
            // At the end of the command line a fixed-count option takes just its count, so
            // that words after it are reported as plain words.
            to_take = static_cast<std::size_t>(current_option->min_arguments);
    } else {
        // A plain word starts the non-option group, which takes every remaining token.
        current_option = &non_option_group;
    }

    argument_values.clear();
    while (next_token_index < token_count && argument_values.size() < to_take) {
        current_token = tokens[static_cast<std::size_t>(next_token_index)];
        argument_values.push_back(current_token);
        ++next_token_index;
    }

    const auto taken = static_cast<std::int64_t>(argument_values.size());
    if (taken < current_option->min_arguments)
        return report_count_error(kTooFewArguments);
    if (taken > current_option->max_arguments)
        return report_count_error(kTooManyArguments);
    return kSucceeded;
}

bool OptionParser::is_option(std::string_view name) const
{
    if (name.empty() && current_option == &non_option_group)
        return true;
    if (current_option == nullptr || name.empty())
        return false;
    return names_equal(name, current_option->short_name) || names_equal(name, current_option->long_name);
}

std::int32_t OptionParser::get_argument(std::string_view name, std::string& value)
{
    if (current_option == nullptr)
        return report_error(kUndefinedOption, "Undefined option at \"" + std::string(current_token) + "\"");

    // Values belong to names by position: mandatory names first, then the optional ones.
    std::size_t position = kNoLimit;
    const std::vector<std::string_view>& mandatory = current_option->argument_names;
    const std::vector<std::string_view>& optional = current_option->optional_argument_names;
    for (std::size_t i = 0; i < mandatory.size() && position == kNoLimit; ++i)
        if (names_equal(mandatory[i], name))
            position = i;
    for (std::size_t i = 0; i < optional.size() && position == kNoLimit; ++i)
        if (names_equal(optional[i], name))
            position = mandatory.size() + i;
    if (position == kNoLimit)
        return report_error(kUnknownArgumentName, "Option \"" + std::string(current_option->long_name) +
                                                      "\" has no argument \"" + std::string(name) + "\"");

    if (position < argument_values.size()) {
        value = argument_values[position];
        return kSucceeded;
    }
    return kNothingLeft;
}

// Successful steps do not clear what is stored here; it stays until the next error or reset.
std::int32_t OptionParser::report_error(std::int32_t code, std::string text)
{
    last_result = code;
    error_text = std::move(text);
    return code;
}

std::int32_t OptionParser::report_count_error(std::int32_t code)
{
    const bool too_few = code == kTooFewArguments;
    const std::int32_t limit = too_few ? current_option->min_arguments : current_option->max_arguments;
    std::string text = (too_few ? "Less than " : "More than ") + std::to_string(limit);
    if (current_option == &non_option_group) {
        text += " non-option arguments at \"";
    } else {
        text += " arguments for option \"";
        text += current_option->long_name;
        text += "\" at \"";
    }
    text += current_token;
    return report_error(code, text + "\"");
}
