// Secrets and core dumps: a tool is no longer dumpable before it reads
// anything that may hold a secret (git's description, an env file, an answer
// of the agent), so a SIGQUIT while it holds one leaves no core (and no other
// process of the user may attach to it); the program that `run` starts is
// dumpable again, as exec makes it.
//
// Cores are written where the kernel's core_pattern says. A plain pattern
// puts them in the process's working directory, where the test looks; a pipe
// to a program leaves only the wait status's core flag to go by.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "AgentFixture.hpp"
#include "Subprocess.hpp"
#include "TemporaryDirectory.hpp"
#include "ToolRun.hpp"
#include "Waiting.hpp"

namespace {

const std::string firstSecret = "first-secret-7c1d9e0b4a";
const std::string secondSecret = "second-secret-52f3aa81c6";

using testsupport::ProcessOptions;
using testsupport::ProcessResult;


std::string trimmedLine(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    return text;
}

class CoreDump : public ::testing::Test {
protected:
    void SetUp() override {
        pattern_ = trimmedLine(testsupport::readFile("/proc/sys/kernel/core_pattern"));
        suidDumpable_ = trimmedLine(testsupport::readFile("/proc/sys/fs/suid_dumpable"));
    }

    // Core files in the working directory of the runs.
    std::vector<std::string> cores() const {
        std::vector<std::string> found;
        for (const auto& entry : std::filesystem::directory_iterator(dir_))
            if (entry.path().filename().string().starts_with("core")) found.push_back(entry.path().string());
        return found;
    }

    // A core lands in the working directory, named after the pattern.
    bool coresLandHere() const { return !pattern_.empty() && pattern_[0] != '|' && pattern_.find('/') == std::string::npos; }

    ProcessOptions options(const e2e::AgentFixture& agent) const {
        ProcessOptions o;
        o.environment["XDG_RUNTIME_DIR"] = agent.runtimeDir();
        o.workingDirectory = dir_;
        o.coreFileLimit = RLIM_INFINITY;
        // AddressSanitizer turns core files off in the processes it runs in;
        // the test wants the kernel's own decision.
        const char* sanitizer = std::getenv("ASAN_OPTIONS");
        o.environment["ASAN_OPTIONS"] =
            std::string(sanitizer && *sanitizer ? std::string(sanitizer) + ":" : "") + "disable_coredump=0";
        return o;
    }

    // Whether this machine writes a core where the test can see it: a
    // program started by `run` (dumpable again after exec) quits with a core.
    // Returns the reason when it can't tell, or an empty text.
    std::string whyCoresCannotBeSeen() {
        e2e::AgentFixture agent({.vault = e2e::vaultWithValues({{"first", firstSecret}})});
        ProcessOptions o = options(agent);
        o.environment["TOKEN"] = "morvessa://Values/first";
        ProcessResult r = testsupport::runProcess(MORVESSA_BIN, {"run", "--", "sh", "-c", "kill -QUIT $$"}, o);
        if (r.status != 128 + SIGQUIT) return "the program did not end by SIGQUIT: " + r.err;
        if (!r.coreDumped) return "this machine wrote no core for a dumpable program (core_pattern \"" + pattern_ + "\")";
        if (coresLandHere() && cores().empty()) return "the core went elsewhere (core_pattern \"" + pattern_ + "\")";
        for (const auto& core : cores()) std::filesystem::remove(core);
        // With fs.suid_dumpable 2 and a pipe or an absolute pattern, the
        // kernel dumps even an undumpable process, for root alone to read.
        if (suidDumpable_ != "0" && !coresLandHere()) return "fs.suid_dumpable is " + suidDumpable_;
        return "";
    }

