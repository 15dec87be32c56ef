// Command-line words that are not UTF-8: every word that the tool takes as
// text is read with U+FFFD in place of each bad sequence, on either side of
// "--"; only the program that `run` starts with its arguments, and file
// names, keep their bytes.
#include <gtest/gtest.h>

#include <fstream>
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

// "--" only changes how a word is classified, not how it is read: the same
// word before and after it gives the same request and the same answer.
TEST(ArgumentText, WordsAfterTheTerminatorAreRepairedTheSameWay) {
    struct Case {
        std::vector<std::string> before, after;  // the same command line, without and with "--"
        int status;
        std::string err;
    } const cases[] = {
        {{"item", "\xFF"}, {"item", "--", "\xFF"}, 3, "morvessa: No item named \"\xEF\xBF\xBD\".\n"},
        {{"get", "password", "\xFF"}, {"get", "password", "--", "\xFF"}, 3,
         "morvessa: No item named \"\xEF\xBF\xBD\".\n"},
        {{"read", "morvessa://Git\xFFHub/password"}, {"read", "--", "morvessa://Git\xFFHub/password"}, 3,
         "morvessa: No item named \"Git\xEF\xBF\xBDHub\".\n"},
        {{"list", "\xFF"}, {"list", "--", "\xFF"}, 64,
         "Error: Unexpected argument '\xEF\xBF\xBD'\nUsage: morvessa list [--search <search>] [--kind <kind>] "
         "[--json]\n  See 'morvessa list --help' for more information.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.after.front());
        std::vector<nlohmann::json> requests;
        for (const auto* words : {&c.before, &c.after}) {
            e2e::AgentFixture agent;
            auto r = e2e::runTool(agent, *words);
            EXPECT_EQ(r.status, c.status);
            EXPECT_EQ(r.out, "");
            EXPECT_EQ(r.err, c.err);
            requests.push_back(nlohmann::json::array());
            for (const auto& event : agent.events("request")) requests.back().push_back(event["body"]);
        }
        EXPECT_EQ(requests[0], requests[1]);
    }
}

// An env file is opened by its name as given, whatever its bytes.
TEST(ArgumentText, EnvFileNamesKeepTheirBytes) {
    e2e::AgentFixture agent;
    const std::string path = agent.runtimeDir() + "/env\xFF";
    std::ofstream(path) << "FROM_FILE=yes\n";
    auto r = e2e::runTool(agent, {"run", "--env-file", path, "--", "printenv", "FROM_FILE"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "yes\n");
    auto attached = e2e::runTool(agent, {"run", "--env-file=" + path, "--", "printenv", "FROM_FILE"});
    EXPECT_EQ(attached.status, 0) << attached.err;
    EXPECT_EQ(attached.out, "yes\n");

    // A file that can't be read is named as text.
    auto missing = e2e::runTool(agent, {"run", "--env-file", path + "x", "--", "true"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err, "morvessa: Can't read " + agent.runtimeDir() +
                               "/env\xEF\xBF\xBDx: No such file or directory\n");
}

}  // namespace
