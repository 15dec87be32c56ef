/*
 * Tests how git credential-helper input is read and answered: forEachPair walks the key-value
 * lines in order, parse gathers them into a Description, url builds a remote address from that
 * Description, and output writes a username and password answer or refuses. The tables show that
 * lines are split on a lone line feed taken as a user-perceived character. So CR LF, and an "="
 * carrying a combining mark, count as ordinary text.
 */
#include <gtest/gtest.h>
#include <vector>
#include <utility>
#include <string>

#include "MorvessaCLI/Parsing/GitCredentialInput.hpp"

namespace {

using morvessa::GitCredentialInput::Description;
namespace input = morvessa::GitCredentialInput;

// The pairs one at a time: every line with "=" in order, duplicates kept,
// up to the first empty line; parse keeps the last of each key.
TEST(GitCredentialInput, PairsComeInTheOrderOfTheirLines) {
    std::vector<std::pair<std::string, std::string>> pairs;
    // The line "junk" has no "=" and is skipped. In the second line, the first "=" carries the
    // mark U+0301, so the split falls at the later "=". In "=\xCC\x81" the only "=" carries a
    // mark, so that line gives no pair. CR LF keeps "x=y" inside host's value. The empty line
    // stops reading, so "after" is never seen.
    input::forEachPair("host=a\njunk\n\xC3\xA9=\xCC\x81x=1\n=\xCC\x81\nhost=b\r\nx=y\n\nafter=1\n",
                       [&](std::string_view key, std::string_view value) { pairs.emplace_back(key, value); });
    // Both "host" pairs appear here, because forEachPair keeps duplicates and only parse drops the
    // earlier one.
    EXPECT_EQ(pairs, (std::vector<std::pair<std::string, std::string>>{
                         {"host", "a"}, {"\xC3\xA9=\xCC\x81x", "1"}, {"host", "b\r\nx=y"}}));
}

TEST(GitCredentialInput, ParseTable) {
    // name labels a failing case; map is the whole expected Description, compared as a unit.
    struct Case { const char* name; std::string text; Description map; };
    const Case cases[] = {
        {"plain", "protocol=proto\nhost=server\n\n", {{"protocol", "proto"}, {"host", "server"}}},
        {"no final empty line", "protocol=proto\nhost=server", {{"protocol", "proto"}, {"host", "server"}}},
        {"stops at the first empty line", "protocol=proto\n\nhost=server\n", {{"protocol", "proto"}}},
        {"duplicate key: the later wins", "host=a\nhost=b\n", {{"host", "b"}}},
        {"line without = is passed over", "junk\nhost=h\n", {{"host", "h"}}},
        {"empty key", "=x\n", {{"", "x"}}},
        {"= inside the value", "a==b\nurl=https://h/?q=1\n", {{"a", "=b"}, {"url", "https://h/?q=1"}}},
        {"empty value", "a=\n", {{"a", ""}}},
        {"blanks kept in key and value", " host = h\n", {{" host ", " h"}}},
        {"CR LF does not end a line", "protocol=proto\r\nhost=server\r\n\r\n",
         {{"protocol", "proto\r\nhost=server\r\n\r\n"}}},
        {"lone CR stays in the line", "a=1\r\nb\rc=2\n", {{"a", "1\r\nb\rc=2"}}},
        {"CR LF after a lone LF ends nothing", "a=1\n\r\nb=2\n", {{"a", "1"}, {"\r\nb", "2"}}},
        {"= with a combining mark is not a separator", "k=\xCC\x81x=y\n", {{"k=\xCC\x81x", "y"}}},
        {"empty text", "", {}},
        {"leading line feed", "\nhost=h\n", {}},
        {"only a line feed", "\n", {}},
        {"keys are case-sensitive", "Host=A\nhost=b\n", {{"Host", "A"}, {"host", "b"}}},
        {"unknown keys are kept", "wwwauth[]=Basic\n", {{"wwwauth[]", "Basic"}}},
        {"NUL is an ordinary character", std::string("a=\0b\n", 5), {{"a", std::string("\0b", 2)}}},
    };
    // Note the "leading line feed" case: an empty first line ends the reading at once, so nothing
    // after it is kept.
    for (const auto& c : cases) EXPECT_EQ(input::parse(c.text), c.map) << c.name;
}

// The tables expect protocol, "://" and host joined as given. A path is added after one "/",
// without doubling a leading slash. An empty path still adds the "/".
TEST(GitCredentialInput, UrlTable) {
    // A url of nullopt means no address can be built: protocol or host is missing or empty.
    struct Case { const char* name; Description map; std::optional<std::string> url; };
    const Case cases[] = {
        {"protocol and host", {{"protocol", "proto"}, {"host", "server"}}, "proto://server"},
        {"relative path", {{"protocol", "proto"}, {"host", "server"}, {"path", "org/repo.git"}},
         "proto://server/org/repo.git"},
        {"absolute path", {{"protocol", "proto"}, {"host", "server"}, {"path", "/org/repo.git"}},
         "proto://server/org/repo.git"},
        {"empty path", {{"protocol", "proto"}, {"host", "server"}, {"path", ""}}, "proto://server/"},
        {"nothing encoded or trimmed", {{"protocol", "HTTPS"}, {"host", " h\xC3\xA9:8443 "}, {"path", "a b/%41"}},
         "HTTPS:// h\xC3\xA9:8443 /a b/%41"},
        {"other keys ignored", {{"protocol", "p"}, {"host", "h"}, {"username", "jo"}}, "p://h"},
        {"empty protocol", {{"protocol", ""}, {"host", "server"}}, std::nullopt},
        {"empty host", {{"protocol", "proto"}, {"host", ""}}, std::nullopt},
        {"no host", {{"protocol", "proto"}, {"path", "x"}}, std::nullopt},
        {"no protocol", {{"host", "server"}}, std::nullopt},
        {"empty map", {}, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(input::url(c.map), c.url) << c.name;
}

// Links parse to url. Blanks kept in a key turn " host " into a different key, so no host is
// found. The CR LF input leaves only one protocol value, which swallows the rest of the text.
TEST(GitCredentialInput, UrlFromParsedDescriptions) {
    EXPECT_EQ(input::url(input::parse(" host = h\nprotocol=p\n")), std::nullopt);
    EXPECT_EQ(input::url(input::parse("protocol=proto\r\nhost=server\r\n\r\n")), std::nullopt);
    EXPECT_EQ(input::url(input::parse("protocol=proto\nhost=server\npath=org/repo.git\n\n")),
              "proto://server/org/repo.git");
}

TEST(GitCredentialInput, OutputTable) {
    using Text = std::optional<std::string>;
    // An answer of nullopt means the whole reply is refused, not just left empty.
    struct Case { const char* name; Text username, password, answer; };
    // Built with an explicit length, because a plain literal would end at the NUL.
    const std::string nul("a\0b", 3);
    const Case cases[] = {
        {"both", "jo", "s3cret", "username=jo\npassword=s3cret\n"},
        {"user name alone", "jo", std::nullopt, "username=jo\n"},
        {"password alone", std::nullopt, "s3cret", "password=s3cret\n"},
        {"empty values still make lines", "", "", "username=\npassword=\n"},
        {"= and other controls are written unchanged", "a=b", "x\ry\t\x1B", "username=a=b\npassword=x\ry\t\x1B\n"},
        {"neither", std::nullopt, std::nullopt, std::nullopt},
        {"line feed in the password refuses the whole answer", "jo", "a\nb", std::nullopt},
        {"CR LF in the user name", "a\r\nb", "p", std::nullopt},
        {"NUL in the user name", nul, "p", std::nullopt},
        {"NUL in the password alone", std::nullopt, nul, std::nullopt},
    };
    // A value that is present writes a line even when empty. A line feed or NUL in either value
    // refuses both lines.
    for (const auto& c : cases) EXPECT_EQ(input::output(c.username, c.password), c.answer) << c.name;
}

}  // namespace
