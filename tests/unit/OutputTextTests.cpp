// Text layouts of `list`, `item` and `status`.
#include <gtest/gtest.h>

#include <string>

#include "CLIProtocol/AgentMessages.hpp"
#include "MorvessaCLI/ItemText.hpp"
#include "MorvessaCLI/StatusText.hpp"

using namespace morvessa;

namespace {

// Given in lower case; every expected line shows it in upper case.
const UUID lowerInput = *UUID::fromString("e621e1f8-c36c-495a-93fc-0c247a3e6e5f");

// Text without control characters (tab and line feed aside) reads the same
// on a terminal as through a pipe.
constexpr ControlCharacters bothForms[] = {ControlCharacters::raw, ControlCharacters::visible};

// The raw and visible control-character forms must agree for these inputs, as none of them holds
// controls other than tab and line feed.
TEST(ListLine, FourTabSeparatedColumnsWithUpperCaseID) {
    struct Case {
        ItemSummary summary;
        std::string line;
    } cases[] = {
        {ItemSummary(lowerInput, "GitHub", ItemKind::login, "octocat"),
         "E621E1F8-C36C-495A-93FC-0C247A3E6E5F\tlogin\tGitHub\toctocat\n"},
        {ItemSummary(lowerInput, "Deploy key", ItemKind::sshKey),
         "E621E1F8-C36C-495A-93FC-0C247A3E6E5F\tssh-key\tDeploy key\t\n"},
        {ItemSummary(lowerInput, "", ItemKind::note, ""),
         "E621E1F8-C36C-495A-93FC-0C247A3E6E5F\tnote\t\t\n"},
        // Names are not quoted, and tabs, line feeds and backslashes are kept.
        {ItemSummary(lowerInput, "a\tb \"q\" \\n", ItemKind::card, "x\ny"),
         "E621E1F8-C36C-495A-93FC-0C247A3E6E5F\tcard\ta\tb \"q\" \\n\tx\ny\n"},
    };
    // Runs every case under both control-character forms.
    for (ControlCharacters controls : bothForms)
        for (const Case& c : cases) EXPECT_EQ(listLine(c.summary, controls), c.line) << c.summary.name;
}

// A field with no value prints the hidden marker whatever its isSecret flag, and a secret that
// does have a value is printed.
TEST(ItemText, HeaderThenOneLinePerFieldInOrder) {
    ItemDetail detail(ItemSummary(lowerInput, "GitHub", ItemKind::login, "octocat"),
                      {
                          ItemField("username", "octocat", false),
                          ItemField("password", std::nullopt, true),
                          ItemField("totp", "123456", true),  // a secret the agent released
                          ItemField("notes", "line one\nline two\n", true),
                          ItemField("empty", "", false),
                          ItemField("plain without value", std::nullopt, false),
                      });
    // Each value is printed as it is and followed by a line feed, so the notes value, which
    // already ends in one, leaves a blank line. An empty value leaves "empty: " alone on its line.
    for (ControlCharacters controls : bothForms)
        EXPECT_EQ(itemText(detail, controls),
                  "GitHub (login, E621E1F8-C36C-495A-93FC-0C247A3E6E5F)\n"
                  "username: octocat\n"
                  "password: (hidden; use --reveal)\n"
                  "totp: 123456\n"
                  "notes: line one\nline two\n\n"
                  "empty: \n"
                  "plain without value: (hidden; use --reveal)\n");
}

// With no fields, only the header line with its kind and identifier remains.
TEST(ItemText, ItemWithoutFieldsIsItsHeaderAlone) {
    ItemDetail detail(ItemSummary(lowerInput, "Key", ItemKind::sshKey), {});
    for (ControlCharacters controls : bothForms)
        EXPECT_EQ(itemText(detail, controls), "Key (ssh-key, E621E1F8-C36C-495A-93FC-0C247A3E6E5F)\n");
}

// fakeTime stands in for date formatting: it prints 'T' and the whole seconds, truncated by the
// cast to long, so the expected text does not depend on the clock or the locale.
TEST(StatusText, AccountAndAuthorizationLines) {
    const auto fakeTime = [](Date d) { return 'T' + std::to_string(static_cast<long>(d.secondsSinceReferenceDate)); };
    struct Case {
        const char* label;
        AgentStatus status;
        std::string text;
    } cases[] = {
        {"nothing", AgentStatus(),
         "Account: not logged in\nNot authorized: the next command asks for Touch ID.\n"},
        {"empty account", AgentStatus(std::string(), std::nullopt, std::nullopt),
         "Account: \nNot authorized: the next command asks for Touch ID.\n"},
        {"socket path is never shown", AgentStatus(std::nullopt, std::nullopt, "/tmp/agent.sock"),
         "Account: not logged in\nNot authorized: the next command asks for Touch ID.\n"},
        {"authorized", AgentStatus("me@example.com", Date{600}, "/tmp/agent.sock"),
         "Account: me@example.com\nAuthorized until T600\n"},
        {"an end long past is still shown as an end", AgentStatus(std::nullopt, Date{-86400}, std::nullopt),
         "Account: not logged in\nAuthorized until T-86400\n"},
    };
    // Each case is checked under both control-character forms.
    for (ControlCharacters controls : bothForms)
        for (const Case& c : cases) EXPECT_EQ(statusText(c.status, fakeTime, controls), c.text) << c.label;
}

}  // namespace
