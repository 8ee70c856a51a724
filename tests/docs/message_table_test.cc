// The README and the man page show every ERROR and WARNING text of the program's message
// table as it is printed, each form of a message with a count included: a text changed
// in the table and not in both documents fails here.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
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

// The number of conversions in a printf format.
std::size_t conversions_of(const char* format)
{
    std::size_t conversions = 0;
    for (const char* c = format; *c != '\0'; ++c)
        if (*c == '%')
            ++conversions;
    return conversions;
}

// Every conversion of the format replaced by its placeholder, as the documents write the
// message; the line end is left out.
std::string documented_form(const char* format, const std::vector<std::string>& placeholders)
{
    std::string text;
    std::size_t next = 0;
    for (const char* c = format; *c != '\0'; ++c) {
        if (*c != '%') {
            if (*c != '\n')
                text += *c;
            continue;
        }
        // Flags, width and length up to the conversion's letter.
        while (c[1] != '\0' && std::strchr("0123456789lz", c[1]) != nullptr)
            ++c;
        if (*++c == '\0')
            break;
        text += next < placeholders.size() ? placeholders[next] : "?";
        ++next;
    }
    return text;
}

// The placeholders of a message's form for one: its count (the first N) is 1, either
// printed from the count or written in the text, in which case the form takes no count.
std::vector<std::string> placeholders_for_one(const MessageText& message, std::vector<std::string> placeholders)
{
    const auto count = std::ranges::find(placeholders, "N");
    if (count == placeholders.end())
        return placeholders;
    if (conversions_of(message.singular) + 1 == placeholders.size())
        placeholders.erase(count);
    else
        *count = "1";
    return placeholders;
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
        if (message.plural == nullptr) {
            EXPECT_EQ(conversions_of(message.singular), placeholders.size()) << message.singular;
            forms.push_back(documented_form(message.singular, placeholders));
        } else {
            EXPECT_NE(std::ranges::find(placeholders, "N"), placeholders.end())
                << "a counted message has its count as an N: " << message.plural;
            EXPECT_EQ(conversions_of(message.plural), placeholders.size()) << message.plural;
            forms.push_back(documented_form(message.plural, placeholders));
            const std::vector<std::string> for_one = placeholders_for_one(message, placeholders);
            EXPECT_EQ(conversions_of(message.singular), for_one.size()) << message.singular;
            forms.push_back(documented_form(message.singular, for_one));
        }
        for (const std::string& form : forms) {
            EXPECT_NE(readme.find(form), std::string::npos) << "README lacks: " << form;
            EXPECT_NE(man.find(form), std::string::npos) << "man page lacks: " << form;
        }
    }
}

} // namespace
