#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Builds help text lines of at most line_width characters from unbreakable pieces;
// every line after a break starts with indent spaces. Finished lines are appended to out.
class WrappedTextWriter {
public:
    explicit WrappedTextWriter(std::string& target) : out(target) {}

    void append(std::string_view text, bool new_line_first = false);
    void append_lines(std::string_view text);
    void finish();

    std::string& out;
    std::uint32_t line_width = 96;
    std::string line;
    std::uint32_t indent = 10;
};
