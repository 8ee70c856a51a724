#include "cmdline/text_pieces.h"

#include "common/ascii.h"

std::vector<std::string_view> split_pieces(std::string_view text, char delimiter)
{
    std::vector<std::string_view> pieces;
    while (!text.empty()) {
        const std::string_view::size_type end = text.find(delimiter);
        pieces.push_back(text.substr(0, end));
        if (end == std::string_view::npos)
            break;
        text.remove_prefix(end + 1);
    }
    return pieces;
}

std::vector<std::string_view> split_words(std::string_view text)
{
    std::vector<std::string_view> words;
    std::string_view::size_type i = 0;
    while (i < text.size()) {
        while (i < text.size() && ascii::is_space(text[i]))
            ++i;
        const std::string_view::size_type start = i;
        while (i < text.size() && !ascii::is_space(text[i]))
            ++i;
        if (i > start)
            words.push_back(text.substr(start, i - start));
    }
    return words;
}
