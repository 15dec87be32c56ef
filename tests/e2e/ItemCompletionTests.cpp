// The completion call-back of the real binary ("---completion ...") against
// the project's own agent: item names for the shells, silence whatever the
// agent does, and the parse-error report for call-backs that cannot be read.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AgentFixture.hpp"
#include "NamedItemsVault.hpp"
#include "Subprocess.hpp"
#include "TemporaryDirectory.hpp"

namespace {

using testsupport::ProcessOptions;
using testsupport::ProcessResult;
using Words = std::vector<std::string>;

// The six names hold a duplicate, a space and a tab. The cases below expect duplicates kept in
// vault order, and the tab name dropped for bash and fish but printed raw for tcsh.
std::string vault() { return testsupport::namedItemsVault({"GitHub", "gitlab", "Bank", "My Site", "GitHub", "tab\there"}); }

// With no shell given, both shell variables are removed rather than inherited, so the run sees no
// shell at all; the "" case expects the same lines as bash.
ProcessResult callBack(const std::string& runtimeDir, const Words& words, const std::string& shell = "") {
    ProcessOptions options;
    // XDG_RUNTIME_DIR points the binary at the fixture's agent, and a fresh empty directory gives
    // the run with no agent.
    options.environment["XDG_RUNTIME_DIR"] = runtimeDir;
    if (!shell.empty()) {
        options.environment["COMPLETION_SHELL"] = shell;
        options.environment["COMPLETION_SHELL_VERSION"] = "1.0";
    } else {
        options.unset = {"COMPLETION_SHELL", "COMPLETION_SHELL_VERSION"};
    }
    Words arguments = {"---completion"};
    arguments.insert(arguments.end(), words.begin(), words.end());
    return testsupport::runProcess(MORVESSA_BIN, arguments, options);
}

// After the "--" come the argument being completed, two numbers, then the command line. The cases
// bear out the numbers as the index of the current word and the cursor offset in it: index 2 and
// offset 3 on "bankrupt" complete the prefix "ban" to Bank, and matching ignores case, as "Gi"
// also yields gitlab.
const Words getGi = {"get", "--", "positional@1", "3", "2", "morvessa", "get", "password", "Gi"};
const Words itemAll = {"item", "--", "positional@0", "2", "0", "morvessa", "item", ""};

TEST(ItemCompletion, OffersTheAgentsNamesForEachShell) {
    e2e::AgentFixture agent({.vault = vault()});
    struct Case { Words words; std::string shell; std::string out; };
    // zsh gets one more line holding a single space after the candidates, also when there are
    // none.
    const Case cases[] = {
        {getGi, "bash", "GitHub\ngitlab\nGitHub\n"},
        {getGi, "zsh", "GitHub\ngitlab\nGitHub\n \n"},
        {getGi, "fish", "GitHub\ngitlab\nGitHub\n"},
        {getGi, "", "GitHub\ngitlab\nGitHub\n"},
        {itemAll, "bash", "GitHub\ngitlab\nBank\nMy\\ Site\nGitHub\n"},
        // fish would put a tab (any control or format character) on the line raw.
        {itemAll, "fish", "GitHub\ngitlab\nBank\nMy Site\nGitHub\n"},
        {itemAll, "tcsh", "GitHub\ngitlab\nBank\nMy Site\nGitHub\ntab\there\n"},
        {{"item", "--", "positional@0", "2", "3", "morvessa", "item", "bankrupt"}, "bash", "Bank\n"},
        {{"item", "--", "positional@0", "2", "2", "morvessa", "item", "xy"}, "bash", ""},
    };
    for (const auto& c : cases) {
        ProcessResult r = callBack(agent.runtimeDir(), c.words, c.shell);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, c.out) << c.shell << " " << ::testing::PrintToString(c.words);
        EXPECT_EQ(r.err, "");
    }
    // One request per completion, without a status probe.
    EXPECT_EQ(agent.requests(), Words(std::size(cases), "completeItems"));
    // Each case is a separate run, so there is one connection apiece, and the call-back sends
    // nothing else over it.
    EXPECT_EQ(agent.connectionCount(), std::size(cases));
}

