// The README's section on setting up git and ssh, run as it stands: its
// blocks are read from README.md when the test runs. A newcomer's run of the
// whole section right after the build, in bash, with real git, ssh-agent,
// ssh-add and ssh, in a home of its own; then the ssh lines in each shell
// they are given for.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "AgentFixture.hpp"
#include "FileText.hpp"
#include "MountNamespace.hpp"
#include "ReadmeText.hpp"
#include "RealSSHAgent.hpp"
#include "RunningProcesses.hpp"
#include "Subprocess.hpp"
#include "TemporaryDirectory.hpp"
#include "VaultBuilder.hpp"
#include "Waiting.hpp"

namespace {

namespace fs = std::filesystem;
using testsupport::ProcessOptions;
using testsupport::ProcessResult;
using ::testing::HasSubstr;

const std::string sectionName = "git and ssh";
using Block = std::vector<std::string>;

std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& line : lines) text += line + "\n";
    return text;
}

// The section's block whose text holds `mark`; exactly one must.
std::string blockWith(const std::string& mark) {
    std::vector<std::string> found;
    for (const Block& block : readme::codeBlocks(sectionName))
        if (joined(block).find(mark) != std::string::npos) found.push_back(joined(block));
    if (found.size() != 1)
        throw std::runtime_error("README.md's \"" + sectionName + "\" has " + std::to_string(found.size()) +
                                 " blocks with " + mark);
    return found.front();
}

// The clean-up the section's text gives after its start block.
std::string cleanUpLine() {
    std::string prose;
    for (const auto& line : readme::section(sectionName))
        if (!line.starts_with("    ")) prose += line + " ";
    std::smatch found;
    if (!std::regex_search(prose, found, std::regex(R"(afterwards `([^`]+)`)")))
        throw std::runtime_error("README.md's \"" + sectionName + "\" says nothing about stopping the agents");
    return found[1].str();
}

// A home of its own, with no configuration of git or ssh, and nothing of the
// session's ssh-agent.
ProcessOptions newcomersShell(const fs::path& home) {
    ProcessOptions options;
    options.environment = {{"HOME", home.string()}, {"GIT_CONFIG_NOSYSTEM", "1"}, {"GIT_TERMINAL_PROMPT", "0"}};
    options.unset = {"SSH_AUTH_SOCK", "SSH_AGENT_PID", "XDG_CONFIG_HOME", "GIT_CONFIG_GLOBAL", "GIT_CONFIG_PARAMETERS",
                     "GIT_ASKPASS", "SSH_ASKPASS"};
    return options;
}

// /etc/passwd with this user's home changed to `home`: ssh finds its
// configuration in the home that the password database names, not in $HOME.
std::string passwdWithHome(const fs::path& home) {
    std::istringstream lines(testsupport::readFile("/etc/passwd"));
    std::string changed;
    const std::string uid = std::to_string(::getuid());
    for (std::string line; std::getline(lines, line);) {
        std::vector<std::string> fields;
        std::istringstream parts(line);
        for (std::string field; std::getline(parts, field, ':');) fields.push_back(field);
        if (fields.size() == 7 && fields[2] == uid) {
            fields[5] = home.string();
            line = fields[0];
            for (std::size_t i = 1; i < fields.size(); ++i) line += ":" + fields[i];
        }
        changed += line + "\n";
    }
    return changed;
}

