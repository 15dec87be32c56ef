// `morvessa ssh-agent` end to end: its output, its failures, and real shells
// and a real ssh-agent taking the setting it prints.
#include <gtest/gtest.h>

#include <cstdlib>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "AgentFixture.hpp"
#include "RealSSHAgent.hpp"
#include "Subprocess.hpp"
#include "TemporaryDirectory.hpp"
#include "VaultBuilder.hpp"
#include "Waiting.hpp"

namespace {

using testsupport::ProcessResult;

// std::nullopt builds a vault that names no ssh-agent socket.
std::string vaultWithSocket(const std::optional<std::string>& socketPath) {
    return testsupport::Vault{.sshAuthSock = socketPath}.text();
}

testsupport::ProcessOptions pointedAt(const e2e::AgentFixture& agent) {
    testsupport::ProcessOptions options;
    options.environment["XDG_RUNTIME_DIR"] = agent.runtimeDir();
    // Unsetting these keeps the test runner's own ssh-agent settings from reaching the tool or the
    // shells, so only the printed line can set SSH_AUTH_SOCK.
    options.unset = {"SSH_AUTH_SOCK", "SSH_AGENT_PID"};
    return options;
}

ProcessResult morvessa(const e2e::AgentFixture& agent, std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), "ssh-agent");
    return testsupport::runProcess(MORVESSA_BIN, arguments, pointedAt(agent));
}

TEST(SSHAgent, PrintsTheSocketForAShellOrForSSHConfig) {
    struct Case { std::string path, shell, config; };
    // The shell form single-quotes the path and writes an embedded apostrophe as '\''. The config
    // form wraps the path in double quotation marks instead.
    const Case cases[] = {
        {"/tmp/agent.sock", "export SSH_AUTH_SOCK='/tmp/agent.sock'\n", "Host *\n  IdentityAgent \"/tmp/agent.sock\"\n"},
        {"/tmp/it's/agent.sock", "export SSH_AUTH_SOCK='/tmp/it'\\''s/agent.sock'\n",
         "Host *\n  IdentityAgent \"/tmp/it's/agent.sock\"\n"},
    };
    for (const auto& c : cases) {
        e2e::AgentFixture agent({.vault = vaultWithSocket(c.path)});
        const ProcessResult shell = morvessa(agent, {});
        EXPECT_EQ(shell.status, 0) << c.path;
        EXPECT_EQ(shell.out, c.shell);
        EXPECT_EQ(shell.err, "");
        // Each run sends exactly one status request, which the request log below checks.
        const ProcessResult config = morvessa(agent, {"--config"});
        EXPECT_EQ(config.status, 0) << c.path;
        EXPECT_EQ(config.out, c.config);
        EXPECT_EQ(config.err, "");
        // One status request each, with no probe before it.
        EXPECT_EQ(agent.requests(), (std::vector<std::string>{"status", "status"}));
    }
}

TEST(SSHAgent, PrintsTheSocketGivenToTheAgentInPlaceOfTheVaults) {
    const std::optional<std::string> inVault[] = {"/tmp/vault's/agent.sock", std::nullopt};
    for (const auto& path : inVault) {
        SCOPED_TRACE(path.value_or("the vault names no socket"));
        // The socket given to the agent through --ssh-auth-sock wins whether the vault names a
        // path or none at all.
        e2e::AgentFixture agent({.vault = vaultWithSocket(path), .arguments = {"--ssh-auth-sock", "/tmp/given/agent.sock"}});
        const ProcessResult shell = morvessa(agent, {});
        EXPECT_EQ(shell.status, 0);
        EXPECT_EQ(shell.out, "export SSH_AUTH_SOCK='/tmp/given/agent.sock'\n");
        EXPECT_EQ(shell.err, "");
    }
}

