#pragma once

#include <string>
#include <vector>

// Splits text at every delimiter the way a line reader reads it: an empty text gives no
// pieces, a delimiter at the very end adds no empty piece, and two delimiters in a row give
// an empty piece between them. Used for comma-separated argument names and for help texts
// broken at line feeds.
std::vector<std::string> split_pieces(const std::string& text, char delimiter);

// Splits text into words separated by runs of blanks, tabs, line feeds, vertical tabs, form
// feeds and carriage returns; leading and trailing white space gives no word.
std::vector<std::string> split_words(const std::string& text);
