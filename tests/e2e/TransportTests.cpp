// The transport against the project's agent, in this process: what the client
// gets back, and what the agent saw (connections and requests, in order).
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "AgentClientTesting.hpp"
#include "AgentFixture.hpp"
#include "MorvessaCLI/AgentClient.hpp"

namespace {

using morvessa::AgentClient;
using morvessa::AgentClientError;
using morvessa::AgentRequest;
using morvessa::AgentResponse;
using Strings = std::vector<std::string>;
using namespace std::chrono_literals;

// Sets XDG_RUNTIME_DIR before every sending. The variable is process-wide, so the client looks up
// the socket in the directory of whichever fixture was used last.
AgentResponse sendThrough(const e2e::AgentFixture& agent, const AgentRequest& request) {
    agent.useInThisProcess();
    return AgentClient::send(request);
}

// The error that sending `request` throws; fails the test when it returns.
std::optional<AgentClientError> errorOf(const e2e::AgentFixture& agent, const AgentRequest& request) {
    // Only AgentClientError is caught, and any other exception leaves the test. An empty optional
    // never equals an expected error, so a sending that returns also fails the caller's EXPECT_EQ.
    try {
        sendThrough(agent, request);
    } catch (const AgentClientError& error) {
        return error;
    }
    ADD_FAILURE() << "the sending returned an answer";
    return std::nullopt;
}

// Uses steady_clock, so a change to the wall clock during a five-second wait cannot move the
// measured time.
double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Status and completeItems are sent without a status probe. Two sendings therefore give exactly
// two logged requests on two connections.
TEST(Transport, StatusAndCompleteItemsOpenOneConnectionWithoutProbe) {
    e2e::AgentFixture agent;
    auto status = sendThrough(agent, AgentRequest::status());
    ASSERT_TRUE(status.is<AgentResponse::Status>());
    EXPECT_EQ(status.getIf<AgentResponse::Status>()->status.account, "ada.lindqvist@example.com");
    EXPECT_TRUE(sendThrough(agent, AgentRequest::completeItems()).is<AgentResponse::Items>());
    // requests() keeps the arrival order, so this checks both that no probe was sent and the order
    // of the two requests.
    EXPECT_EQ(agent.requests(), (Strings{"status", "completeItems"}));
    EXPECT_EQ(agent.connectionCount(), 2u);
}

TEST(Transport, EveryOtherRequestIsPrecededByAStatusProbeOnItsOwnConnection) {
    e2e::AgentFixture agent;
    EXPECT_EQ(sendThrough(agent, AgentRequest::read("GitHub", "password")),
              AgentResponse::value("correct-horse-battery-staple"));
    EXPECT_TRUE(sendThrough(agent, AgentRequest::list()).is<AgentResponse::Items>());
    EXPECT_TRUE(sendThrough(agent, AgentRequest::item("GitHub", false)).is<AgentResponse::Item>());
    EXPECT_TRUE(sendThrough(agent, AgentRequest::credential("https://github.com/a/b.git")).is<AgentResponse::Credential>());
    EXPECT_EQ(sendThrough(agent, AgentRequest::lock()), AgentResponse::done());
    // Five sendings give ten requests: read, list, item, credential and lock each follow their own
    // status probe.
    EXPECT_EQ(agent.requests(),
              (Strings{"status", "read", "status", "list", "status", "item", "status", "credential", "status", "lock"}));
    // One connection per sending: each request arrived on a connection of its own.
    auto requests = agent.events("request");
    // The agent numbers connections from 1 upward. Request i (counted from 0) arriving on
    // connection i + 1 means no two requests shared a connection, probes included.
    for (std::size_t i = 0; i < requests.size(); ++i) EXPECT_EQ(requests[i]["connection"], i + 1);
}

TEST(Transport, ARefusedProbeStillLetsTheRequestGo) {
    // The probe is answered with a well-formed failure rather than a broken reply. Unlike the
    // broken or late probes below, this does not stop the real request.
    e2e::AgentFixture agent({.misbehaviours = {R"(status=reply:{"failure":{"_0":{"loggedOut":{}}}})"}});
    EXPECT_EQ(sendThrough(agent, AgentRequest::read("GitHub", "username")), AgentResponse::value("ada-l"));
    EXPECT_EQ(agent.requests(), (Strings{"status", "read"}));
}

TEST(Transport, ARefusalIsReturnedAsAnAnswer) {
    e2e::AgentFixture agent;
    auto answer = sendThrough(agent, AgentRequest::read("Nothing", "password"));
    // An error reported by the agent comes back as an ordinary answer holding that error; nothing
    // is thrown.
    EXPECT_EQ(answer, AgentResponse::failure(morvessa::AgentError::notFound("Nothing")));
}

// Each way a reply can break, on the probe and on the request itself. A probe
// that fails ends the call: the request itself never leaves.
TEST(Transport, BrokenRepliesGiveTheirErrors) {
    // probeOnly: the probe's reply broke, so read never arrived. both: the probe went through and
    // read's own reply broke.
    const Strings probeOnly = {"status"};
    const Strings both = {"status", "read"};
    struct Row {
        std::string rule;
        AgentClientError expected;
        Strings requestsSeen;
    };
    // Replies cut short (close, truncated, oversize) give unavailable. Replies that arrive whole
    // but do not decode to exactly one answer give invalidResponse: an empty object, an object
    // naming two cases, or an array.
    const Row rows[] = {
        {"status=close", AgentClientError::unavailable(), probeOnly},
        {"status=truncated", AgentClientError::unavailable(), probeOnly},
        {"status=oversize", AgentClientError::unavailable(), probeOnly},
        {"status=garbage", AgentClientError::invalidResponse(), probeOnly},
        {"status=empty", AgentClientError::invalidResponse(), probeOnly},
        {"read=close", AgentClientError::unavailable(), both},
        {"read=truncated", AgentClientError::unavailable(), both},
        {"read=oversize", AgentClientError::unavailable(), both},
        {"read=garbage", AgentClientError::invalidResponse(), both},
        {"read=empty", AgentClientError::invalidResponse(), both},
        {"read=reply:{}", AgentClientError::invalidResponse(), both},
        {R"(read=reply:{"done":{},"value":{"_0":"x"}})", AgentClientError::invalidResponse(), both},
        {"read=reply:[1,2]", AgentClientError::invalidResponse(), both},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.rule);
        // A fresh agent per row, so each row's log, connection count and request list start empty.
        e2e::AgentFixture agent({.misbehaviours = {row.rule}});
        EXPECT_EQ(errorOf(agent, AgentRequest::read("GitHub", "password")), row.expected);
        // One connection per request seen: 1 when the probe broke, 2 when read went too.
        EXPECT_EQ(agent.connectionCount(), row.requestsSeen.size());
        EXPECT_EQ(agent.requests(), row.requestsSeen);
    }
}