    // Runs the tool with `words`, sends SIGQUIT once the agent has logged a
    // request that it leaves unanswered, and returns how the tool ended.
    ProcessResult quitWhileWaiting(const e2e::AgentFixture& agent, const std::vector<std::string>& words,
                                   ProcessOptions o) {
        std::atomic<pid_t> tool{0};
        o.started = [&](pid_t pid) { tool = pid; };
        ProcessResult r;
        std::thread running([&] { r = testsupport::runProcess(MORVESSA_BIN, words, o); });
        const bool waiting = agent.waitForLog(
            [](const e2e::AgentFixture& a) {
                for (const auto& e : a.events("request"))
                    if (e.value("misbehaviour", "") == "never") return true;
                return false;
            });
        if (waiting) ::kill(tool, SIGQUIT);
        running.join();
        EXPECT_TRUE(waiting) << words[0] << " never left a request waiting: " << r.err;
        return r;
    }

    // Runs the tool with `words`, sends SIGQUIT once it has taken every byte
    // written to the pipe `writer` (held open, so its reading goes on), and
    // returns how the tool ended.
    ProcessResult quitOnceRead(const std::vector<std::string>& words, int writer, ProcessOptions o) {
        std::atomic<pid_t> tool{0};
        o.started = [&](pid_t pid) { tool = pid; };
        std::atomic<bool> ended{false};
        ProcessResult r;
        std::thread running([&] {
            r = testsupport::runProcess(MORVESSA_BIN, words, o);
            ended = true;
        });
        int unread = -1;
        testsupport::waitUntil(
            [&] { return ended || ::ioctl(writer, FIONREAD, &unread) != 0 || (unread == 0 && tool != 0); });
        const bool taken = unread == 0 && tool != 0 && !ended;
        if (taken) ::kill(tool, SIGQUIT);
        running.join();
        EXPECT_TRUE(taken) << words[0] << " did not take its input and wait for more: " << r.err;
        return r;
    }