TEST(ItemCompletion, AnAgentThatFailsGivesNoCandidatesAndNoError) {
    const std::string refusal = R"(completeItems=reply:{"failure":{"_0":{"loggedOut":{}}}})";
    const std::string wrongKind = R"(completeItems=reply:{"status":{"_0":{}}})";
    // Each rule makes the fixture's agent misbehave on completeItems. The run must still end in
    // time with status 0 and nothing on standard error, and zsh still gets its space line.
    for (const std::string& misbehaviour :
         {std::string("completeItems=late:6000"), std::string("completeItems=never"), refusal, wrongKind,
          std::string("completeItems=garbage"), std::string("completeItems=close"),
          std::string("completeItems=truncated")}) {
        // A fresh agent per rule, so one rule's effect does not carry into the next.
        e2e::AgentFixture agent({.vault = vault(), .misbehaviours = {misbehaviour}});
        for (const std::string shell : {"bash", "zsh"}) {
            ProcessResult r = callBack(agent.runtimeDir(), getGi, shell);
            EXPECT_FALSE(r.timedOut) << misbehaviour;
            EXPECT_EQ(r.status, 0) << misbehaviour;
            EXPECT_EQ(r.out, shell == "zsh" ? " \n" : "") << misbehaviour;
            EXPECT_EQ(r.err, "") << misbehaviour;
        }
    }
    // The temporary directory lives until the end of this statement, so it exists, empty, while
    // the binary runs and finds no agent there.
    ProcessResult r = callBack(testsupport::TemporaryDirectory("morvessa-no-agent").string(), getGi, "fish");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");
}

TEST(ItemCompletion, AnUnreadableCallBackIsAParseErrorWithStatus64) {
    const std::string report =
        "Error: Internal error. Invalid state while parsing command-line arguments.\n"
        "Usage: morvessa <subcommand>\n"
        "  See 'morvessa --help' for more information.\n";
    // Call-backs cut short, non-numeric or negative numbers, an offset past the end of "g",
    // unexpected argument names, a misspelled subcommand, an extra word before "--" and a list
    // --kind call-back all give the same report.
    const Words cases[] = {
        {},
        {"item"},
        {"item", "--"},
        {"item", "--", "positional@0"},
        {"item", "--", "positional@0", "2"},
        {"item", "--", "positional@0", "two", "0", "morvessa", "item", "g"},
        {"item", "--", "positional@0", "2", "one", "morvessa", "item", "g"},
        {"item", "--", "positional@0", "2", "-1", "morvessa", "item", "g"},
        {"item", "--", "positional@0", "2", "2", "morvessa", "item", "g"},
        {"item", "--", "positional@0", "0", "1"},
        {"item", "--", "positional@7", "2", "0", "morvessa", "item", ""},
        {"item", "--", "--nothing", "2", "0", "morvessa", "item", ""},
        {"item", "--", "--json", "2", "0", "morvessa", "item", ""},
        {"itme", "--", "positional@0", "2", "0", "morvessa", "item", ""},
        {"get", "item", "--", "positional@0", "2", "0", "morvessa", "item", ""},
        {"list", "--", "--kind", "3", "0", "morvessa", "list", "--kind", ""},
    };
    e2e::AgentFixture agent({.vault = vault()});
    for (const Words& words : cases) {
        ProcessResult r = callBack(agent.runtimeDir(), words, "bash");
        EXPECT_EQ(r.status, 64) << ::testing::PrintToString(words);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, report) << ::testing::PrintToString(words);
    }
    // A call-back that cannot be read is refused before the agent is asked, in every case.
    EXPECT_TRUE(agent.requests().empty());
}

}  // namespace