TEST(Transport, OnlyTheFirstOfTwoRepliesCounts) {
    // Every reply is sent twice. The answer matches the first copy, and the duplicate left on the
    // connection changes nothing.
    e2e::AgentFixture agent({.misbehaviours = {"*=twice"}});
    EXPECT_EQ(sendThrough(agent, AgentRequest::read("GitHub", "username")), AgentResponse::value("ada-l"));
}

TEST(Transport, NoAgentIsUnavailable) {
    e2e::AgentFixture agent;
    agent.stop();
    // With no agent listening, both the unprobed status and the probed read throw unavailable, not
    // notResponding.
    EXPECT_EQ(errorOf(agent, AgentRequest::status()), AgentClientError::unavailable());
    EXPECT_EQ(errorOf(agent, AgentRequest::read("GitHub", "password")), AgentClientError::unavailable());
}

TEST(Transport, APeerUnderAnotherUserIsRefusedBeforeAnythingIsSent) {
    // Serving as "nobody" needs root, so other users skip this test rather than fail it.
    if (::geteuid() != 0) GTEST_SKIP() << "serving under another uid needs root to switch users";
    e2e::AgentFixture agent({.asUser = "nobody"});
    EXPECT_EQ(errorOf(agent, AgentRequest::status()), AgentClientError::unavailable());
    EXPECT_EQ(errorOf(agent, AgentRequest::read("GitHub", "password")), AgentClientError::unavailable());
    // The agent logs an "incomplete call" for each connection the client dropped. Waiting for both
    // of them before reading the log keeps the checks below from running while the agent is still
    // writing.
    ASSERT_TRUE(agent.waitForLog([](const auto& a) { return a.events("incomplete call").size() == 2; }));
    EXPECT_TRUE(agent.requests().empty());
    auto listening = agent.events("listening");
    ASSERT_EQ(listening.size(), 1u);
    // A non-zero uid in the listening event shows the server really ran as another user, so the
    // refusals come from the peer check.
    EXPECT_NE(listening[0]["uid"], 0);
}

// The 5-second limits. Each of these takes about five seconds.
TEST(TransportTimeOut, StatusGivesUpAfterFiveSeconds) {
    // The status reply never comes. Status has no probe, so its own five-second limit ends the
    // call with notResponding; the upper bound of 8.0 s leaves room for scheduling.
    e2e::AgentFixture agent({.misbehaviours = {"status=never"}});
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(errorOf(agent, AgentRequest::status()), AgentClientError::notResponding());
    EXPECT_GE(secondsSince(start), 4.9);
    EXPECT_LT(secondsSince(start), 8.0);
    // No probe for status, so exactly one connection.
    EXPECT_EQ(agent.connectionCount(), 1u);
}

