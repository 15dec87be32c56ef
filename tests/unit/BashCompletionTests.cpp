#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "MorvessaCLI/Parsing/BashCompletion.hpp"

namespace {

using morvessa::BashCompletion;

TEST(BashCompletion, EscapesEveryCharacterThatIsNotALetterOrNumber) {
    struct Case { const char* name; const char* word; };
    const Case cases[] = {
        {"", ""},
        {"GitHub", "GitHub"},
        {"My Site", "My\\ Site"},
        {"a-b_c.d", "a\\-b\\_c\\.d"},
        {"Room 101", "Room\\ 101"},
        {"Caf\xC3\xA9", "Caf\xC3\xA9"},                  // é precomposed
        {"Cafe\xCC\x81", "Cafe\xCC\x81"},                // e + combining acute: one letter
        {"\\", "\\\\"},                                  // the backslash itself
        {"a\\b", "a\\\\b"},
        {"$(rm -rf ~)", "\\$\\(rm\\ \\-rf\\ \\~\\)"},
        {"'\"`*?[]", "\\'\\\"\\`\\*\\?\\[\\]"},
        {"\xE6\x97\xA5\xE6\x9C\xAC", "\xE6\x97\xA5\xE6\x9C\xAC"},  // 日本: letters of another script
        {"\xD9\xA3", "\xD9\xA3"},                        // Arabic-Indic digit three
        {"\xE2\x85\xAB", "\xE2\x85\xAB"},                // Roman numeral twelve
        {"\xC2\xBD", "\xC2\xBD"},                        // vulgar fraction one half
        {"\xC2\xB2", "\xC2\xB2"},                        // superscript two
        {"\xF0\x9F\x94\x91 Keys", "\\\xF0\x9F\x94\x91\\ Keys"},  // emoji first: one backslash
        {"\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD", "\\\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD"},  // emoji + skin tone: one character
        {"\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7", "\\\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7"},  // flag: two scalars, one backslash
        {"1\xEF\xB8\x8F\xE2\x83\xA3", "1\xEF\xB8\x8F\xE2\x83\xA3"},  // keycap one: starts with a digit
        {"/\xCC\x81", "\\/\xCC\x81"},                    // mark on punctuation: one backslash
        {"\xC2\xA0", "\\\xC2\xA0"},                      // no-break space
        // A prepended letter joins the next character into its own: the ASCII
        // inside still gets its backslash, or bash would read it as syntax.
        {"\xE0\xB5\x8E;id", "\xE0\xB5\x8E\\;id"},
        {"\xE0\xB5\x8E $HOME", "\xE0\xB5\x8E\\ \\$HOME"},
        {"\xE0\xB5\x8E" "a", "\xE0\xB5\x8E" "a"},
    };
    for (const auto& c : cases) {
        std::optional<std::string> word = BashCompletion::word(c.name);
        ASSERT_TRUE(word.has_value()) << c.name;
        EXPECT_EQ(*word, c.word) << c.name;
    }
}

TEST(BashCompletion, LeavesOutNamesWithControlOrFormatScalars) {
    const char* names[] = {
        "a\tb",
        "line\nbreak",
        "cr\r",
        "\x7F",
        "\xC2\x85",                                      // NEL, a C1 control
        "\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x92\xBB",  // woman technologist: a ZWJ sequence
        "zero\xE2\x80\x8Bwidth",                         // zero-width space
        "soft\xC2\xADhyphen",
        "\xEF\xBB\xBF" "bom",
        "rtl\xE2\x80\xAEoverride",
    };
    for (const char* name : names) EXPECT_EQ(BashCompletion::word(name), std::nullopt) << name;
    EXPECT_EQ(BashCompletion::word(std::string_view("nul\0x", 5)), std::nullopt);
}

// word() takes a shortcut for names in ASCII; it must give what the
// character-by-character path gives.
TEST(BashCompletion, ASCIINamesGetTheWordsOfTheGeneralPath) {
    std::vector<std::string> names;
    for (int a = 0; a < 0x80; ++a) {
        names.emplace_back(1, static_cast<char>(a));
        for (int b = 0; b < 0x80; ++b) names.push_back({static_cast<char>(a), static_cast<char>(b)});
    }
    const char* more[] = {"", "item-00042", "My Site", "a\r\nb", "x\r\n", "\r\n", "$(rm -rf ~)",
                          "'\"`*?[]{}|&;<>", "Room 101", "~user/path", "tab\tand\x7F",
                          // Beyond ASCII: the general path alone, whatever comes first.
                          "Caf\xC3\xA9 #1", "\tCaf\xC3\xA9", "a\xCC\x81-b", "bad \xFF byte", "\xE0\xB5\x8E;id"};
    names.insert(names.end(), std::begin(more), std::end(more));
    for (const std::string& name : names)
        EXPECT_EQ(BashCompletion::word(name), BashCompletion::wordByCharacters(name)) << name;
}

}  // namespace
