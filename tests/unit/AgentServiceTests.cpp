/*
 * Checks the agent connection's constants: that clientRequirement() joins the team ID and CLI
 * identifier into one quoted requirement, naming each exactly once and returning the same stored
 * string on every call, and that the service and notification names, the team ID's ten capitals or
 * digits and the identifier's ".cli" suffix are as expected.
 */
#include <gtest/gtest.h>

#include <string>

#include "CLIProtocol/AgentConnection.hpp"

namespace AgentService = morvessa::AgentService;

TEST(AgentService, ClientRequirementIsTheFivePiecesJoined) {
  const std::string expected = "anchor apple generic and certificate leaf[subject.OU] = \"" +
                               std::string(AgentService::teamID) + "\" and identifier \"" +
                               std::string(AgentService::cliIdentifier) + "\"";
  EXPECT_EQ(AgentService::clientRequirement(), expected);
  // The fixed words and quotes come to 76 characters, and the team ID, checked below to be 10
  // long, brings the total to 86.
  EXPECT_EQ(AgentService::clientRequirement().size(), 86 + AgentService::cliIdentifier.size());
  EXPECT_EQ(&AgentService::clientRequirement(), &AgentService::clientRequirement());
}

TEST(AgentService, ClientRequirementNamesTeamAndToolOnceEachBetweenQuotes) {
  const std::string& requirement = AgentService::clientRequirement();
  for (std::string_view name : {AgentService::teamID, AgentService::cliIdentifier}) {
    const std::string quoted = '"' + std::string(name) + '"';
    const auto first = requirement.find(quoted);
    ASSERT_NE(first, std::string::npos) << name;
    EXPECT_EQ(requirement.find(name, first + 2), std::string::npos) << name;
  }
}

TEST(AgentService, Names) {
  EXPECT_EQ(AgentService::machServiceName, "group.quendal.talbrin.tolvermark.cli");
  EXPECT_EQ(AgentService::lockedNotification, "group.quendal.talbrin.tolvermark.locked");
  EXPECT_EQ(AgentService::teamID.size(), 10u);
  for (char c : AgentService::teamID) EXPECT_TRUE((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) << c;
  EXPECT_TRUE(AgentService::cliIdentifier.ends_with(".cli"));
}