TEST(TransportTimeOut, ASlowProbeMeansTheRequestIsNeverSent) {
    // The probe's reply comes 6000 ms late, past the five-second limit, so lock is never sent.
    e2e::AgentFixture agent({.misbehaviours = {"status=late:6000"}});
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(errorOf(agent, AgentRequest::lock()), AgentClientError::notResponding());
    EXPECT_GE(secondsSince(start), 4.9);
    // The late reply finds the client gone, and no second request follows.
    ASSERT_TRUE(agent.waitForLog([](const auto& a) { return !a.events("finished").empty(); }));
    // The agent records that its late reply was not written, because the client had already closed
    // its end.
    EXPECT_EQ(agent.events("finished")[0]["written"], false);
    EXPECT_EQ(agent.requests(), (Strings{"status"}));
}

TEST(TransportTimeOut, ADrippingProbeGivesUpAfterFiveSeconds) {
    // The probe's reply arrives one byte at a time. The call still ends at about five seconds, so
    // the limit covers the whole reply and is not restarted by each byte.
    e2e::AgentFixture agent({.misbehaviours = {"status=drip"}});
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(errorOf(agent, AgentRequest::item("GitHub", true)), AgentClientError::notResponding());
    EXPECT_GE(secondsSince(start), 4.9);
    // The rest of the answer, a byte a second, finds the client gone.
    ASSERT_TRUE(agent.waitForLog([](const auto& a) { return !a.events("finished").empty(); }));
    EXPECT_EQ(agent.events("finished")[0]["written"], false);
    EXPECT_EQ(agent.requests(), (Strings{"status"}));
}

TEST(TransportTimeOut, TheRequestItselfWaitsPastFiveSeconds) {
    // Only the probe is limited: the read's reply, 6000 ms late, is still awaited and returned.
    // The 5.9 s lower bound shows the client really waited.
    e2e::AgentFixture agent({.misbehaviours = {"read=late:6000"}});
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(sendThrough(agent, AgentRequest::read("GitHub", "username")), AgentResponse::value("ada-l"));
    EXPECT_GE(secondsSince(start), 5.9);
}

// With time-outs of the test's choosing: whichever comes second does nothing.
TEST(TransportLateEvents, AReplyAfterTheTimeOutResumesNothing) {
    e2e::AgentFixture agent({.misbehaviours = {"status=late:300"}});
    agent.useInThisProcess();
    // The 50 ms time-out ends the call before the 300 ms late reply. The reply must not resume the
    // finished call; the agent records it as not written.
    EXPECT_THROW(morvessa::AgentClientTesting::sendOnce(AgentRequest::status(), 50ms), AgentClientError);
    ASSERT_TRUE(agent.waitForLog([](const auto& a) { return !a.events("finished").empty(); }));
    EXPECT_EQ(agent.events("finished")[0]["written"], false);
}

TEST(TransportLateEvents, ATimeOutAfterTheReplyResumesNothing) {
    e2e::AgentFixture agent;
    agent.useInThisProcess();
    EXPECT_TRUE(morvessa::AgentClientTesting::sendOnce(AgentRequest::status(), 200ms).is<AgentResponse::Status>());
    // The 200 ms timer was armed for the first call, which the reply already ended. Sleeping 400
    // ms lets the timer fire afterwards; the second sending succeeding shows the stale time-out
    // disturbed nothing.
    std::this_thread::sleep_for(400ms);  // the time-out fires on an emptied guard
    EXPECT_TRUE(morvessa::AgentClientTesting::sendOnce(AgentRequest::status(), 200ms).is<AgentResponse::Status>());
}

}  // namespace

namespace {

// A request that does not encode (text that is not UTF-8) fails with the
// writer's own error after the probe, and nothing of it reaches the agent.
TEST(Transport, ARequestThatDoesNotEncodeFailsWithTheWritersError) {
    e2e::AgentFixture agent;
    agent.useInThisProcess();
    // The AgentClientError handler comes before the std::exception handler, so a writer error
    // turned into a transport error is reported instead of passing silently.
    try {
        AgentClient::send(AgentRequest::read("\xff", "password"));
        ADD_FAILURE() << "the sending returned";
    } catch (const AgentClientError&) {
        ADD_FAILURE() << "the writer's error became a transport error";
    } catch (const std::exception&) {
    }
    // The probe went on its own connection. A connection count of 1 shows the request failed to
    // encode before a second connection was opened.
    EXPECT_EQ(agent.requests(), (Strings{"status"}));
    EXPECT_EQ(agent.connectionCount(), 1u);
}

}  // namespace