TEST(SSHAgent, Failures) {
    struct Case {
        const char* name;
        std::optional<std::string> socketPath;
        std::vector<std::string> misbehaviours;
        std::vector<std::string> arguments;
        int status;
        std::string err;
    };
    // The exit statuses cover three kinds of failure: 1 for a missing socket or a reply that can't
    // be used, 5 for a refusal because no one is logged in, and 6 for a closed connection.
    const Case cases[] = {
        {"no socket path", std::nullopt, {}, {}, 1,
         "morvessa: Morvessa's ssh-agent isn't running. Turn command-line access off and on again.\n"},
        {"an answer of another kind", "/s", {"status=reply:{\"done\":{}}"}, {}, 1, "Error: invalidResponse\n"},
        {"a reply that does not decode", "/s", {"status=garbage"}, {"--config"}, 1, "Error: invalidResponse\n"},
        {"a refusal", "/s", {"status=reply:{\"failure\":{\"_0\":{\"loggedOut\":{}}}}"}, {}, 5,
         "morvessa: No one is logged in to Morvessa.\n"},
        {"connection closed", "/s", {"status=close"}, {}, 6,
         "morvessa: Morvessa's command-line access is off. Turn on Settings > Developer > Allow command-line "
         "access in Morvessa.\n"},
    };
    for (const auto& c : cases) {
        e2e::AgentFixture agent({.vault = vaultWithSocket(c.socketPath), .misbehaviours = c.misbehaviours});
        const ProcessResult result = morvessa(agent, c.arguments);
        EXPECT_EQ(result.status, c.status) << c.name;
        EXPECT_EQ(result.out, "") << c.name;
        EXPECT_EQ(result.err, c.err) << c.name;
    }
    e2e::AgentFixture agent({.vault = vaultWithSocket("/s")});
    // An extra argument is a usage error (64), and the unchanged connection count shows it is
    // caught before the agent is contacted.
    const ProcessResult extra = morvessa(agent, {"--config", "extra"});
    EXPECT_EQ(extra.status, 64);
    EXPECT_EQ(extra.out, "");
    EXPECT_EQ(agent.connectionCount(), 0u);
}

// What a shell's eval of the printed line leaves in SSH_AUTH_SOCK, ended by "|".
ProcessResult evalInShell(const e2e::AgentFixture& agent, const std::string& shell, const std::string& after) {
    // The tool's path is passed after the script as $0, so the eval runs it without depending on
    // PATH.
    return testsupport::runProcess(shell, {"-c", "eval \"$(\"$0\" ssh-agent)\"; " + after, MORVESSA_BIN},
                                   pointedAt(agent));
}

// Each shell takes the line as its users are told to, with the tool found on
// the search path, in a directory of its own where any command that the path
// smuggled in would leave a file.
struct ShellTakingTheLine {
    const char* label;
    std::string program;
    std::vector<std::string> arguments;  // before the script
    std::string script;
    // When false, paths holding a line feed are skipped for that shell.
    bool carriesLineFeeds = true;
};

const std::vector<ShellTakingTheLine>& shellsTakingTheLine() {
    // The trailing "|" makes an empty value, or one ending in blanks, still show exactly in the
    // output.
    static const std::string readBack = "; printf '%s|' \"$SSH_AUTH_SOCK\"";
    static const std::vector<ShellTakingTheLine> shells = {
        {"bash", "/usr/bin/bash", {}, "eval \"$(morvessa ssh-agent)\"" + readBack},
        {"dash", "/usr/bin/dash", {}, "eval \"$(morvessa ssh-agent)\"" + readBack},
        {"zsh", "/usr/bin/zsh", {"-f"}, "eval \"$(morvessa ssh-agent)\"" + readBack},
        // fish's `export` splits its word into lines: a line feed in the value
        // leaves the variable unset there, whatever the quoting.
        {"fish, eval", "/usr/bin/fish", {"--no-config"}, "eval \"$(morvessa ssh-agent)\"" + readBack, false},
        {"fish, source", "/usr/bin/fish", {"--no-config"}, "morvessa ssh-agent | source" + readBack, false},
    };
    return shells;
}

