#pragma once

#include <string_view>
#include <vector>

// Splits text at every delimiter the way a line reader reads it: an empty text gives no
// pieces, a delimiter at the very end adds no empty piece, and two delimiters in a row give
// an empty piece between them. Used for comma-separated argument names and for help texts
// broken at line feeds. The pieces are views of text.
std::vector<std::string_view> split_pieces(std::string_view text, char delimiter);

// Splits text into words separated by runs of blanks, tabs, line feeds, vertical tabs, form
// feeds and carriage returns; leading and trailing white space gives no word. The words
// are views of text.
std::vector<std::string_view> split_words(std::string_view text);
