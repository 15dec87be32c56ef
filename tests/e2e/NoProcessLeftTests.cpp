// A test run leaves no process running. The two checks of that: the one
// after each test in every test program, and no-process-left around a whole
// run; each is shown a process left on purpose, and must fail, name the
// process and the folder it works in, and end it. And a terminal that a
// test closes ends all that runs in it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "FileText.hpp"
#include "MountNamespace.hpp"
#include "RunningProcesses.hpp"
#include "Subprocess.hpp"
#include "TemporaryDirectory.hpp"
#include "TmuxShell.hpp"

namespace {

using ::testing::HasSubstr;
using testsupport::ProcessResult;

// The processes that still run in `folder`.
std::vector<std::string> runningIn(const std::string& folder) {
    std::vector<std::string> found;
    for (const testsupport::ProcessEntry& process : testsupport::allProcesses()) {
        const std::string described = testsupport::describe(process.pid);
        if (!process.ended() && described.find("(in " + folder + ")") != std::string::npos) found.push_back(described);
    }
    return found;
}

TEST(NoProcessLeft, ATestThatLeavesAProcessFailsNamingItAndTheProcessIsEnded) {
    const testsupport::TemporaryDirectory folder("morvessa-left");
    testsupport::ProcessOptions options;
    options.environment["LEAVE_IN"] = folder.string();
    const ProcessResult run = testsupport::runProcess(TEST_THAT_LEAVES_A_PROCESS_BIN, {}, options);
    EXPECT_NE(run.status, 0) << run.out;
    EXPECT_THAT(run.out, HasSubstr("ATestThatLeavesAProcess.StartsSleepAndGoes left a process running: pid "));
    EXPECT_THAT(run.out, HasSubstr(": sleep 600 (in " + folder.string() + ")\n"));
    EXPECT_EQ(runningIn(folder.string()), std::vector<std::string>{});
}

TEST(NoProcessLeft, ARunThatLeavesAProcessFailsNamingItAndTheProcessIsEnded) {
    const testsupport::TemporaryDirectory folder("morvessa-left");
    // The shell goes first, once `sleep` runs: the process it leaves has lost
    // its parent, as a daemon or the program of a killed terminal has.
    const ProcessResult run = testsupport::runProcess(
        NO_PROCESS_LEFT_BIN, {"/bin/sh", "-c",
                              "cd \"$1\" || exit 9; sleep 600 & until grep -q '^sleep' /proc/$!/cmdline; do :; done; exit 0",
                              "sh", folder.string()});
    EXPECT_EQ(run.status, 1);
    EXPECT_THAT(run.err, ::testing::MatchesRegex("no-process-left: still running after the tests: pid [0-9]+: sleep 600 \\(in " +
                                                 folder.string() + "\\)\n"));
    EXPECT_EQ(runningIn(folder.string()), std::vector<std::string>{});
}

TEST(NoProcessLeft, ARunThatLeavesNothingEndsWithItsOwnStatus) {
    struct Case {
        std::string script;
        int status;
    };
    // A process whose parent went first is reaped once it ends, not left: the
    // script waits until it is gone altogether, which it is only once reaped.
    const std::string orphanReaped = "pid=$(sh -c 'true & echo $!'); while kill -0 \"$pid\" 2>/dev/null; do :; done; exit 0";
    for (const Case& c : {Case{"exit 0", 0}, Case{"exit 3", 3}, Case{orphanReaped, 0}, Case{"kill -TERM $$", 128 + 15}}) {
        SCOPED_TRACE(c.script);
        const ProcessResult run = testsupport::runProcess(NO_PROCESS_LEFT_BIN, {"/bin/sh", "-c", c.script});
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(run.err, "");
    }
}

// A shell that ignores the hang-up signal, as one that hangs on it, and the
// jobs it started, which inherit that: tmux's kill-server alone leaves them.
TEST(ClosingATerminal, EndsItsProgramAndItsJobsAlsoWhenTheyIgnoreTheHangUp) {
    const testsupport::TemporaryDirectory folder("morvessa-terminal");
    {
        const testsupport::TmuxShell terminal(folder.path(), folder.path(),
                                              {"/bin/sh", "-c", "trap '' HUP; sleep 600 & sleep 601 & echo started; wait"},
                                              {{"PATH", "/usr/bin:/bin"}});
        ASSERT_TRUE(terminal.started());
        ASSERT_TRUE(terminal.waitForScreen([](const std::string& s) { return s.find("started") != s.npos; }));
        // The shell, its two jobs, and tmux's server.
        EXPECT_EQ(runningIn(folder.string()).size(), 4u) << ::testing::PrintToString(runningIn(folder.string()));
    }
    EXPECT_EQ(runningIn(folder.string()), std::vector<std::string>{});
}

// As a window closes, tmux's server runs a helper that takes the terminal
// out of the login records, and waits for it. Killed in that wait, the
// server leaves the helper running; killing the helper too would leave the
// record behind, a login that `who` still shows. Here the helper takes a
// second, as it may on a loaded machine, and notes that it finished: a
// script is mounted over it, in a mount table that only this test's
// processes see.
TEST(ClosingATerminal, WaitsForTheHelperThatTheServerRunsAsTheWindowCloses) {
    const std::filesystem::path helper = "/usr/lib/x86_64-linux-gnu/utempter/utempter";
    if (!std::filesystem::exists(helper)) GTEST_SKIP() << "tmux runs no login-record helper here";
    if (!testsupport::mountNamespacesAvailable()) GTEST_SKIP() << "mounting over the helper needs root and a mount namespace";
    const testsupport::TemporaryDirectory folder("morvessa-terminal");
    const std::filesystem::path slowHelper = folder.path() / "slow-helper";
    const std::filesystem::path finished = folder.path() / "finished";
    testsupport::writeFile(slowHelper, "#!/bin/sh\nif [ \"$1\" = del ]; then sleep 1; echo del >> '" + finished.string() +
                                           "'; fi\nexit 0\n");
    std::filesystem::permissions(slowHelper, std::filesystem::perms::owner_all);
    const testsupport::MountedOverHere slow(slowHelper.string(), helper.string());
    ASSERT_EQ(slow.error(), "");
    {
        const testsupport::TmuxShell terminal(folder.path(), folder.path(), {"/bin/sh", "-c", "echo started; exec sleep 600"},
                                              {{"PATH", "/usr/bin:/bin"}});
        ASSERT_TRUE(terminal.started());
        ASSERT_TRUE(terminal.waitForScreen([](const std::string& s) { return s.find("started") != s.npos; }));
    }
    EXPECT_EQ(runningIn(folder.string()), std::vector<std::string>{});
    EXPECT_EQ(testsupport::readFile(finished), "del\n") << "the login record was not taken out";
}

}  // namespace