TEST(SSHAgent, EveryShellReadsBackTheExactPathAndRunsNothing) {
    // These paths mix quotation marks, backslashes, $, backticks, a line feed, a trailing
    // backslash and the empty string. Any command that ran out of them would leave a PWNED file
    // behind.
    const std::string paths[] = {
        "/tmp/it's a \"dir\"/$HOME `x` \\n\n'';/agent.sock",
        "/tmp/x\\'; touch PWNED; #",
        "/tmp/end\\",
        "\\",
        "/tmp/\\\\two\\''\\$(touch PWNED)`touch PWNED`\\/agent.sock",
        "/tmp/it's/agent.sock",
        "",
    };
    // The tool's directory goes first on PATH so the scripts can call plain `morvessa`.
    const std::string toolDirectory = std::filesystem::path(MORVESSA_BIN).parent_path().string();
    for (const std::string& path : paths) {
        e2e::AgentFixture agent({.vault = vaultWithSocket(path)});
        for (const ShellTakingTheLine& shell : shellsTakingTheLine()) {
            if (!shell.carriesLineFeeds && path.find('\n') != std::string::npos) continue;
            SCOPED_TRACE(std::string(shell.label) + ": " + path);
            // A fresh working directory per shell, removed afterwards, so the emptiness check
            // covers only that one run.
            const std::filesystem::path workingDirectory = agent.runtimeDir() + "/shell";
            std::filesystem::create_directory(workingDirectory);
            testsupport::ProcessOptions options = pointedAt(agent);
            options.environment["PATH"] = toolDirectory + ":" + std::getenv("PATH");
            options.workingDirectory = workingDirectory.string();
            std::vector<std::string> arguments = shell.arguments;
            arguments.insert(arguments.end(), {"-c", shell.script});
            const ProcessResult result = testsupport::runProcess(shell.program, arguments, options);
            EXPECT_EQ(result.status, 0) << result.err;
            EXPECT_EQ(result.err, "");
            EXPECT_EQ(result.out, path + "|");
            EXPECT_TRUE(std::filesystem::is_empty(workingDirectory));
            std::filesystem::remove_all(workingDirectory);
        }
    }
}

// What `ssh -G` makes of a config file holding `text`: its settings for a host.
ProcessResult sshSettings(const e2e::AgentFixture& agent, const std::string& text) {
    // ssh -G prints the settings it would use for the host, with keys in lower case, and doesn't
    // connect. The host matches the printed "Host *" block.
    const std::string configPath = agent.runtimeDir() + "/ssh_config";
    {
        std::ofstream file(configPath, std::ios::binary | std::ios::trunc);
        file << text;
    }
    return testsupport::runProcess("/usr/bin/ssh", {"-G", "-F", configPath, "forge.example"});
}

TEST(SSHAgent, SshReadsTheConfigBlock) {
    const std::string path = "/tmp/it's a dir/agent.sock";
    e2e::AgentFixture agent({.vault = vaultWithSocket(path)});
    const ProcessResult config = morvessa(agent, {"--config"});
    ASSERT_EQ(config.status, 0);
    const ProcessResult resolved = sshSettings(agent, config.out);
    EXPECT_EQ(resolved.status, 0) << resolved.err;
    // The path must appear on its own line exactly as stored, so any quoting left over or
    // expansion applied by ssh would fail this check.
    EXPECT_NE(resolved.out.find("\nidentityagent " + path + "\n"), std::string::npos) << resolved.out;
}

TEST(SSHAgent, SshReadsEachAwkwardPathBackFromTheConfigBlock) {
    const std::string paths[] = {
        "/tmp/a b\tc/agent.sock",
        "/tmp/100%/%d/%%u/agent.sock",  // "%" is written as ssh's "%%"
        "/tmp/~x/$HOME/$/a#b=c/agent.sock",
        "/tmp/back\\slash/\\ end/agent.sock",
        "/tmp/it's/caf\xC3\xA9\r/agent.sock",
    };
    for (const auto& path : paths) {
        e2e::AgentFixture agent({.vault = vaultWithSocket(path)});
        const ProcessResult config = morvessa(agent, {"--config"});
        ASSERT_EQ(config.status, 0) << path << config.err;
        const ProcessResult resolved = sshSettings(agent, config.out);
        EXPECT_EQ(resolved.status, 0) << path << resolved.err;
        EXPECT_NE(resolved.out.find("\nidentityagent " + path + "\n"), std::string::npos) << path << resolved.out;
    }
}

