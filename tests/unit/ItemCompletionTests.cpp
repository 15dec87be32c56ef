#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "MorvessaCLI/ItemCompletion.hpp"
#include "Unicode/Unicode.hpp"

namespace {

using Names = std::vector<std::string>;

TEST(ItemCompletion, PrefixMatchesWithoutCaseOnWholeCharacters) {
    struct Case { const char* name; const char* prefix; bool matches; };
    const Case cases[] = {
        {"GitHub", "", true},
        {"GitHub", "gi", true},
        {"GitHub", "GI", true},
        {"gitlab", "GIT", true},
        {"GitHub", "GitHub", true},
        {"GitHub", "GitHubs", false},
        {"Bank", "gi", false},
        {"Caf\xC3\xA9", "cafe\xCC\x81", true},     // precomposed name, decomposed prefix
        {"Cafe\xCC\x81", "CAF\xC3\x89", true},     // decomposed name, precomposed capital prefix
        {"\xC3\xA9" "cole", "\xC3\x89", true},     // École
        {"e\xCC\x81t\xC3\xA9", "e", false},        // prefix ends inside the first character
        {"Caf\xC3\xA9", "caf", true},
        {"Cafe\xCC\x81", "cafe", false},
        {"a\r\nb", "a\r", false},                  // CR LF is one character
        {"a\rb", "a\r", true},
        {"\xC4\xB0stanbul", "i\xCC\x87", true},    // İ lower-cases to i + combining dot
        {"\xC4\xB0stanbul", "i", false},
        {"\xCE\xA3\xCE\xBF\xCF\x86\xCE\xAF\xCE\xB1", "\xCF\x83", true},  // Σοφία / σ
        {"\xF0\x9F\x94\x91 Keys", "\xF0\x9F\x94\x91", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(morvessa::itemNameMatches(c.name, c.prefix), c.matches) << c.name << " / " << c.prefix;
}

// itemNameMatches takes a shortcut when both texts are ASCII; it must agree
// with the general test on lower-cased whole characters.
TEST(ItemCompletion, ASCIIPrefixTestAgreesWithTheGeneralOne) {
    const auto general = [](std::string_view name, std::string_view prefix) {
        return unicode::hasCharacterPrefix(unicode::lowercased(name), unicode::lowercased(prefix));
    };
    std::string name(2, ' ');
    std::string prefix(1, ' ');
    for (int a = 0; a < 0x80; ++a) {
        for (int b = 0; b < 0x80; ++b) {
            name[0] = static_cast<char>(a);
            name[1] = static_cast<char>(b);
            for (int c = 0; c < 0x80; ++c) {
                prefix[0] = static_cast<char>(c);
                ASSERT_EQ(morvessa::itemNameMatches(name, prefix), general(name, prefix)) << a << " " << b << " / " << c;
            }
            ASSERT_EQ(morvessa::itemNameMatches(name, unicode::lowercased(name)), general(name, unicode::lowercased(name)));
        }
    }
    const std::pair<const char*, const char*> more[] = {
        {"GitHub", "gItH"}, {"a\r\nb", "A\r"}, {"a\r\nb", "a\r\n"}, {"a\rb", "a\r"}, {"ab", "abc"},
        {"@[`{", "@[`{"}, {"Caf\xC3\xA9", "CAF"}, {"cafe", "Caf\xC3\xA9"}, {"e\xCC\x81", "e"},
    };
    for (const auto& [n, p] : more) EXPECT_EQ(morvessa::itemNameMatches(n, p), general(n, p)) << n << " / " << p;
}

TEST(ItemCompletion, CandidatesKeepTheAgentsOrderAndDuplicates) {
    const Names agent = {"GitHub", "gitlab", "Bank", "GitHub", "Gist"};
    EXPECT_EQ(morvessa::itemCandidates(agent, "GI", false), (Names{"GitHub", "gitlab", "GitHub", "Gist"}));
    EXPECT_EQ(morvessa::itemCandidates(agent, "", false), agent);
    EXPECT_EQ(morvessa::itemCandidates(agent, "x", false), Names{});
    EXPECT_EQ(morvessa::itemCandidates({}, "", true), Names{});
}

TEST(ItemCompletion, BashGetsEscapedWordsAndLosesUnofferableNames) {
    const Names agent = {"My Site", "my\tsite", "Mail\nBox", "M\xC3\xBCller & Co", "m$(id)"};
    EXPECT_EQ(morvessa::itemCandidates(agent, "m", true),
              (Names{"My\\ Site", "M\xC3\xBCller\\ \\&\\ Co", "m\\$\\(id\\)"}));
    // Other shells get the names unchanged, control characters included,
    // but for a line feed, which would split the name into other names.
    EXPECT_EQ(morvessa::itemCandidates(agent, "m", false),
              (Names{"My Site", "my\tsite", "M\xC3\xBCller & Co", "m$(id)"}));
    EXPECT_EQ(morvessa::itemCandidates({"a\r\nb", "a\rb", "\n"}, "", false), Names{"a\rb"});
}

}  // namespace
