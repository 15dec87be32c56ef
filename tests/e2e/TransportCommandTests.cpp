// The transport through the real binary against the project's agent: what
// the user sees and the exit status, and what the agent saw.
#include <chrono>

#include <gtest/gtest.h>

#include "AgentFixture.hpp"
#include "Subprocess.hpp"

namespace {

using Strings = std::vector<std::string>;
using namespace std::chrono_literals;

// Shown with exit status 6 when no agent is reached, or when the connection closes or the reply is
// cut short or oversized.
const std::string messageA =
    "morvessa: Morvessa's command-line access is off. Turn on Settings > Developer > Allow command-line access "
    "in Morvessa.\n";
// Shown with exit status 6 when the status probe gets no answer within its five seconds.
const std::string messageB =
    "morvessa: Morvessa's agent doesn't answer. Check that Morvessa is allowed in System Settings > General > "
    "Login Items, or turn command-line access off and on again.\n";

// Pairs the process result with its wall-clock duration, for checks against the five-second limit.
struct Timed {
    testsupport::ProcessResult result;
    double seconds;
};

// Whether the tool had gone when the agent wrote its answer: it did not wait
// for it. Waits for the agent to finish the conversation.
bool answerFoundTheToolGone(const e2e::AgentFixture& agent) {
    // Returns false if the log never shows a finished conversation. Otherwise, "written" false on
    // the first finished event means the agent found the tool gone when it tried to write its
    // answer.
    if (!agent.waitForLog([](const e2e::AgentFixture& a) { return !a.events("finished").empty(); })) return false;
    return agent.events("finished")[0]["written"] == false;
}

// XDG_RUNTIME_DIR is pointed at the fixture's directory, so the binary reaches this test's agent.
// The steady clock keeps the duration free of wall-clock jumps.
Timed morvessa(const e2e::AgentFixture& agent, const Strings& arguments) {
    testsupport::ProcessOptions options;
    options.environment["XDG_RUNTIME_DIR"] = agent.runtimeDir();
    auto start = std::chrono::steady_clock::now();
    auto result = testsupport::runProcess(MORVESSA_BIN, arguments, options);
    return {result, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count()};
}

// The probe and the read each use their own connection, which is why two connections are expected.
TEST(TransportCommand, ReadProbesFirstThenReadsOnASecondConnection) {
    e2e::AgentFixture agent;
    auto run = morvessa(agent, {"read", "morvessa://GitHub/password"});
    EXPECT_EQ(run.result.out, "correct-horse-battery-staple");
    EXPECT_EQ(run.result.err, "");
    EXPECT_EQ(run.result.status, 0);
    EXPECT_EQ(agent.requests(), (Strings{"status", "read"}));
    EXPECT_EQ(agent.connectionCount(), 2u);
}

// A pending 5-second time-out never holds up the end of the process: held
// up, it would end 5 seconds after it sent the request, however fast the
// machine.
TEST(TransportCommand, StatusUsesOneConnectionAndEndsAtOnce) {
    // One request on one connection, and the run must end well before the five-second limit. A
    // waiting timer would push it to about five seconds.
    e2e::AgentFixture agent;
    auto run = morvessa(agent, {"status"});
    EXPECT_EQ(run.result.status, 0);
    EXPECT_LT(run.seconds, 5.0);
    EXPECT_EQ(agent.requests(), (Strings{"status"}));
    EXPECT_EQ(agent.connectionCount(), 1u);
}

// Each row: the agent's misbehaviour, the command, what the user sees, and
// which requests the agent saw.
TEST(TransportCommand, FailuresAsTheUserSeesThem) {
    struct Row {
        Strings rules;
        Strings arguments;
        std::string out, err;
        int status;
        Strings requestsSeen;
    };
    // A loggedOut probe still goes on to the read. A closed probe stops before the read. A garbled
    // or empty reply gives invalidResponse with status 1, while a closed, truncated or oversized
    // reply gives messageA with status 6. Failures from the agent map to statuses 3, 4 and 1.
    const Row rows[] = {
        {{R"(status=reply:{"failure":{"_0":{"loggedOut":{}}}})"}, {"read", "morvessa://GitHub/username"}, "ada-l", "",
         0, {"status", "read"}},
        {{"status=close"}, {"read", "morvessa://GitHub/password"}, "", messageA, 6, {"status"}},
        {{"status=garbage"}, {"read", "morvessa://GitHub/password"}, "", "Error: invalidResponse\n", 1, {"status"}},
        {{"read=close"}, {"read", "morvessa://GitHub/password"}, "", messageA, 6, {"status", "read"}},
        {{"read=truncated"}, {"read", "morvessa://GitHub/password"}, "", messageA, 6, {"status", "read"}},
        {{"read=oversize"}, {"read", "morvessa://GitHub/password"}, "", messageA, 6, {"status", "read"}},
        {{"read=empty"}, {"read", "morvessa://GitHub/password"}, "", "Error: invalidResponse\n", 1, {"status", "read"}},
        {{"list=garbage"}, {"list"}, "", "Error: invalidResponse\n", 1, {"status", "list"}},
        {{"status=empty"}, {"status"}, "", "Error: invalidResponse\n", 1, {"status"}},
        {{"status=twice"}, {"lock"}, "", "", 0, {"status", "lock"}},
        {{}, {"read", "morvessa://Mail/password"}, "",
         "morvessa: Several items have this name; use one's ID:\n"
         "  B2A7C9D4-1E6F-4A83-9D5C-3F8E2B7A6C14  Mail\n"
         "  C4E81F36-7A2B-4D95-B0E3-9A6D5C1F8B27  Mail\n",
         4, {"status", "read"}},
        {{}, {"read", "morvessa://Nothing/password"}, "", "morvessa: No item named \"Nothing\".\n", 3,
         {"status", "read"}},
        {{R"(item=reply:{"failure":{"_0":{"fieldNotFound":{"_0":"pin","available":[]}}}})"}, {"item", "GitHub"}, "",
         "morvessa: The item has no \"pin\". It has: .\n", 3, {"status", "item"}},
        {{R"(read=reply:{"failure":{"_0":{"failed":{"_0":""}}}})"}, {"read", "morvessa://GitHub/password"}, "",
         "morvessa: \n", 1, {"status", "read"}},
    };
    for (const Row& row : rows) {
        // Labels each row with the command and its first rule, or the command alone when the agent
        // behaves normally.
        SCOPED_TRACE(row.arguments[0] + (row.rules.empty() ? "" : " with " + row.rules[0]));
        e2e::AgentFixture agent({.misbehaviours = row.rules});
        auto run = morvessa(agent, row.arguments);
        EXPECT_EQ(run.result.out, row.out);
        EXPECT_EQ(run.result.err, row.err);
        EXPECT_EQ(run.result.status, row.status);
        EXPECT_EQ(agent.requests(), row.requestsSeen);
    }
}

// With the agent stopped, status and read both end in messageA with status 6.
TEST(TransportCommand, NoAgentIsMessageA) {
    e2e::AgentFixture agent;
    agent.stop();
    for (const Strings& arguments : {Strings{"status"}, Strings{"read", "morvessa://GitHub/password"}}) {
        auto run = morvessa(agent, arguments);
        EXPECT_EQ(run.result.err, messageA);
        EXPECT_EQ(run.result.status, 6);
    }
}

TEST(TransportCommand, AnAgentUnderAnotherUserIsMessageA) {
    // Without root the fixture can't serve as another user, so the test is skipped.
    if (::geteuid() != 0) GTEST_SKIP() << "serving under another uid needs root to switch users";
    e2e::AgentFixture agent({.asUser = "nobody"});
    auto run = morvessa(agent, {"read", "morvessa://GitHub/password"});
    EXPECT_EQ(run.result.out, "");
    EXPECT_EQ(run.result.err, messageA);
    EXPECT_EQ(run.result.status, 6);
    // No request is recorded, so the tool gave up before sending anything.
    EXPECT_TRUE(agent.requests().empty());
}

// The 5-second limits, each taking about five seconds.
TEST(TransportCommandTimeOut, AProbeWithoutAnswerIsMessageBAndTheRequestIsNeverSent) {
    // A seven-second delay is beyond the five-second probe limit, so the tool gives up and never
    // opens the read connection.
    e2e::AgentFixture agent({.misbehaviours = {"status=late:7000"}});
    auto run = morvessa(agent, {"read", "morvessa://GitHub/password"});
    EXPECT_EQ(run.result.err, messageB);
    EXPECT_EQ(run.result.status, 6);
    // The 4.9 lower bound shows the tool waited out the limit instead of failing early.
    EXPECT_GE(run.seconds, 4.9);
    EXPECT_TRUE(answerFoundTheToolGone(agent));  // the late reply is not waited for
    EXPECT_EQ(agent.requests(), (Strings{"status"}));
    EXPECT_EQ(agent.connectionCount(), 1u);
}

TEST(TransportCommandTimeOut, StatusWithoutAnswerIsMessageB) {
    // The status answer trickles in too slowly to finish within five seconds.
    e2e::AgentFixture agent({.misbehaviours = {"status=drip"}});
    auto run = morvessa(agent, {"status"});
    EXPECT_EQ(run.result.out, "");
    EXPECT_EQ(run.result.err, messageB);
    EXPECT_EQ(run.result.status, 6);
    EXPECT_GE(run.seconds, 4.9);
    EXPECT_TRUE(answerFoundTheToolGone(agent));  // the answer would take a minute
}

// The request itself has no time-out: it waits while the agent keeps the
// connection open.
TEST(TransportCommandTimeOut, ARequestThatIsNeverAnsweredWaits) {
    // The seven-second limit is longer than the five-second probe limit, so a time-out here shows
    // the request itself has no limit. The empty error output shows nothing was printed while it
    // waited.
    e2e::AgentFixture agent({.misbehaviours = {"read=never"}});
    testsupport::ProcessOptions options;
    options.environment["XDG_RUNTIME_DIR"] = agent.runtimeDir();
    options.timeLimit = 7s;
    auto result = testsupport::runProcess(MORVESSA_BIN, {"read", "morvessa://GitHub/password"}, options);
    EXPECT_TRUE(result.timedOut);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(agent.requests(), (Strings{"status", "read"}));
}

}  // namespace
