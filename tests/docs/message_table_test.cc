// The README and the man page show every ERROR and WARNING text of the program's message
// table as it is printed, each form of a message with a count included: a text changed
// in the table and not in both documents fails here.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <sstream>
#include <string>
#include <vector>

#include "app/messages.h"
#include "test_util.h"

namespace {

std::vector<std::string> words_of(const std::string& text)
{
    std::vector<std::string> words;
    std::istringstream in(text);
    for (std::string word; in >> word;)
        words.push_back(word);
    return words;
}

// Every conversion of the format replaced by its placeholder, as the documents write the
// message; in the form for one, the count (a counted message's first N) is 1. The line
// end is left out. Sets conversions to the number of conversions in the format.
std::string documented_form(const char* format, const std::vector<std::string>& placeholders, bool for_one,
                            std::size_t& conversions)
{
    std::string text;
    conversions = 0;
    bool count_seen = false;
    for (const char* c = format; *c != '\0'; ++c) {
        if (*c != '%') {
            if (*c != '\n')
                text += *c;
            continue;
        }
        while (*++c != '\0' && std::isalpha(static_cast<unsigned char>(*c)) == 0) {
        }
        while (*c == 'l' || *c == 'z')
            ++c;
        if (*c == '\0')
            break;
        const std::string placeholder = conversions < placeholders.size() ? placeholders[conversions] : "?";
        ++conversions;
        if (for_one && placeholder == "N" && !count_seen) {
            text += "1";
            count_seen = true;
        } else {
            text += placeholder;
        }
    }
    return text;
}

// The documents as running text: line breaks and runs of blanks made one blank, and the
// man page's font changes and escapes taken out.
std::string running_text(std::string text)
{
    std::string flat;
    for (const char c : text) {
        const char blank = c == '\n' ? ' ' : c;
        if (blank == ' ' && !flat.empty() && flat.back() == ' ')
            continue;
        flat += blank;
    }
    return flat;
}

std::string without_roff_escapes(const std::string& text)
{
    std::string plain;
    for (std::size_t k = 0; k < text.size(); ++k) {
        if (text.compare(k, 2, "\\f") == 0 && k + 2 < text.size()) {
            k += 2;
        } else if (text.compare(k, 2, "\\-") == 0) {
            plain += '-';
            ++k;
        } else if (text.compare(k, 4, "\\(dq") == 0) {
            plain += '"';
            k += 3;
        } else if (text.compare(k, 4, "\\(aq") == 0) {
            plain += '\'';
            k += 3;
        } else {
            plain += text[k];
        }
    }
    return plain;
}

TEST(MessageTable, EveryTextIsInTheReadmeAndTheManPage)
{
    const std::string readme = running_text(test_util::read_file(RECMINT_SOURCE_DIR "/README.md"));
    const std::string man =
        running_text(without_roff_escapes(test_util::read_file(RECMINT_SOURCE_DIR "/docs/recmint.1")));
    for (const MessageText& message : message_table()) {
        const std::vector<std::string> placeholders = words_of(message.placeholders);
        std::vector<std::string> forms;
        std::size_t conversions = 0;
        if (message.plural == nullptr) {
            forms.push_back(documented_form(message.singular, placeholders, false, conversions));
            EXPECT_EQ(conversions, placeholders.size()) << message.singular;
        } else {
            forms.push_back(documented_form(message.plural, placeholders, false, conversions));
            EXPECT_EQ(conversions, placeholders.size()) << message.plural;
            forms.push_back(documented_form(message.singular, placeholders, true, conversions));
            EXPECT_EQ(conversions, placeholders.size()) << message.singular;
            EXPECT_NE(std::ranges::find(placeholders, "N"), placeholders.end())
                << "a counted message has its count as an N: " << message.plural;
        }
        for (const std::string& form : forms) {
            EXPECT_NE(readme.find(form), std::string::npos) << "README lacks: " << form;
            EXPECT_NE(man.find(form), std::string::npos) << "man page lacks: " << form;
        }
    }
}

} // namespace