    std::string pattern_, suidDumpable_;
    testsupport::TemporaryDirectory temporary_{"morvessa-core"};
    const std::string dir_ = temporary_.string();
};


// The second read is left waiting; the first value is then in the tool.
TEST_F(CoreDump, SIGQUITWhileRunWaitsForItsSecondReadLeavesNoCoreHoldingTheFirst) {
    if (std::string why = whyCoresCannotBeSeen(); !why.empty()) GTEST_SKIP() << why;
    e2e::AgentFixture agent({.vault = e2e::vaultWithValues({{"first", firstSecret}, {"second", secondSecret}}),
                             .misbehaviours = {"read#2=never"}});
    ProcessOptions o = options(agent);
    o.environment["FIRST"] = "morvessa://Values/first";
    o.environment["SECOND"] = "morvessa://Values/second";
    ProcessResult r = quitWhileWaiting(agent, {"run", "--", "true"}, o);

    EXPECT_EQ(r.status, 128 + SIGQUIT) << r.err;
    EXPECT_FALSE(r.coreDumped);
    for (const auto& core : cores()) {
        const std::string bytes = testsupport::readFile(core);
        EXPECT_EQ(bytes.find(firstSecret), std::string::npos) << core << " holds the first secret";
        EXPECT_EQ(bytes.find(secondSecret), std::string::npos) << core << " holds the second secret";
    }
    EXPECT_TRUE(cores().empty());
}

// Every command that asks the agent anything: quit while it waits, no core.
TEST_F(CoreDump, NoCommandThatAsksTheAgentLeavesACore) {
    if (std::string why = whyCoresCannotBeSeen(); !why.empty()) GTEST_SKIP() << why;
    struct Case {
        std::vector<std::string> words;
        std::string input;
        std::vector<std::string> misbehaviours;  // the request left waiting
    };
    // The status probe, where there is one, is answered; the request waits.
    const std::vector<std::string> afterTheProbe = {"*=never", "status#1=late:0"};
    const std::vector<Case> cases = {
        {{"read", "morvessa://Values/first"}, "", afterTheProbe},
        {{"get", "first", "Values"}, "", afterTheProbe},
        {{"list"}, "", afterTheProbe},
        {{"item", "Values"}, "", afterTheProbe},
        {{"lock"}, "", afterTheProbe},
        {{"ssh-agent"}, "", {"status=never"}},
        {{"status"}, "", {"status=never"}},
        {{"run", "--", "true"}, "", afterTheProbe},
        {{"git-credential", "get"}, "protocol=https\nhost=example.com\n\n", afterTheProbe},
        {{"---completion", "item", "--", "positional@0", "2", "0", "morvessa", "item", ""}, "", {"*=never"}},
    };
    for (const Case& c : cases) {
        e2e::AgentFixture agent({.vault = e2e::vaultWithValues({{"first", firstSecret}}),
                                 .misbehaviours = c.misbehaviours});
        ProcessOptions o = options(agent);
        o.input = c.input;
        o.environment["TOKEN"] = "morvessa://Values/first";
        ProcessResult r = quitWhileWaiting(agent, c.words, o);
        EXPECT_EQ(r.status, 128 + SIGQUIT) << c.words[0] << ": " << r.err;
        EXPECT_FALSE(r.coreDumped) << c.words[0];
        EXPECT_TRUE(cores().empty()) << c.words[0];
        for (const auto& core : cores()) std::filesystem::remove(core);
    }
}

// Every command that reads a secret before it asks anything: quit once it
// has taken its input (git's description, an env file), which is still open,
// no core.
TEST_F(CoreDump, NoCommandLeavesACoreWhileItReadsItsInput) {
    if (std::string why = whyCoresCannotBeSeen(); !why.empty()) GTEST_SKIP() << why;
    const std::string password = "git-password-9e4b1c77d2";
    const std::string gitLines = "protocol=https\nhost=example.com\nusername=ada\npassword=" + password + "\n";
    const std::string input = dir_ + "/input";
    struct Case {
        std::vector<std::string> words;
        bool fromStandardInput;
        std::string text;
    };
    const std::vector<Case> cases = {
        {{"git-credential", "store"}, true, gitLines},
        {{"git-credential", "get"}, true, gitLines},
        {{"git-credential", "erase"}, true, gitLines},
        {{"run", "--env-file", input, "--", "true"}, false, "DB_PASSWORD=" + password + "\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.words[0] + " " + c.words[1]);
        e2e::AgentFixture agent({.vault = e2e::vaultWithValues({{"first", firstSecret}})});
        ProcessOptions o = options(agent);
        ASSERT_EQ(::mkfifo(input.c_str(), 0600), 0);
        // Held open for writing until the tool has quit: its input never ends.
        const int writer = ::open(input.c_str(), O_RDWR | O_CLOEXEC);
        ASSERT_GE(writer, 0);
        ASSERT_EQ(::write(writer, c.text.data(), c.text.size()), static_cast<ssize_t>(c.text.size()));
        if (c.fromStandardInput) o.inputFile = input;
        ProcessResult r = quitOnceRead(c.words, writer, o);
        ::close(writer);
        std::filesystem::remove(input);

        EXPECT_EQ(r.status, 128 + SIGQUIT) << r.err;
        EXPECT_FALSE(r.coreDumped);
        for (const auto& core : cores()) {
            EXPECT_EQ(testsupport::readFile(core).find(password), std::string::npos) << core << " holds the password";
            std::filesystem::remove(core);
        }
        EXPECT_EQ(agent.connectionCount(), 0u);
    }
}

// The program that `run` starts is dumpable again: exec gives it a fresh start.
TEST_F(CoreDump, TheProgramThatRunStartsIsDumpable) {
    e2e::AgentFixture agent({.vault = e2e::vaultWithValues({{"first", firstSecret}})});
    ProcessOptions o = options(agent);
    o.environment["TOKEN"] = "morvessa://Values/first";
    ProcessResult r = testsupport::runProcess(
        MORVESSA_BIN,
        {"run", "--", "python3", "-c", "import ctypes; print(ctypes.CDLL(None).prctl(3, 0, 0, 0, 0))"}, o);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "1\n");  // PR_GET_DUMPABLE
    EXPECT_EQ(agent.requests(), (std::vector<std::string>{"status", "read"}));
}

}  // namespace
