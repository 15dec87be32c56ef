// `status` and `lock` end to end.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "ToolRun.hpp"

namespace {

using Strings = std::vector<std::string>;
using nlohmann::json;

std::string statusReply(const json& status) { return "status=reply:" + json{{"status", {{"_0", status}}}}.dump(); }

// 2026-12-17 15:06:40 UTC, in seconds since 2001-01-01.
constexpr double afternoon = 819212800;

testsupport::ProcessOptions inLocale(std::map<std::string, std::string> variables) {
    testsupport::ProcessOptions options;
    options.unset = {"LC_ALL", "LC_TIME", "LANG", "TZ"};
    options.environment = std::move(variables);
    return options;
}

TEST(StatusCommand, AccountAndAuthorizationLines) {
    const std::map<std::string, std::string> german = {{"LC_ALL", "de_DE.UTF-8"}, {"TZ", "UTC"}};
    struct Row {
        const char* label;
        json status;
        std::map<std::string, std::string> environment;
        std::string out;
    } rows[] = {
        {"nobody, no authorization", json::object(), german,
         "Account: not logged in\nNot authorized: the next command asks for Touch ID.\n"},
        {"an empty account", {{"account", ""}}, german, "Account: \nNot authorized: the next command asks for Touch ID.\n"},
        {"the socket path is never shown", {{"sshAuthSock", "/tmp/ssh-agent.sock"}}, german,
         "Account: not logged in\nNot authorized: the next command asks for Touch ID.\n"},
        {"24-hour time in German", {{"account", "ada@example.com"}, {"authorizedUntil", afternoon}, {"sshAuthSock", "/s"}},
         german, "Account: ada@example.com\nAuthorized until 15:06\n"},
        {"AM/PM in American English", {{"account", "ada@example.com"}, {"authorizedUntil", afternoon}},
         {{"LC_ALL", "en_US.UTF-8"}, {"TZ", "UTC"}}, "Account: ada@example.com\nAuthorized until 3:06\u202FPM\n"},
        {"LC_TIME before LANG", {{"authorizedUntil", afternoon}},
         {{"LC_TIME", "de_DE.UTF-8"}, {"LANG", "en_US.UTF-8"}, {"TZ", "UTC"}},
         "Account: not logged in\nAuthorized until 15:06\n"},
        {"the user's time zone", {{"authorizedUntil", afternoon}}, {{"LANG", "de_DE.UTF-8"}, {"TZ", "Asia/Tokyo"}},
         "Account: not logged in\nAuthorized until 00:06\n"},
        {"an end long past is still an end", {{"account", "a"}, {"authorizedUntil", 0}}, german,
         "Account: a\nAuthorized until 00:00\n"},
    };
    for (const Row& row : rows) {
        e2e::AgentFixture agent({.misbehaviours = {statusReply(row.status)}});
        auto r = e2e::runTool(agent, {"status"}, inLocale(row.environment));
        SCOPED_TRACE(row.label);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, row.out);
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(agent.requests(), Strings{"status"}) << "status is asked without a probe";
    }
}

TEST(LockCommand, SilentWhateverTheAnswerShortOfARefusal) {
    for (const char* answer : {R"({"done":{}})", R"({"value":{"_0":"x"}})", R"({"items":{"_0":[]}})",
                               R"({"credential":{}})", R"({"status":{"_0":{}}})"}) {
        e2e::AgentFixture agent({.misbehaviours = {std::string("lock=reply:") + answer}});
        auto r = e2e::runTool(agent, {"lock"});
        SCOPED_TRACE(answer);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(agent.requests(), (Strings{"status", "lock"}));
    }
}

TEST(LockCommand, ARefusalEndsWithItsMessageAndStatus) {
    e2e::AgentFixture agent({.misbehaviours = {R"(lock=reply:{"failure":{"_0":{"failed":{"_0":"The vault is busy."}}}})"}});
    auto r = e2e::runTool(agent, {"lock"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "morvessa: The vault is busy.\n");
}

TEST(LockCommand, EndsTheAuthorizationThatStatusReports) {
    e2e::AgentFixture agent;
    auto options = inLocale({{"LC_ALL", "de_DE.UTF-8"}, {"TZ", "UTC"}});
    EXPECT_NE(e2e::runTool(agent, {"status"}, options).out.find("Authorized until "), std::string::npos);
    EXPECT_EQ(e2e::runTool(agent, {"lock"}).status, 0);
    EXPECT_EQ(e2e::runTool(agent, {"status"}, options).out,
              "Account: ada.lindqvist@example.com\nNot authorized: the next command asks for Touch ID.\n");
}

}  // namespace
