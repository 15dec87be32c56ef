// Standard output that cannot take the output: a closed descriptor, or a pipe
// whose reader is gone. The process ends at once, never hangs, never crashes,
// and never reports success for output that went nowhere.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "ToolRun.hpp"
#include "Waiting.hpp"

namespace {

using Strings = std::vector<std::string>;

enum class Output { closed, full, brokenPipe, brokenPipeWithSIGPIPEIgnored };

struct Ending {
    bool exited = false;
    int status = -1;  // the exit status, or the signal's number when !exited
    bool hung = false;
    std::string err;
};

Ending runWithOutput(const e2e::AgentFixture& agent, const Strings& args, Output output) {
    std::vector<std::string> words = {MORVESSA_BIN};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    const std::string runtime = agent.runtimeDir();
    const std::string errPath = runtime + "/tool.stderr";

    int pipeEnds[2] = {-1, -1};
    if (output == Output::brokenPipe || output == Output::brokenPipeWithSIGPIPEIgnored) {
        if (::pipe(pipeEnds) != 0) throw std::runtime_error("pipe failed");
        ::close(pipeEnds[0]);  // nobody will ever read
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(err, STDERR_FILENO);
        ::signal(SIGPIPE, output == Output::brokenPipeWithSIGPIPEIgnored ? SIG_IGN : SIG_DFL);
        if (output == Output::closed) {
            ::close(STDOUT_FILENO);
        } else if (output == Output::full) {
            ::dup2(::open("/dev/full", O_WRONLY), STDOUT_FILENO);
        } else {
            ::dup2(pipeEnds[1], STDOUT_FILENO);
        }
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    if (pipeEnds[1] >= 0) ::close(pipeEnds[1]);

    Ending ending;
    int waitStatus = 0;
    if (!testsupport::waitUntil([&] { return ::waitpid(pid, &waitStatus, WNOHANG) == pid; })) {
        ending.hung = true;
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &waitStatus, 0);
    }
    ending.exited = WIFEXITED(waitStatus);
    ending.status = ending.exited ? WEXITSTATUS(waitStatus) : WTERMSIG(waitStatus);
    ending.err = testsupport::readFile(errPath);
    return ending;
}

const std::vector<Strings>& printingCommands() {
    static const std::vector<Strings> commands = {
        {"read", "morvessa://GitHub/password"},
        {"get", "password", "GitHub"},
        {"read", "morvessa://Values/blob"},  // far more than a pipe holds
        {"list"},
        {"list", "--json"},
        {"item", "GitHub", "--reveal"},
        {"item", "GitHub", "--json"},
        {"status"},
        {"ssh-agent"},
        {"ssh-agent", "--config"},
    };
    return commands;
}

std::string vaultWithLargeValue() {
    auto vault = nlohmann::json::parse(e2e::AgentFixture::sampleVault());
    auto values = nlohmann::json::parse(e2e::vaultWithValues({{"blob", std::string(4 * 1024 * 1024, 'x')}}));
    vault["items"].push_back(values["items"][0]);
    vault["sshAuthSock"] = "/tmp/agent.sock";
    return vault.dump();
}

// A closed descriptor, a full device and a gone reader under SIGPIPE ignored
// are write errors, reported with status 1; under the default SIGPIPE a gone
// reader ends the process quietly by that signal, as it ends any filter in a
// pipeline.
struct UnwritableOutput {
    const char* label;
    Output output;
    bool exited;
    int status;  // or the signal
    std::string err;
};

const std::vector<UnwritableOutput>& unwritableOutputs() {
    static const std::vector<UnwritableOutput> rows = {
        {"closed", Output::closed, true, 1, "Error: Can't write to standard output: Bad file descriptor\n"},
        {"full", Output::full, true, 1, "Error: Can't write to standard output: No space left on device\n"},
        {"broken pipe", Output::brokenPipe, false, SIGPIPE, ""},
        {"broken pipe, SIGPIPE ignored", Output::brokenPipeWithSIGPIPEIgnored, true, 1,
         "Error: Can't write to standard output: Broken pipe\n"},
    };
    return rows;
}

TEST(OutputFailure, EachPrintingCommandEndsAtOnceWithoutClaimingSuccess) {
    e2e::AgentFixture agent({.vault = vaultWithLargeValue()});
    for (const UnwritableOutput& row : unwritableOutputs()) {
        for (const Strings& args : printingCommands()) {
            auto ending = runWithOutput(agent, args, row.output);
            SCOPED_TRACE(std::string(row.label) + ": " + args[0] + " " + args.back());
            EXPECT_FALSE(ending.hung);
            EXPECT_EQ(ending.exited, row.exited) << "status or signal " << ending.status;
            EXPECT_EQ(ending.status, row.status);
            EXPECT_EQ(ending.err, row.err);
        }
    }
}

TEST(OutputFailure, NothingToPrintMeansNothingToFail) {
    e2e::AgentFixture agent;
    for (Output output : {Output::closed, Output::brokenPipe}) {
        auto ending = runWithOutput(agent, {"lock"}, output);
        EXPECT_TRUE(ending.exited);
        EXPECT_EQ(ending.status, 0);
        EXPECT_EQ(ending.err, "");
    }
}

// The parser's own answers (help, version, the tool-info dump, completion
// scripts and completion candidates) are output like any command's: when
// they go nowhere the tool says so and fails instead of claiming success.
TEST(OutputFailure, HelpVersionDumpAndCompletionOutputToo) {
    const std::vector<Strings> answers = {
        {},
        {"--help"},
        {"read", "-h"},
        {"--version"},
        {"help", "run"},
        {"--experimental-dump-help"},
        {"--generate-completion-script", "bash"},
        {"--generate-completion-script=zsh"},
        {"--generate-completion-script", "fish"},
        {"---completion", "item", "--", "positional@0", "2", "0", "morvessa", "item", ""},
    };
    e2e::AgentFixture agent;
    for (const UnwritableOutput& row : unwritableOutputs()) {
        for (const Strings& args : answers) {
            auto ending = runWithOutput(agent, args, row.output);
            std::string line;
            for (const auto& word : args) line += " " + word;
            SCOPED_TRACE(std::string(row.label) + ":" + line);
            EXPECT_FALSE(ending.hung);
            EXPECT_EQ(ending.exited, row.exited) << "status or signal " << ending.status;
            EXPECT_EQ(ending.status, row.status);
            EXPECT_EQ(ending.err, row.err);
        }
    }
}

}  // namespace