// A socket path that ~/.ssh/config can't carry as it is: a quotation mark or
// a line feed in it would end the IdentityAgent setting and start others.
// --config prints nothing and fails; the shell form still takes the path.
TEST(SSHAgent, ConfigRefusesAPathThatSshConfigCannotCarry) {
    using namespace std::string_literals;
    // The path closes the quotation mark, starts a new line holding a ProxyCommand setting, and
    // ends with '#'.
    const std::string injected = "/tmp/x\"\nProxyCommand touch /tmp/morvessa-PWN\n#";
    struct Case { std::string path; std::string why; std::string shell; };
    const Case cases[] = {
        {injected, "it holds a quotation mark",
         "export SSH_AUTH_SOCK='/tmp/x\"\nProxyCommand touch /tmp/morvessa-PWN\n#'\n"},
        {"/tmp/x\nProxyCommand touch /tmp/morvessa-PWN", "it holds a line feed",
         "export SSH_AUTH_SOCK='/tmp/x\nProxyCommand touch /tmp/morvessa-PWN'\n"},
        {"/tmp/x\0y"s, "it holds a NUL character", "export SSH_AUTH_SOCK='/tmp/x\0y'\n"s},
        {"/tmp/x\\", "ssh would read a backslash in it as an escape", "export SSH_AUTH_SOCK='/tmp/x'\\\\''\n"},
        {"/tmp/${NOPE}/agent.sock", "ssh would read \"${\" in it as the start of an environment variable",
         "export SSH_AUTH_SOCK='/tmp/${NOPE}/agent.sock'\n"},
        {"~/agent.sock", "ssh would read its leading \"~\" as a home directory",
         "export SSH_AUTH_SOCK='~/agent.sock'\n"},
        {"", "it is empty", "export SSH_AUTH_SOCK=''\n"},
    };
    for (const auto& c : cases) {
        e2e::AgentFixture agent({.vault = vaultWithSocket(c.path)});
        const ProcessResult config = morvessa(agent, {"--config"});
        // Every refused path gets status 1, nothing on stdout, and a reason naming what ssh would
        // misread.
        EXPECT_EQ(config.status, 1) << c.path;
        EXPECT_EQ(config.out, "") << c.path;
        EXPECT_EQ(config.err, "morvessa: The ssh-agent socket path can't be written in ~/.ssh/config: " + c.why + ".\n")
            << c.path;
        const ProcessResult shell = morvessa(agent, {});
        EXPECT_EQ(shell.status, 0) << c.path;
        EXPECT_EQ(shell.out, c.shell) << c.path;
        // What ssh takes from the output as the user pastes it: nothing of the path.
        const ProcessResult resolved = sshSettings(agent, config.out);
        EXPECT_EQ(resolved.status, 0) << c.path << resolved.err;
        EXPECT_EQ(resolved.out.find("\nproxycommand "), std::string::npos) << c.path << resolved.out;
        EXPECT_EQ(resolved.out.find("\nidentityagent "), std::string::npos) << c.path << resolved.out;
    }
}

TEST(SSHAgent, EvalLetsSshAddReachARealAgent) {
    const testsupport::TemporaryDirectory temporary("morvessa-ssh");
    const std::string dir = temporary.string();
    std::filesystem::create_directories(dir + "/it's a dir");
    // The apostrophe and the blank in the directory name make the eval's quoting matter for a live
    // socket.
    const std::string socketPath = dir + "/it's a dir/agent.sock";
    {
        testsupport::RealSSHAgent sshAgent(socketPath);
        ASSERT_TRUE(sshAgent.listening());

        const std::string fingerprint = sshAgent.addNewKey(dir + "/key");

        e2e::AgentFixture agent({.vault = vaultWithSocket(socketPath)});
        const ProcessResult listed = evalInShell(agent, "/bin/sh", "ssh-add -l; printf '%s|' \"$SSH_AUTH_SOCK\"");
        EXPECT_EQ(listed.status, 0) << listed.err;
        // The output must be ssh-add's listing of the one added key, followed by the exact socket
        // path, which shows the evaluated line reached the real agent.
        EXPECT_EQ(listed.out, fingerprint + socketPath + "|");
    }
}

}  // namespace
