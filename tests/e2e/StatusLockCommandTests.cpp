// `status` and `lock` end to end.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "ToolRun.hpp"

namespace {

using Strings = std::vector<std::string>;
using nlohmann::json;

// Wraps `status` under "_0" and prefixes the rule name, so the fixture answers the status request
// with exactly this object; for json::object() the rule reads status=reply:{"status":{"_0":{}}}.
std::string statusReply(const json& status) { return "status=reply:" + json{{"status", {{"_0", status}}}}.dump(); }

// 2026-12-17 15:06:40 UTC, in seconds since 2001-01-01.
constexpr double afternoon = 819212800;

// Unsets the four variables that pick locale and time zone and passes only the given ones, so each
// row's result depends on its own variables and not on the test runner's.
testsupport::ProcessOptions inLocale(std::map<std::string, std::string> variables) {
    testsupport::ProcessOptions options;
    options.unset = {"LC_ALL", "LC_TIME", "LANG", "TZ"};
    options.environment = std::move(variables);
    return options;
}

// Covers an absent account ("not logged in") versus an empty one (printed empty), the socket path
// never reaching the output, the clock format chosen by LC_ALL or LC_TIME, and the hour shifted by
// TZ. Using the same `afternoon`, UTC gives 15:06 and Asia/Tokyo gives 00:06. An authorizedUntil
// of 0 is still printed as a time and not treated as missing.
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
        // A fresh fixture per row, so requests() holds only this run's traffic.
        e2e::AgentFixture agent({.misbehaviours = {statusReply(row.status)}});
        auto r = e2e::runTool(agent, {"status"}, inLocale(row.environment));
        SCOPED_TRACE(row.label);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, row.out);
        EXPECT_EQ(r.err, "");
        // Unlike `read`, which sends a status probe before its request, `status` sends a single
        // request.
        EXPECT_EQ(agent.requests(), Strings{"status"}) << "status is asked without a probe";
    }
}

// The hours and minutes that the C library shows at `unixSeconds` for TZ set
// to `tz`, or unset.
std::string cLibraryTime(const std::optional<std::string>& tz, std::time_t unixSeconds) {
    // Keeps the caller's TZ so the test process's own zone is put back afterwards.
    const char* before = std::getenv("TZ");
    const std::optional<std::string> saved = before ? std::optional<std::string>(before) : std::nullopt;
    if (tz)
        ::setenv("TZ", tz->c_str(), 1);
    else
        ::unsetenv("TZ");
    ::tzset();
    // tzset() is called after each change because localtime_r is not required to re-read TZ by
    // itself.
    std::tm local{};
    ::localtime_r(&unixSeconds, &local);
    // "HH:MM" needs six bytes with its terminator, so eight is enough; if strftime failed, the
    // zeroed buffer would yield an empty string.
    char text[8] = {};
    std::strftime(text, sizeof text, "%H:%M", &local);
    // Restores TZ and calls tzset() again, so later rows and tests see the original zone.
    if (saved)
        ::setenv("TZ", saved->c_str(), 1);
    else
        ::unsetenv("TZ");
    ::tzset();
    // The C library's answer is the expectation, so the test holds whatever zone files the machine
    // has.
    return text;
}

