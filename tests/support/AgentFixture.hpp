// Runs the project's own agent (morvessa-agent) for one test: a fresh runtime
// directory, a vault file, the misbehaviours the test asks for, the
// environment in which the tool finds this agent, and the agent's log.
//
//   e2e::AgentFixture agent({.misbehaviours = {"status=late:6000"}});
//   run the tool with agent.environment() ...
//   EXPECT_EQ(agent.requests(), (std::vector<std::string>{"status"}));
#pragma once

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "FileText.hpp"
#include "Waiting.hpp"

extern char** environ;

namespace e2e {

struct AgentOptions {
    // The vault file's text (testsupport::Vault writes one); empty: the
    // sample vault that ships with the agent.
    std::string vault{};
    // Rules "CASE=MODE" (see Agent/README.md), e.g. "read=never", "*=close".
    std::vector<std::string> misbehaviours{};
    // Serve from a child switched to this user (needs root).
    std::optional<std::string> asUser{};
    // More of the agent's options, e.g. {"--ssh-auth-sock", "/tmp/agent.sock"}.
    std::vector<std::string> arguments{};
};

class AgentFixture {
public:
    static constexpr const char* serviceName = "group.quendal.talbrin.tolvermark.cli";

    explicit AgentFixture(AgentOptions options = {}) {
        char pattern[] = "/tmp/morvessa-e2e-XXXXXX";
        if (::mkdtemp(pattern) == nullptr) throw std::runtime_error("mkdtemp failed");
        dir_ = pattern;
        testsupport::writeFile(vaultPath(), options.vault.empty() ? sampleVault() : options.vault);
        start(options);
    }

    ~AgentFixture() {
        stop();
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }

    AgentFixture(const AgentFixture&) = delete;
    AgentFixture& operator=(const AgentFixture&) = delete;

    // The sample vault that ships with the agent.
    static std::string sampleVault() { return testsupport::readFile(std::string(MORVESSA_SOURCE_DIR) + "/Agent/sample-vault.json"); }

    const std::string& runtimeDir() const { return dir_; }
    std::string socketPath() const { return dir_ + "/" + serviceName; }
    std::string vaultPath() const { return dir_ + "/vault.json"; }
    std::string logPath() const { return dir_ + "/agent.log"; }
    pid_t pid() const { return pid_; }

    // This process's environment with XDG_RUNTIME_DIR pointing at the agent.
    std::vector<std::string> environment() const {
        std::vector<std::string> env;
        for (char** e = environ; *e != nullptr; ++e) {
            if (std::string_view(*e).rfind("XDG_RUNTIME_DIR=", 0) != 0) env.emplace_back(*e);
        }
        env.push_back("XDG_RUNTIME_DIR=" + dir_);
        return env;
    }

    // Points this process at the agent, for tests that call the client in-process.
    void useInThisProcess() const { ::setenv("XDG_RUNTIME_DIR", dir_.c_str(), 1); }

    // Every line of the agent's log so far, parsed. The agent may be writing
    // a line at this moment, and a reader can see part of a write: a last
    // line without its line feed is left for the next reading.
    std::vector<nlohmann::json> log() const {
        std::vector<nlohmann::json> events;
        std::string text = testsupport::readFile(logPath());
        text.erase(text.rfind('\n') == std::string::npos ? 0 : text.rfind('\n') + 1);
        std::istringstream lines(text);
        for (std::string line; std::getline(lines, line);) {
            if (!line.empty()) events.push_back(nlohmann::json::parse(line));
        }
        return events;
    }

    // Events of one kind: "connection", "request", "finished", "incomplete call"...
    std::vector<nlohmann::json> events(const std::string& kind) const {
        std::vector<nlohmann::json> found;
        for (auto& e : log()) {
            if (e.value("event", "") == kind) found.push_back(e);
        }
        return found;
    }

    std::size_t connectionCount() const { return events("connection").size(); }

    // The case names of the decoded requests, in the order they arrived.
    std::vector<std::string> requests() const {
        std::vector<std::string> names;
        for (auto& e : events("request")) names.push_back(e["request"].is_string() ? e["request"].get<std::string>() : "");
        return names;
    }

    // Waits until `done` holds for the log (true), or the time is up
    // (false). The time only catches a hang.
    bool waitForLog(const std::function<bool(const AgentFixture&)>& done,
                    std::chrono::milliseconds limit = std::chrono::minutes(5)) const {
        return testsupport::waitUntil([&] { return done(*this); }, limit);
    }

    // What the agent wrote on standard error (its reasons for failing to start).
    std::string agentErrors() const { return testsupport::readFile(dir_ + "/agent.stderr"); }

    // Ends the agent with `signal` and waits for its end. SIGKILL ends it as
    // a crash would, with its socket left behind.
    void stop(int signal = SIGTERM) {
        if (pid_ <= 0) return;
        ::kill(pid_, signal);
        int status = 0;
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
        pid_ = -1;
    }

private:
    std::string dir_;
    pid_t pid_ = -1;

    void start(const AgentOptions& options) {
        std::string binary = MORVESSA_AGENT_BIN;
        std::vector<std::string> args = {binary, "--vault", vaultPath(), "--log", logPath()};
        for (const auto& rule : options.misbehaviours) {
            args.push_back("--on");
            args.push_back(rule);
        }
        if (options.asUser) {
            args.push_back("--as-user");
            args.push_back(*options.asUser);
        }
        args.insert(args.end(), options.arguments.begin(), options.arguments.end());
        std::vector<std::string> env = environment();
        std::vector<char*> argv, envp;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        for (auto& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        std::string errorsPath = dir_ + "/agent.stderr";

        pid_ = ::fork();
        if (pid_ < 0) throw std::runtime_error("fork failed");
        if (pid_ == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGTERM);  // no agent outlives a crashed test
            int errors = ::open(errorsPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            int nothing = ::open("/dev/null", O_RDWR);
            if (errors >= 0) ::dup2(errors, STDERR_FILENO);
            if (nothing >= 0) {
                ::dup2(nothing, STDIN_FILENO);
                ::dup2(nothing, STDOUT_FILENO);
            }
            ::execve(argv[0], argv.data(), envp.data());
            ::_exit(127);
        }
        // The socket appears at its path only once the agent listens. A large
        // vault under the sanitizers on a busy machine takes a while to load;
        // the time only catches a hang.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(5);
        while (!std::filesystem::exists(socketPath())) {
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                throw std::runtime_error("morvessa-agent did not start: " + agentErrors());
            }
            if (std::chrono::steady_clock::now() > deadline) {
                stop();
                throw std::runtime_error("morvessa-agent did not listen within 5 minutes");
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
};

}  // namespace e2e
