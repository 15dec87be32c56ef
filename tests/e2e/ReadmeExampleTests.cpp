// The READMEs' examples of trying the tool on Linux (README.md's, and
// Agent/README.md's of starting the project's agent), run as scripts against
// this build, as a newcomer runs them right after building: every line must
// succeed, the tool must find the agent at once, and the agent must be gone
// afterwards. The lines are read from the READMEs when the test runs.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "AgentFixture.hpp"
#include "ReadmeText.hpp"
#include "RunningProcesses.hpp"
#include "Subprocess.hpp"
#include "TemporaryDirectory.hpp"
#include "Waiting.hpp"

namespace {

namespace fs = std::filesystem;

// The lines as a script against this build, without their build lines.
std::string againstThisBuild(const std::vector<std::string>& lines) {
    return readme::scriptAgainstBuild(lines, MORVESSA_BUILD_DIR);
}

// The sockets under `dir` at which an agent still listens, with the agent's
// process, as the kernel reports the peer of a connection.
std::vector<std::pair<fs::path, pid_t>> listeningAgents(const fs::path& dir) {
    std::vector<std::pair<fs::path, pid_t>> agents;
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
        if (entry.path().filename() != e2e::AgentFixture::serviceName) continue;
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, entry.path().c_str(), sizeof address.sun_path - 1);
        int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        ucred peer{};
        socklen_t size = sizeof peer;
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
            ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0)
            agents.emplace_back(entry.path(), peer.pid);
        ::close(fd);
    }
    return agents;
}

// Runs `script` from the top of the source tree, several times: a tool that
// asks before the agent listens fails only now and then.
void expectToRunAsAScript(const std::string& script) {
    const testsupport::TemporaryDirectory directory("morvessa-readme");
    const fs::path& temporary = directory.path();

    for (int attempt = 1; attempt <= 10; ++attempt) {
        SCOPED_TRACE("run " + std::to_string(attempt) + " of:\n" + script);
        testsupport::ProcessOptions options;
        options.workingDirectory = MORVESSA_SOURCE_DIR;
        options.environment["TMPDIR"] = temporary.string();  // where the example's mktemp makes its directory
        options.unset = {"XDG_RUNTIME_DIR"};  // as in a shell where no login session made one
        options.timeLimit = std::chrono::minutes(2);
        const auto result = testsupport::runProcess("/bin/bash", {"-e", "-c", script}, options);
        EXPECT_FALSE(result.timedOut) << "a process of the example kept its output open";
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(result.err, "");
        EXPECT_NE(result.out, "");

        // The example's kill ends the agent, which then removes its socket;
        // an agent that a failed run left behind is stopped here.
        std::vector<std::pair<fs::path, pid_t>> left;
        testsupport::waitUntil([&] {
            left = listeningAgents(temporary);
            return left.empty();
        });
        for (const auto& [socket, pid] : left) {
            ADD_FAILURE() << "an agent still listens at " << socket << " after the example";
            testsupport::endProcesses({pid}, SIGTERM);
        }
        // The kill does not wait: the agent may still be on its way out.
        EXPECT_TRUE(testsupport::waitForDescendantsToEnd()) << "a process of the example still runs";
        for (const auto& entry : fs::directory_iterator(temporary)) fs::remove_all(entry.path());
        if (::testing::Test::HasFailure()) break;
    }
}

TEST(ReadmeExample, RunsAsAScriptRightAfterTheBuild) { expectToRunAsAScript(againstThisBuild(readme::firstCodeBlock("On Linux"))); }

TEST(ReadmeExample, TheAgentsExampleRunsAsAScriptFromTheTopOfTheTree) {
    const std::string script = againstThisBuild(readme::firstCodeBlock("Starting and stopping", "Agent/README.md"));
    // The programs it runs are this build's, not ones found on the search path.
    ASSERT_NE(script.find(std::string(MORVESSA_BUILD_DIR) + "/Agent/morvessa-agent "), std::string::npos) << script;
    ASSERT_NE(script.find(std::string(MORVESSA_BUILD_DIR) + "/MorvessaCLI/morvessa "), std::string::npos) << script;
    expectToRunAsAScript(script);
}

}  // namespace
