// Command-line words that are not UTF-8: the tool's own words are read as
// text with U+FFFD in place of each bad sequence; the words after "--" reach
// the started program byte for byte.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ToolRun.hpp"

namespace {

TEST(ArgumentText, IllFormedWordsReachTheAgentAsRepairedText) {
    struct Case {
        std::vector<std::string> words;
        std::string field;  // as the agent received it
    };
    const Case cases[] = {
        {{"get", "\xFF", "Values"}, "\xEF\xBF\xBD"},
        {{"read", "morvessa://Values/pi\xC3" "n"}, "pi\xEF\xBF\xBDn"},
    };
    for (const Case& c : cases) {
        e2e::AgentFixture agent({.vault = e2e::vaultWithValues({{"pin", "1234"}})});
        auto r = e2e::runTool(agent, c.words);
        EXPECT_EQ(r.status, 3);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "morvessa: The item has no \"" + c.field + "\". It has: pin.\n");
        auto reads = agent.events("request");
        ASSERT_EQ(reads.size(), 2u);
        EXPECT_EQ(reads[1]["body"]["read"]["field"], c.field);
    }
}

TEST(ArgumentText, WordsAfterTheTerminatorPassUnchanged) {
    e2e::AgentFixture agent;
    auto r = e2e::runTool(agent, {"run", "--", "printf", "%s|%s", "\xFF", "--\xC3"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "\xFF|--\xC3");
}

}  // namespace
