// `morvessa-agent --detach`, as scripts use it: the command returns once the
// socket listens, with the agent's pid and its standard streams let go, or
// with the agent's status and reason when it cannot start.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>

#include "AgentFixture.hpp"
#include "RunningProcesses.hpp"
#include "Subprocess.hpp"
#include "TemporaryDirectory.hpp"
#include "Waiting.hpp"

namespace {

namespace fs = std::filesystem;

class AgentDetach : public ::testing::Test {
protected:
    testsupport::ProcessResult startAgent(const std::string& vault, const std::string& runtimeDir) {
        testsupport::ProcessOptions options;
        options.environment["XDG_RUNTIME_DIR"] = runtimeDir;
        options.timeLimit = std::chrono::minutes(2);  // a detached agent that kept the streams open
        return testsupport::runProcess(MORVESSA_AGENT_BIN, {"--vault", vault, "--detach"}, options);
    }

    testsupport::TemporaryDirectory temporary_{"morvessa-detach"};
    const fs::path dir_ = temporary_.path();
};

TEST_F(AgentDetach, ReturnsOnceTheSocketListensWithTheAgentsPid) {
    const fs::path socket = dir_ / e2e::AgentFixture::serviceName;
    const auto started = startAgent(std::string(MORVESSA_SOURCE_DIR) + "/Agent/sample-vault.json", dir_.string());
    ASSERT_FALSE(started.timedOut) << "the agent kept the caller's standard streams";
    ASSERT_EQ(started.status, 0) << started.err;
    EXPECT_EQ(started.err, "");
    ASSERT_FALSE(started.out.empty());
    ASSERT_EQ(started.out.back(), '\n');
    const pid_t agent = std::stoi(started.out);
    EXPECT_EQ(started.out, std::to_string(agent) + "\n");
    struct StopAtEnd {
        pid_t pid;
        ~StopAtEnd() { testsupport::endProcesses({pid}, SIGTERM); }
    } stopAtEnd{agent};

    // Without waiting: the socket is in place when the command returns.
    EXPECT_TRUE(fs::is_socket(socket));
    testsupport::ProcessOptions tool;
    tool.environment["XDG_RUNTIME_DIR"] = dir_.string();
    const auto listed = testsupport::runProcess(MORVESSA_BIN, {"get", "username", "GitHub"}, tool);
    EXPECT_EQ(listed.status, 0) << listed.err;
    EXPECT_EQ(listed.out, "ada-l");

    // The printed pid is the agent: stopping it removes the socket.
    ASSERT_EQ(::kill(agent, SIGTERM), 0);
    testsupport::waitUntil([&] { return !fs::exists(socket); });
    EXPECT_FALSE(fs::exists(socket));
}

TEST_F(AgentDetach, AnAgentThatCannotStartReturnsItsStatusAndReason) {
    struct Case {
        std::string what, vault, runtimeDir, reason;
    };
    const std::string sample = std::string(MORVESSA_SOURCE_DIR) + "/Agent/sample-vault.json";
    const Case cases[] = {
        {"no vault file", (dir_ / "missing.json").string(), dir_.string(), "morvessa-agent: cannot open"},
        {"no runtime directory", sample, (dir_ / "missing").string(),
         "morvessa-agent: can't listen at " + (dir_ / "missing" / e2e::AgentFixture::serviceName).string() + ": "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto started = startAgent(c.vault, c.runtimeDir);
        ASSERT_FALSE(started.timedOut);
        EXPECT_EQ(started.status, 1);
        EXPECT_EQ(started.out, "");
        EXPECT_TRUE(started.err.starts_with(c.reason)) << started.err;
    }
}

}  // namespace
