// The help texts an OptionParser writes from its definitions: the syntax of one entry, the
// help block of one entry, and the full help with its usage line.

#include "cmdline/option_parser.h"

#include <cstddef>

#include "cmdline/wrapped_text_writer.h"

namespace {

// Appends an example line: its label, the option as the example writes it, then the
// arguments and the explanation, both indented four columns deeper than the block.
void append_example(WrappedTextWriter& writer, std::string_view label, std::string_view prefix, std::string_view name,
                    std::string_view arguments, std::string_view explanation)
{
    writer.append(label, true);
    if (!name.empty()) {
        writer.append(prefix);
        writer.append(name);
        writer.append(" ");
    }
    writer.indent += 4;
    writer.append_lines(arguments);
    writer.indent -= 4;
    writer.append("    ", true);
    writer.indent += 4;
    writer.append_lines(explanation);
    writer.indent -= 4;
}

} // namespace

std::string OptionParser::syntax_text(const OptionDefinition& definition, bool both_names) const
{
    std::string text;
    const auto append_name = [&text](std::string_view dashes, std::string_view name) {
        text += dashes;
        text += name;
    };
    if (both_names) {
        if (!definition.short_name.empty())
            append_name("-", definition.short_name);
        if (!definition.long_name.empty())
            append_name(definition.short_name.empty() ? "--" : " | --", definition.long_name);
    } else if (!definition.long_name.empty()) {
        append_name("--", definition.long_name);
    } else if (!definition.short_name.empty()) {
        append_name("-", definition.short_name);
    }

    for (const std::string_view name : definition.argument_names) {
        append_name(" <", name);
        text += '>';
    }
    const std::vector<std::string_view>& optional = definition.optional_argument_names;
    for (std::size_t i = 0; i < optional.size(); ++i) {
        append_name(i == 0 ? " [ <" : "  <", optional[i]);
        text += '>';
    }
    if (!optional.empty())
        text += "]";
    return text;
}

void OptionParser::write_option_help(const OptionDefinition& definition, std::string& out) const
{
    WrappedTextWriter writer(out);
    // The syntax line stands unindented; everything after it starts at the indent.
    writer.append(syntax_text(definition, true));
    writer.append("", true);

    if (!definition.info.empty())
        writer.append_lines(definition.info);
    if (!definition.default_value.empty()) {
        writer.append("Default: \"");
        writer.append(definition.default_value);
        writer.append("\"");
    }
    // An example without arguments is left out together with its explanation.
    if (!definition.simple_example_arguments.empty())
        append_example(writer, "Simple example:  ", "-", definition.short_name, definition.simple_example_arguments,
                       definition.simple_example_info);
    if (!definition.complex_example_arguments.empty())
        append_example(writer, "Complex example:  ", "--", definition.long_name, definition.complex_example_arguments,
                       definition.complex_example_info);
    writer.finish();
}

void OptionParser::print_option_help(std::string& out) const
{
    if (current_option != nullptr)
        write_option_help(*current_option, out);
}

void OptionParser::print_help(std::string& out, const std::string& program_name) const
{
    // Usage line: the group of plain words comes after the options here, but its help block
    // comes first below.
    WrappedTextWriter usage(out);
    usage.append(program_name + " ");
    for (const OptionDefinition& option : options)
        usage.append(syntax_text(option, false) + " ");
    if (non_option_group.defined)
        usage.append(syntax_text(non_option_group, false) + " ");
    usage.finish();
    out += '\n';

    if (non_option_group.defined)
        write_option_help(non_option_group, out);
    for (const OptionDefinition& option : options)
        write_option_help(option, out);

    out += ignore_case ? "\nOption names are case insensitive.\n" : "\nOption names are case sensitive.\n";
}
