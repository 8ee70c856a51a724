#include "cmdline/wrapped_text_writer.h"

#include "cmdline/text_pieces.h"

void WrappedTextWriter::append(std::string_view text, bool new_line_first)
{
    // A line holding no more than its indent takes any piece, however long, so an overlong
    // piece overflows the width rather than leaving an empty line behind.
    if (new_line_first || (line.size() > indent && line.size() + text.size() > line_width)) {
        out += line;
        out += '\n';
        line.assign(indent, ' ');
    }
    line += text;
}

void WrappedTextWriter::append_lines(std::string_view text)
{
    bool first = true;
    for (const std::string_view piece : split_pieces(text, '\n')) {
        append(piece, !first);
        first = false;
    }
}

void WrappedTextWriter::finish()
{
    out += line;
    out += '\n';
    line.clear();
}
