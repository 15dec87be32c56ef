// What the agent says when it can't listen at the service path: one line
// that names the path and, where the runtime folder is the trouble, what to
// set instead.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "AgentFixture.hpp"
#include "FileText.hpp"
#include "Subprocess.hpp"
#include "TemporaryDirectory.hpp"

namespace {

namespace fs = std::filesystem;

TEST(AgentListenFailure, NamesThePathAndWhatToChange) {
    const std::string sampleVault = std::string(MORVESSA_SOURCE_DIR) + "/Agent/sample-vault.json";
    const testsupport::TemporaryDirectory temporary("morvessa-listen");
    const fs::path missing = temporary.path() / "missing";
    const fs::path file = temporary.path() / "file";
    testsupport::writeFile(file, "");
    // A folder that exists, whose socket path is too long for a socket.
    fs::path deep = temporary.path();
    while (deep.string().size() < 100) deep /= "folder";
    fs::create_directories(deep);
    const auto socketIn = [](const fs::path& folder) { return (folder / e2e::AgentFixture::serviceName).string(); };

    struct Case {
        std::string what, runtimeDir, line;
    };
    const Case cases[] = {
        {"a folder that does not exist", missing.string(),
         "can't listen at " + socketIn(missing) + ": " + std::strerror(ENOENT) + " (" + missing.string() +
             " does not exist; set XDG_RUNTIME_DIR to a folder that exists)"},
        {"a file in place of the folder", file.string(),
         "can't listen at " + socketIn(file) + ": " + std::strerror(ENOTDIR) + " (" + file.string() +
             " is not a folder; set XDG_RUNTIME_DIR to a folder that exists)"},
        {"a path too long for a socket", deep.string(),
         "can't listen at " + socketIn(deep) + ": the path is too long for a socket"},
    };
    for (const Case& c : cases) {
        for (const bool detached : {false, true}) {
            SCOPED_TRACE(c.what + (detached ? ", detached" : ""));
            testsupport::ProcessOptions options;
            options.environment["XDG_RUNTIME_DIR"] = c.runtimeDir;
            std::vector<std::string> arguments = {"--vault", sampleVault};
            if (detached) arguments.push_back("--detach");
            const auto started = testsupport::runProcess(MORVESSA_AGENT_BIN, arguments, options);
            ASSERT_FALSE(started.timedOut);
            EXPECT_EQ(started.status, 1);
            EXPECT_EQ(started.out, "");
            EXPECT_EQ(started.err, "morvessa-agent: " + c.line + "\n");
        }
    }
    // The agent left nothing behind where it could not listen.
    EXPECT_FALSE(fs::exists(missing));
    EXPECT_TRUE(fs::is_empty(deep));
}

}  // namespace