TEST(ReadmeGitAndSsh, TheWholeSectionRunsAsANewcomerRunsItAfterTheBuild) {
    if (!testsupport::mountNamespacesAvailable())
        GTEST_SKIP() << "ssh reads the home that /etc/passwd names: replacing it needs root and a mount namespace";
    const testsupport::TemporaryDirectory temporary("morvessa-readme-gitssh");
    const fs::path home = temporary.path() / "home";
    const fs::path scratch = temporary.path() / "tmp";
    fs::create_directories(home / ".ssh");
    fs::create_directories(scratch);

    // A key of the newcomer's, which the stand-in ssh-agent is given once it runs.
    const std::string key = (home / ".ssh" / "id_ed25519").string();
    ASSERT_EQ(testsupport::runProcess("/usr/bin/ssh-keygen", {"-q", "-t", "ed25519", "-N", "", "-f", key}).status, 0);
    const ProcessResult fingerprint = testsupport::runProcess("/usr/bin/ssh-keygen", {"-l", "-f", key + ".pub"});
    ASSERT_EQ(fingerprint.status, 0);

    const Block start = readme::codeBlocks(sectionName).at(0);
    ASSERT_THAT(joined(start), HasSubstr("--detach")) << "the section's first block starts the agents";
    const std::string script =
        // Whatever happens, no agent outlives the run.
        "trap 'if [ -n \"${SSH_AGENT_PID:-}\" ]; then kill \"$SSH_AGENT_PID\"; fi; "
        "if [ -n \"${agent:-}\" ]; then kill \"$agent\"; fi' EXIT\n" +
        readme::scriptAgainstBuild(start, MORVESSA_BUILD_DIR) + "ssh-add -q ~/.ssh/id_ed25519\n" +
        blockWith("git config") + blockWith("eval \"$(morvessa ssh-agent)\"") + blockWith("--config") +
        "echo \"ssh socket: $SSH_AUTH_SOCK\"\n" + cleanUpLine() + "\nagent=\n";

    ProcessOptions options = newcomersShell(home);
    options.workingDirectory = MORVESSA_SOURCE_DIR;
    options.environment["TMPDIR"] = scratch.string();  // where mktemp and ssh-agent make their folders
    const fs::path passwd = temporary.path() / "passwd";
    testsupport::writeFile(passwd, passwdWithHome(home));
    const ProcessResult run =
        testsupport::runWithMountedOver({{passwd.string(), "/etc/passwd"}}, {"/bin/bash", "-e", "-c", script}, options);
    SCOPED_TRACE("the script:\n" + script + "its output:\n" + run.out + "its errors:\n" + run.err);
    ASSERT_EQ(run.status, 0);

    // git got the sample vault's login for github.com through the helper that
    // the section configured.
    EXPECT_THAT(run.out, HasSubstr("protocol=https\nhost=github.com\nusername=ada-l\npassword=correct-horse-battery-staple\n"));
    EXPECT_THAT(testsupport::readFile(home / ".gitconfig"), HasSubstr("helper = !morvessa git-credential"));
    // ssh-add reached the stand-in through the socket that morvessa named.
    EXPECT_THAT(run.out, HasSubstr(fingerprint.out));
    std::smatch socket;
    ASSERT_TRUE(std::regex_search(run.out, socket, std::regex("ssh socket: (/[^\n]+)\n")));
    EXPECT_THAT(run.out, HasSubstr("\nidentityagent " + socket[1].str() + "\n"));
    EXPECT_THAT(run.out, HasSubstr("killed"));  // ssh-agent -k
    EXPECT_EQ(testsupport::readFile(home / ".ssh" / "config"), "Include morvessa.conf\n");

    // Both agents are gone: each removes its socket as it ends.
    EXPECT_TRUE(testsupport::waitUntil([&] {
        for (const auto& entry : fs::recursive_directory_iterator(scratch))
            if (entry.is_socket()) return false;
        return true;
    })) << "a socket is left under " << scratch;
    // The kills do not wait: an agent may still be on its way out.
    EXPECT_TRUE(testsupport::waitForDescendantsToEnd()) << "a process of the section still runs";
}

// The ssh lines for this shell, in each shell they are given for, against the
// project's agent that names a real ssh-agent's socket.
TEST(ReadmeGitAndSsh, TheSshLinesReachARealSshAgentInEachShell) {
    const testsupport::TemporaryDirectory temporary("morvessa-readme-ssh");
    const std::string socketPath = temporary.string() + "/ssh-agent.sock";
    const testsupport::RealSSHAgent sshAgent(socketPath);
    const std::string fingerprint = sshAgent.addNewKey(temporary.string() + "/key");
    const e2e::AgentFixture agent({.vault = testsupport::Vault{.sshAuthSock = socketPath}.text()});

    struct Case {
        std::string shell;
        std::vector<std::string> options;
        std::string block;
    };
    const std::string posix = blockWith("eval \"$(morvessa ssh-agent)\"");
    const Case cases[] = {
        {"/usr/bin/bash", {"--norc", "--noprofile"}, posix},
        {"/usr/bin/zsh", {"-f"}, posix},
        {"/usr/bin/fish", {"--no-config"}, blockWith("morvessa ssh-agent | source")},
    };
    for (const Case& c : cases) {
        ProcessOptions options = newcomersShell(temporary.path());
        options.environment["PATH"] = fs::path(MORVESSA_BIN).parent_path().string() + ":/usr/bin:/bin";
        options.environment["XDG_RUNTIME_DIR"] = agent.runtimeDir();
        std::vector<std::string> arguments = c.options;
        arguments.insert(arguments.end(), {"-c", c.block});
        const ProcessResult run = testsupport::runProcess(c.shell, arguments, options);
        EXPECT_EQ(run.status, 0) << c.shell << ": " << run.err;
        EXPECT_EQ(run.out, fingerprint) << c.shell;
    }
}

// The helper line is the one that `morvessa help git-credential` gives.
TEST(ReadmeGitAndSsh, TheGitLineIsTheOneTheHelpGives) {
    const std::string block = blockWith("git config");
    const std::string gitLine = block.substr(0, block.find('\n'));
    ASSERT_THAT(gitLine, HasSubstr("credential.helper"));
    const ProcessResult help = testsupport::runProcess(MORVESSA_BIN, {"help", "git-credential"});
    ASSERT_EQ(help.status, 0);
    EXPECT_THAT(help.out, HasSubstr("\n  " + gitLine + "\n"));
}

}  // namespace