// Every form of TZ that the C library reads gives the wall-clock time that
// the C library gives, in winter and in summer.
TEST(StatusCommand, AuthorizationEndInTheTimeZoneThatTheCLibraryReads) {
    constexpr double referenceDate = 978307200;  // 2001-01-01 in Unix time
    struct Instant {
        const char* label;
        std::time_t unixSeconds;
    } const instants[] = {{"January", 1768482300}, {"July", 1784120700}};  // the 15th, 13:05 UTC
    struct Row {
        std::optional<std::string> tz;  // nothing: unset
        const char* january;            // as `date` shows it, where fixed here
        const char* july;
    } const rows[] = {
        {"CET-1CEST,M3.5.0,M10.5.0/3", "14:05", "15:05"},
        {"EST+5EDT,M3.2.0/2,M11.1.0/2", "08:05", "09:05"},
        {"IST-5:30", "18:35", "18:35"},
        {"NZST-12NZDT", nullptr, nullptr},  // the C library's own rule for the change
        {"<+03>-3", "16:05", "16:05"},
        {"<+0545>-5:45", "18:50", "18:50"},
        {"EST5", "08:05", "08:05"},
        {"Europe/Berlin", "14:05", "15:05"},
        {":Europe/Berlin", "14:05", "15:05"},
        {"/usr/share/zoneinfo/America/New_York", "08:05", "09:05"},
        {"Asia/Kathmandu", "18:50", "18:50"},
        {"UTC", "13:05", "13:05"},
        {"", "13:05", "13:05"},           // empty: UTC, as the C library reads it
        {"Not a zone at all!", nullptr, nullptr},  // the C library falls back on its own
        {std::nullopt, nullptr, nullptr},  // unset: the system's zone
    };
    // Every TZ form is checked at both instants; a zone with summer time gives two different
    // hours, as Europe/Berlin's 14:05 and 15:05 show.
    for (const Row& row : rows) {
        for (const bool summer : {false, true}) {
            const Instant& instant = instants[summer ? 1 : 0];
            const std::string label = (row.tz ? "TZ='" + *row.tz + "'" : "TZ unset") + ", " + instant.label;
            SCOPED_TRACE(label);
            const std::string expected = cLibraryTime(row.tz, instant.unixSeconds);
            // Rows with nullptr skip the pinned value, because their answer depends on the
            // machine; the comparison with the tool below still applies to them.
            if (const char* fixed = summer ? row.july : row.january) {
                EXPECT_EQ(expected, fixed) << "the C library on this machine";
            }

            // German gives the 24-hour "HH:MM" form, the same form as "%H:%M" in cLibraryTime.
            std::map<std::string, std::string> environment = {{"LC_ALL", "de_DE.UTF-8"}};
            // With no TZ in the row, inLocale leaves TZ unset for the tool, matching
            // cLibraryTime's unsetenv branch.
            if (row.tz) environment["TZ"] = *row.tz;
            // authorizedUntil counts seconds from referenceDate, so subtracting it turns the Unix
            // instant into the agent's unit.
            e2e::AgentFixture agent(
                {.misbehaviours = {statusReply({{"account", "a"},
                                                {"authorizedUntil", instant.unixSeconds - referenceDate}})}});
            auto r = e2e::runTool(agent, {"status"}, inLocale(environment));
            EXPECT_EQ(r.status, 0) << r.err;
            EXPECT_EQ(r.out, "Account: a\nAuthorized until " + expected + "\n");
        }
    }
}

// Any reply that isn't a failure, even one meant for another request, ends `lock` with status 0
// and no output. Lock sends its status probe first.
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
    // The failure's text is written to standard error after the tool's prefix, with exit status 1
    // and nothing on standard output.
    e2e::AgentFixture agent({.misbehaviours = {R"(lock=reply:{"failure":{"_0":{"failed":{"_0":"The vault is busy."}}}})"}});
    auto r = e2e::runTool(agent, {"lock"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "morvessa: The vault is busy.\n");
}

// One fixture across three runs, so the agent's state carries from the first status through lock
// to the second status. Lock needs no locale options because it prints nothing.
TEST(LockCommand, EndsTheAuthorizationThatStatusReports) {
    e2e::AgentFixture agent;
    auto options = inLocale({{"LC_ALL", "de_DE.UTF-8"}, {"TZ", "UTC"}});
    EXPECT_NE(e2e::runTool(agent, {"status"}, options).out.find("Authorized until "), std::string::npos);
    EXPECT_EQ(e2e::runTool(agent, {"lock"}).status, 0);
    EXPECT_EQ(e2e::runTool(agent, {"status"}, options).out,
              "Account: ada.lindqvist@example.com\nNot authorized: the next command asks for Touch ID.\n");
}

}  // namespace
