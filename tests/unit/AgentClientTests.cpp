// The transport's constants and errors, without an agent.
#include <gtest/gtest.h>

#include <unordered_set>

#include "CLIProtocol/AgentConnection.hpp"
#include "MorvessaCLI/AgentClient.hpp"

namespace {

using morvessa::AgentClient;
using morvessa::AgentClientError;

// The expected text joins a fixed head naming the agent's identifier, the team ID taken from
// AgentService, and a fixed tail of certificate clauses, so a change to any of the three pieces
// shows up here.
TEST(AgentRequirement, IsBuiltOnceFromItsThreePieces) {
    const std::string expected =
        "anchor apple generic and identifier \"quendal.talbrin.morvessa.agent\" and (certificate "
        "leaf[subject.OU] = \"" +
        std::string(morvessa::AgentService::teamID) +
        "\" or certificate leaf[field.1.2.840.113635.100.6.1.9] or certificate "
        "leaf[field.1.2.840.113635.100.6.1.25.1])";
    EXPECT_EQ(AgentClient::agentRequirement(), expected);
    // Equal addresses on two calls show that agentRequirement hands back one stored string rather
    // than building a new one on each call.
    EXPECT_EQ(&AgentClient::agentRequirement(), &AgentClient::agentRequirement());
}

// what() gives the bare case name, and two errors compare equal exactly when they are the same
// case.
TEST(AgentClientError, ItsTextIsItsCaseNameAndItComparesByCase) {
    EXPECT_STREQ(AgentClientError::unavailable().what(), "unavailable");
    EXPECT_STREQ(AgentClientError::notResponding().what(), "notResponding");
    EXPECT_STREQ(AgentClientError::invalidResponse().what(), "invalidResponse");
    EXPECT_EQ(AgentClientError::unavailable(), AgentClientError::unavailable());
    EXPECT_NE(AgentClientError::unavailable(), AgentClientError::notResponding());
    EXPECT_NE(AgentClientError::notResponding(), AgentClientError::invalidResponse());
}

TEST(AgentClientError, HashesByCase) {
    const std::hash<AgentClientError> hash;
    EXPECT_EQ(hash(AgentClientError::invalidResponse()), hash(AgentClientError::invalidResponse()));
    // unavailable is inserted twice, so a hash that agrees with equality leaves two entries;
    // invalidResponse was never inserted, so its count is zero.
    std::unordered_set<AgentClientError> seen = {AgentClientError::unavailable(), AgentClientError::notResponding(),
                                                 AgentClientError::unavailable()};
    EXPECT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen.count(AgentClientError::unavailable()), 1u);
    EXPECT_EQ(seen.count(AgentClientError::invalidResponse()), 0u);
}

}  // namespace
