// `list` and `item` end to end: text lines, JSON output, and what reaches the
// agent.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ToolRun.hpp"

namespace {

using Strings = std::vector<std::string>;
using nlohmann::json;
using nlohmann::ordered_json;

// Builds a fixture rule from the request case, "=reply:" and the answer as compact JSON, the same
// form the completion tests write by hand.
std::string replyRule(const std::string& requestCase, const json& answer) {
    return requestCase + "=reply:" + answer.dump();
}

// Two summaries as an agent may send them: a lower-case identifier, a name
// with "/" and a tab, no username on the second.
const json summaries = json::array({
    {{"id", "6f1c2a4e-9b3d-4e27-8c15-2d7a0b9e4f31"}, {"name", "Work/GitHub"}, {"kind", "login"}, {"username", "ada"}},
    {{"id", "E7D94B52-2F8A-4C61-8E37-5B0A1D6C9F43"}, {"name", "Deploy\tkey"}, {"kind", "ssh-key"}},
});

// Every object's keys appear in sorted order in the text.
void expectSortedKeys(const ordered_json& value) {
    // Only objects have key order. ordered_json keeps keys in the order they appear in the text,
    // so this checks the printed order, which plain json would re-sort.
    if (value.is_object()) {
        std::vector<std::string> keys;
        for (auto it = value.begin(); it != value.end(); ++it) keys.push_back(it.key());
        EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end())) << value.dump();
    }
    // Arrays and object values are both walked, so nested objects are checked too.
    if (value.is_structured())
        for (const auto& element : value) expectSortedKeys(element);
}

TEST(ListCommand, OneTabSeparatedLinePerItem) {
    // The canned list reply nests the summaries under "items" and "_0".
    e2e::AgentFixture agent({.misbehaviours = {replyRule("list", {{"items", {{"_0", summaries}}}})}});
    auto r = e2e::runTool(agent, {"list"});
    EXPECT_EQ(r.status, 0) << r.err;
    // Each line is id, kind, name and username joined by tabs. The id comes out upper-cased, a tab
    // inside the name is printed as is, and the missing username leaves an empty last field after
    // a trailing tab.
    EXPECT_EQ(r.out,
              "6F1C2A4E-9B3D-4E27-8C15-2D7A0B9E4F31\tlogin\tWork/GitHub\tada\n"
              "E7D94B52-2F8A-4C61-8E37-5B0A1D6C9F43\tssh-key\tDeploy\tkey\t\n");
    EXPECT_EQ(r.err, "");
}

TEST(ListCommand, JSONHasSortedKeysPlainSlashesAndNoAbsentUsername) {
    e2e::AgentFixture agent({.misbehaviours = {replyRule("list", {{"items", {{"_0", summaries}}}})}});
    auto r = e2e::runTool(agent, {"list", "--json"});
    EXPECT_EQ(r.status, 0) << r.err;
    ASSERT_FALSE(r.out.empty());
    EXPECT_EQ(r.out.back(), '\n');
    EXPECT_NE(r.out.find("\"Work/GitHub\""), std::string::npos) << r.out;
    // A compact dump would be a single line, so more than eight newlines shows the array is
    // pretty-printed.
    EXPECT_GT(std::count(r.out.begin(), r.out.end(), '\n'), 8) << "pretty-printed: " << r.out;
    auto printed = ordered_json::parse(r.out);
    expectSortedKeys(printed);
    // Comparing parsed values ignores key order, which expectSortedKeys covers; username is
    // absent, not null, on the second item.
    EXPECT_EQ(json::parse(r.out),
              json::parse(R"([{"id":"6F1C2A4E-9B3D-4E27-8C15-2D7A0B9E4F31","kind":"login","name":"Work/GitHub","username":"ada"},
                              {"id":"E7D94B52-2F8A-4C61-8E37-5B0A1D6C9F43","kind":"ssh-key","name":"Deploy\tkey"}])"));
}

TEST(ListCommand, AnEmptyListPrintsNothingOrAnEmptyArray) {
    // One agent serves both runs. An empty array gives no lines as text, and "[]" followed by a
    // newline as JSON.
    e2e::AgentFixture agent({.misbehaviours = {replyRule("list", {{"items", {{"_0", json::array()}}}})}});
    auto text = e2e::runTool(agent, {"list"});
    EXPECT_EQ(text.status, 0);
    EXPECT_EQ(text.out, "");
    auto asJSON = e2e::runTool(agent, {"list", "--json"});
    EXPECT_EQ(asJSON.status, 0);
    EXPECT_EQ(json::parse(asJSON.out), json::array());
    EXPECT_EQ(asJSON.out.back(), '\n');
}

TEST(ListCommand, TheCriteriaAreSentAsGiven) {
    struct Row {
        Strings args;
        json body;
    } rows[] = {
        {{"list"}, {{"list", json::object()}}},
        {{"list", "--search", ""}, {{"list", {{"search", ""}}}}},
        {{"list", "--search=git hub "}, {{"list", {{"search", "git hub "}}}}},
        {{"list", "--kind", "ssh-key"}, {{"list", {{"kind", "ssh-key"}}}}},
        {{"list", "--kind=identity", "--search", "Mail", "--json"}, {{"list", {{"search", "Mail"}, {"kind", "identity"}}}}},
    };
    // A fresh agent without rules per row, so its request log holds just this run: a status
    // request, then list.
    for (const Row& row : rows) {
        e2e::AgentFixture agent;
        auto r = e2e::runTool(agent, row.args);
        SCOPED_TRACE(row.body.dump());
        EXPECT_EQ(r.status, 0) << r.err;
        ASSERT_EQ(agent.requests(), (Strings{"status", "list"}));
        // Index 1 is the list request. An empty search is still sent, a trailing space is kept,
        // and no options send an empty object; json equality ignores the key order of the body.
        EXPECT_EQ(agent.events("request")[1]["body"], row.body);
    }
}

