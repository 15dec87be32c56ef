// Whose socket is at the service path: a second agent in the same runtime
// folder is refused while the first answers there, a socket that a killed
// agent left behind is taken over, and an agent that ends removes the socket
// only while it is still its own. The real tool then shows which agent it
// reaches: the second agent serves a vault of its own.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "AgentFixture.hpp"
#include "FileText.hpp"
#include "RunningProcesses.hpp"
#include "Subprocess.hpp"
#include "TemporaryDirectory.hpp"
#include "ToolRun.hpp"
#include "VaultBuilder.hpp"
#include "Waiting.hpp"

namespace {

namespace fs = std::filesystem;
using testsupport::ProcessResult;

constexpr const char* secondAgentsItem = "Second agent's item";

// Another agent in `runtimeDir`, started as a script starts one, serving a
// vault whose only item is secondAgentsItem. One that started is stopped
// when the object goes, also when an assertion ends the test early.
class SecondAgent {
public:
    explicit SecondAgent(const std::string& runtimeDir, bool detached = true) {
        testsupport::writeFile(vault_.path() / "vault.json",
                               testsupport::Vault{.items = {{.id = testsupport::madeUpID(2), .name = secondAgentsItem}}}.text());
        std::vector<std::string> arguments = {"--vault", (vault_.path() / "vault.json").string()};
        if (detached) arguments.push_back("--detach");
        testsupport::ProcessOptions options;
        options.environment["XDG_RUNTIME_DIR"] = runtimeDir;
        // An agent in the foreground that was let in would serve until this limit.
        options.timeLimit = std::chrono::minutes(1);
        started_ = testsupport::runProcess(MORVESSA_AGENT_BIN, arguments, options);
        if (detached && started_.status == 0) pid_ = std::stoi(started_.out);
    }
    ~SecondAgent() { stop(); }
    SecondAgent(const SecondAgent&) = delete;
    SecondAgent& operator=(const SecondAgent&) = delete;

    const ProcessResult& started() const { return started_; }

    void stop() {
        if (pid_ > 0) testsupport::endProcesses({pid_}, SIGTERM);
        pid_ = -1;
    }

private:
    testsupport::TemporaryDirectory vault_{"morvessa-second-agent"};
    ProcessResult started_;
    pid_t pid_ = -1;
};

// Which file `path` names (a socket replaced at the same path is another).
std::optional<std::pair<dev_t, ino_t>> identityOf(const std::string& path) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0) return std::nullopt;
    return std::pair{status.st_dev, status.st_ino};
}

bool lists(const ProcessResult& listed, const std::string& name) { return listed.out.find(name) != std::string::npos; }

TEST(AgentSocketOwnership, ASecondAgentIsRefusedWhileTheFirstAnswers) {
    e2e::AgentFixture first;
    const auto socket = identityOf(first.socketPath());
    ASSERT_TRUE(socket);
    for (const bool detached : {false, true}) {
        SCOPED_TRACE(detached ? "detached" : "in the foreground");
        SecondAgent second(first.runtimeDir(), detached);
        ASSERT_FALSE(second.started().timedOut) << "the second agent was let in";
        EXPECT_NE(second.started().status, 0);
        EXPECT_EQ(second.started().out, "");
        EXPECT_EQ(second.started().err, "morvessa-agent: another agent answers at " + first.socketPath() + "\n");
        EXPECT_EQ(identityOf(first.socketPath()), socket) << "the socket at the path is another";

        const ProcessResult listed = e2e::runTool(first, {"list"});
        EXPECT_EQ(listed.status, 0) << listed.err;
        EXPECT_TRUE(lists(listed, "GitHub")) << listed.out;
        ASSERT_FALSE(first.requests().empty());
        EXPECT_EQ(first.requests().back(), "list");
    }
}

TEST(AgentSocketOwnership, ASocketThatNobodyAnswersOnIsTakenOver) {
    e2e::AgentFixture first;
    first.stop(SIGKILL);
    ASSERT_TRUE(fs::is_socket(first.socketPath())) << "a killed agent leaves its socket behind";
    EXPECT_EQ(e2e::runTool(first, {"list"}).status, 6);

    SecondAgent second(first.runtimeDir());
    ASSERT_EQ(second.started().status, 0) << second.started().err;
    EXPECT_EQ(second.started().err, "");
    const ProcessResult listed = e2e::runTool(first, {"list"});
    EXPECT_EQ(listed.status, 0) << listed.err;
    EXPECT_TRUE(lists(listed, secondAgentsItem)) << listed.out;
}

// The first agent's socket is removed and a second agent takes the path;
// then the first is told to stop with `signal`.
void expectTheFirstToLeaveTheSecondsSocket(int signal, const e2e::AgentOptions& firstOptions = {}) {
    e2e::AgentFixture first(firstOptions);
    fs::remove(first.socketPath());
    SecondAgent second(first.runtimeDir());
    ASSERT_EQ(second.started().status, 0) << second.started().err;
    const auto socket = identityOf(first.socketPath());

    first.stop(signal);
    EXPECT_EQ(identityOf(first.socketPath()), socket) << "the first agent took the second's socket away";
    const ProcessResult listed = e2e::runTool(first, {"list"});
    EXPECT_EQ(listed.status, 0) << listed.err;
    EXPECT_TRUE(lists(listed, secondAgentsItem)) << listed.out;

    // Its own socket an agent still removes.
    second.stop();
    EXPECT_TRUE(testsupport::waitUntil([&] { return !fs::exists(first.socketPath()); }));
}

TEST(AgentSocketOwnership, AnAgentThatEndsLeavesTheSocketThatReplacedItsOwn) {
    for (const int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(::strsignal(signal));
        expectTheFirstToLeaveTheSecondsSocket(signal);
    }
}

TEST(AgentSocketOwnership, AnAgentServingAsAnotherUserLeavesTheSocketThatReplacedItsOwn) {
    if (::geteuid() != 0) GTEST_SKIP() << "serving under another uid needs root to switch users";
    expectTheFirstToLeaveTheSecondsSocket(SIGTERM, {.asUser = "nobody"});
}

}  // namespace
