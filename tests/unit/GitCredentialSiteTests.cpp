/*
 * Checks `siteProblem`, which takes a git credential description as key/value pairs and returns
 * either a refusal sentence or nothing. The cases expect the protocol to be judged before the
 * host, and within each value only the first offending character to be named. Punctuation is named
 * by quoting it, Unicode blanks as "a blank", and control or format characters as "a control
 * character". Ordinary schemes, ports, bracketed IPv6 hosts and non-ASCII host names pass, and
 * keys other than protocol and host are not judged at all.
 */
#include <gtest/gtest.h>

#include "MorvessaCLI/Parsing/GitCredentialSite.hpp"

namespace {

using morvessa::GitCredentialInput::Description;
using morvessa::GitCredentialInput::siteProblem;

// Builds the whole expected sentence so each case gives only the name of the character, which is
// inserted as given: already quoted, or a description such as "a blank".
std::string hostRefusal(const std::string& character) {
    return "The repository's host holds " + character +
           ", which no host name can hold, so Morvessa gives git no login for it.";
}

// Same sentence shape as `hostRefusal`, with the protocol and URL scheme wording.
std::string protocolRefusal(const std::string& character) {
    return "The repository's protocol holds " + character +
           ", which no URL scheme can hold, so Morvessa gives git no login for it.";
}

TEST(GitCredentialSite, HostsThatWouldNameAnotherSite) {
    struct Case { std::string host; std::string refusal; };
    const Case cases[] = {
        {"evil.example@github.com", hostRefusal("\"@\"")},
        {"evil.example#@github.com", hostRefusal("\"#\"")},
        {"evil.com\\@github.com", hostRefusal("\"\\\"")},
        {"evil.example/@github.com", hostRefusal("\"/\"")},
        {"evil.example?@github.com", hostRefusal("\"?\"")},
        {"evil.example @github.com", hostRefusal("a blank")},
        {"github.com\xC2\xA0", hostRefusal("a blank")},         // no-break space
        {"git\xE3\x80\x80hub.com", hostRefusal("a blank")},     // ideographic space
        {"git\thub.com", hostRefusal("a control character")},
        {"git\rhub.com", hostRefusal("a control character")},
        {"git\x1b]0;x\x07hub.com", hostRefusal("a control character")},
        {"git\x7fhub.com", hostRefusal("a control character")},
        {"git\xC2\x85hub.com", hostRefusal("a control character")},      // NEL, C1
        {"git\xC2\xADhub.com", hostRefusal("a control character")},      // soft hyphen, Cf
        {"git\xE2\x80\x8Bhub.com", hostRefusal("a control character")},  // zero width space, Cf
        {std::string("git\0hub.com", 11), hostRefusal("a control character")},
        {"a:b@github.com", hostRefusal("\"@\"")},  // the first offending character is named
    };
    // Each case gives a valid protocol, so any refusal must come from the host.
    for (const auto& c : cases)
        EXPECT_EQ(siteProblem({{"protocol", "https"}, {"host", c.host}}), c.refusal) << c.host;
}

// Here "%" and ":" are refused, though both pass inside hosts ("%25" zones and ports). A non-ASCII
// character is named by quoting its own bytes, not described.
TEST(GitCredentialSite, ProtocolsThatNoSchemeCanBe) {
    struct Case { std::string protocol; std::string refusal; };
    const Case cases[] = {
        {"https://github.com/", protocolRefusal("\":\"")},
        {"https:", protocolRefusal("\":\"")},
        {"ht%40tps", protocolRefusal("\"%\"")},
        {"ht tps", protocolRefusal("a blank")},
        {"https\n", protocolRefusal("a control character")},
        {"h\xC3\xA9", protocolRefusal("\"\xC3\xA9\"")},
    };
    // The host is fixed and valid, so only the protocol can cause a refusal.
    for (const auto& c : cases)
        EXPECT_EQ(siteProblem({{"protocol", c.protocol}, {"host", "github.com"}}), c.refusal) << c.protocol;
    // The protocol is looked at first.
    EXPECT_EQ(siteProblem({{"protocol", "a b"}, {"host", "a@b"}}), protocolRefusal("a blank"));
}

// "proto" and "git+ssh" show that schemes outside a fixed list pass. The last case puts blanks,
// "@", "#", "?" and "\" into path and username to show those values are never judged.
TEST(GitCredentialSite, OrdinarySitesPass) {
    const Description cases[] = {
        {{"protocol", "https"}, {"host", "github.com"}},
        {{"protocol", "HTTPS"}, {"host", "GitHub.COM"}},
        {{"protocol", "https"}, {"host", "forge.example:8443"}},
        {{"protocol", "https"}, {"host", "[::1]:8080"}},
        {{"protocol", "https"}, {"host", "[fe80::1%25eth0]"}},
        {{"protocol", "git+ssh"}, {"host", "host-1.example"}},
        {{"protocol", "proto"}, {"host", "b\xC3\xBC" "cher.example"}},
        {{"protocol", "https"}, {"host", "xn--bcher-kva.example"}},
        {{"protocol", "https"}, {"host", "under_score.example"}},
        {{"protocol", "https"}, {"host", "github.com"}, {"path", "a b/@#?\\"}, {"username", "a@b c"}},
    };
    // Labels a failure with the value of the description's first entry.
    for (const auto& c : cases) EXPECT_EQ(siteProblem(c), std::nullopt) << c.begin()->second;
}

}  // namespace