TEST(ListCommand, AKindOtherThanTheFiveRawValuesIsRefusedBeforeAsking) {
    e2e::AgentFixture agent;
    // Upper case, camel case, a leading space and the empty string are all refused with status 64
    // and the value named in the error.
    for (const char* kind : {"SSH-KEY", "sshKey", "Login", " login", ""}) {
        auto r = e2e::runTool(agent, {"list", "--kind", kind});
        SCOPED_TRACE(kind);
        EXPECT_EQ(r.status, 64);
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find("Error: The value '" + std::string(kind) + "' is invalid for '--kind <kind>'"),
                  std::string::npos)
            << r.err;
    }
    // No run connected to the agent at all, so the kind is refused before any connection.
    EXPECT_EQ(agent.connectionCount(), 0u);
}

// An item as the agent may send it: a withheld secret, a released one, a
// value over several lines, an empty value, and a plain field without value.
const json detail = {
    {"summary", {{"id", "6f1c2a4e-9b3d-4e27-8c15-2d7a0b9e4f31"}, {"name", "GitHub"}, {"kind", "login"}, {"username", "ada"}}},
    {"fields", json::array({
                   {{"name", "username"}, {"value", "ada"}, {"isSecret", false}},
                   {{"name", "password"}, {"isSecret", true}},
                   {{"name", "totp"}, {"value", "123456"}, {"isSecret", true}},
                   {{"name", "notes"}, {"value", "first\nsecond/third\n"}, {"isSecret", true}},
                   {{"name", "empty"}, {"value", ""}, {"isSecret", false}},
                   {{"name", "url"}, {"isSecret", false}},
               })},
};

TEST(ItemCommand, HeaderAndOneLinePerFieldWithOrWithoutReveal) {
    // The output is the same with and without --reveal because the canned reply fixes which values
    // exist. A field with no value shows the hint, secret or not, and a sent value prints even
    // when marked secret. A value with its own final newline ends in a blank line.
    const std::string expected =
        "GitHub (login, 6F1C2A4E-9B3D-4E27-8C15-2D7A0B9E4F31)\n"
        "username: ada\n"
        "password: (hidden; use --reveal)\n"
        "totp: 123456\n"
        "notes: first\nsecond/third\n\n"
        "empty: \n"
        "url: (hidden; use --reveal)\n";
    for (bool reveal : {false, true}) {
        // A new agent each pass, so requests() shows only this run; the flag reaches the agent as
        // reveal in the item body.
        e2e::AgentFixture agent({.misbehaviours = {replyRule("item", {{"item", {{"_0", detail}}}})}});
        Strings args = {"item", "GitHub"};
        if (reveal) args.push_back("--reveal");
        auto r = e2e::runTool(agent, args);
        SCOPED_TRACE(reveal ? "--reveal" : "without --reveal");
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, expected);
        EXPECT_EQ(r.err, "");
        ASSERT_EQ(agent.requests(), (Strings{"status", "item"}));
        EXPECT_EQ(agent.events("request")[1]["body"], (json{{"item", {{"_0", "GitHub"}, {"reveal", reveal}}}}));
    }
}

TEST(ItemCommand, AnItemWithoutFieldsIsItsHeaderAlone) {
    // The same summary with an empty fields array, so only the header line is printed.
    json bare = {{"summary", detail["summary"]}, {"fields", json::array()}};
    e2e::AgentFixture agent({.misbehaviours = {replyRule("item", {{"item", {{"_0", bare}}}})}});
    auto r = e2e::runTool(agent, {"item", "GitHub"});
    EXPECT_EQ(r.out, "GitHub (login, 6F1C2A4E-9B3D-4E27-8C15-2D7A0B9E4F31)\n");
}

TEST(ItemCommand, JSONKeepsAValueOnlyWhereTheAgentSentOne) {
    e2e::AgentFixture agent({.misbehaviours = {replyRule("item", {{"item", {{"_0", detail}}}})}});
    auto r = e2e::runTool(agent, {"item", "GitHub", "--json"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("second/third"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.back(), '\n');
    expectSortedKeys(ordered_json::parse(r.out));
    // The JSON equals the canned item except for the upper-cased id: value keys stay absent where
    // none was sent, and isSecret is kept.
    json expected = detail;
    expected["summary"]["id"] = "6F1C2A4E-9B3D-4E27-8C15-2D7A0B9E4F31";
    EXPECT_EQ(json::parse(r.out), expected);
}

TEST(ItemCommand, TheRealAgentWithholdsSecretsUnlessRevealed) {
    // No rule, so the fixture's own sample vault answers. The item is found both by name and by
    // its lower-case id, and its second field has a value only with --reveal.
    e2e::AgentFixture agent;
    auto hidden = json::parse(e2e::runTool(agent, {"item", "GitHub", "--json"}).out);
    auto revealed = json::parse(e2e::runTool(agent, {"item", "6f1c2a4e-9b3d-4e27-8c15-2d7a0b9e4f31", "--reveal", "--json"}).out);
    EXPECT_FALSE(hidden["fields"][1].contains("value"));
    EXPECT_EQ(revealed["fields"][1]["value"], "correct-horse-battery-staple");
}

}  // namespace
