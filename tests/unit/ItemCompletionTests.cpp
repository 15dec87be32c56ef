#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "MorvessaCLI/ItemCompletion.hpp"
#include "Unicode/Unicode.hpp"

namespace {

using Shell = argparse::CompletionShell;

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
    EXPECT_EQ(morvessa::itemCandidates(agent, "GI", std::nullopt), (Names{"GitHub", "gitlab", "GitHub", "Gist"}));
    EXPECT_EQ(morvessa::itemCandidates(agent, "", std::nullopt), agent);
    EXPECT_EQ(morvessa::itemCandidates(agent, "x", std::nullopt), Names{});
    EXPECT_EQ(morvessa::itemCandidates({}, "", Shell::bash), Names{});
}

TEST(ItemCompletion, BashGetsEscapedWordsAndLosesUnofferableNames) {
    const Names agent = {"My Site", "my\tsite", "Mail\nBox", "M\xC3\xBCller & Co", "m$(id)"};
    EXPECT_EQ(morvessa::itemCandidates(agent, "m", Shell::bash),
              (Names{"My\\ Site", "M\xC3\xBCller\\ \\&\\ Co", "m\\$\\(id\\)"}));
    // Other shells get the names unchanged, control characters included,
    // but for a line feed, which would split the name into other names.
    for (std::optional<Shell> shell : {std::optional<Shell>(), std::optional<Shell>(Shell::zsh)}) {
        EXPECT_EQ(morvessa::itemCandidates(agent, "m", shell),
                  (Names{"My Site", "my\tsite", "M\xC3\xBCller & Co", "m$(id)"}));
        EXPECT_EQ(morvessa::itemCandidates({"a\r\nb", "a\rb", "\n"}, "", shell), Names{"a\rb"});
    }
}

TEST(ItemCompletion, FishLosesNamesWithControlOrFormatCharacters) {
    const Names agent = {"Rev\xE2\x80\xAE" "esrever", "Esc\x1B[31mred", "tab\there", "soft\xC2\xADhyphen",
                         "Caf\xC3\xA9 & Co", "plain"};
    EXPECT_EQ(morvessa::itemCandidates(agent, "", Shell::fish), (Names{"Caf\xC3\xA9 & Co", "plain"}));
}

// In a charset such as GBK the last byte of a UTF-8 character can take the
// backslash after it into a character of its own, and the next byte would
// reach the shell unquoted; there only ASCII names are offered, to every shell.
TEST(ItemCompletion, OnlyASCIINamesWhereTheCharsetJoinsBytes) {
    const Names agent = {"\xE2\x82\xAC>clobbered", "Caf\xC3\xA9", "Room 101", "x;y"};
    for (std::optional<Shell> shell : {std::optional<Shell>(), std::optional<Shell>(Shell::bash),
                                       std::optional<Shell>(Shell::zsh), std::optional<Shell>(Shell::fish)}) {
        Names got = morvessa::itemCandidates(agent, "", shell, true);
        EXPECT_EQ(got.size(), 2u);
        for (const std::string& candidate : got)
            for (unsigned char c : candidate) EXPECT_LT(c, 0x80) << candidate;
    }
    EXPECT_EQ(morvessa::itemCandidates(agent, "", Shell::bash, true), (Names{"Room\\ 101", "x\\;y"}));
}

}  // namespace
