#include "cmdline/text_pieces.h"

#include "common/ascii.h"

std::vector<std::string> split_pieces(const std::string& text, char delimiter)
{
    std::vector<std::string> pieces;
    std::string::size_type start = 0;
    while (start < text.size()) {
        const std::string::size_type end = text.find(delimiter, start);
        if (end == std::string::npos) {
            pieces.push_back(text.substr(start));
            break;
        }
        pieces.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return pieces;
}

std::vector<std::string> split_words(const std::string& text)
{
    std::vector<std::string> words;
    std::string::size_type i = 0;
    while (i < text.size()) {
        while (i < text.size() && ascii::is_space(text[i]))
            ++i;
        const std::string::size_type start = i;
        while (i < text.size() && !ascii::is_space(text[i]))
            ++i;
        if (i > start)
            words.push_back(text.substr(start, i - start));
    }
    return words;
}
