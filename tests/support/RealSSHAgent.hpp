// A real ssh-agent in the foreground on a socket of our choosing, for one
// test, and keys made for it.
//
//   testsupport::RealSSHAgent sshAgent(dir + "/agent.sock");
//   std::string fingerprint = sshAgent.addNewKey(dir + "/key");  // as `ssh-add -l` lists it
#pragma once

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

#include "Subprocess.hpp"
#include "Waiting.hpp"

namespace testsupport {

class RealSSHAgent {
public:
    explicit RealSSHAgent(const std::string& socketPath) : path_(socketPath) {
        pid_ = ::fork();
        if (pid_ == 0) {
            ::freopen("/dev/null", "r", stdin);
            ::freopen("/dev/null", "w", stdout);
            ::execl("/usr/bin/ssh-agent", "ssh-agent", "-D", "-a", socketPath.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        waitUntil([&] { return std::filesystem::exists(path_); });
    }
    ~RealSSHAgent() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        int status = 0;
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
    }
    RealSSHAgent(const RealSSHAgent&) = delete;
    RealSSHAgent& operator=(const RealSSHAgent&) = delete;

    bool listening() const { return std::filesystem::exists(path_); }

    // Makes an ed25519 key pair at `keyPath` (no passphrase), adds it to this
    // agent, and returns its line as `ssh-add -l` prints it.
    std::string addNewKey(const std::string& keyPath) const {
        if (runProcess("/usr/bin/ssh-keygen", {"-q", "-t", "ed25519", "-N", "", "-C", "vault key", "-f", keyPath}).status != 0)
            throw std::runtime_error("ssh-keygen could not make " + keyPath);
        ProcessOptions direct;
        direct.environment["SSH_AUTH_SOCK"] = path_;
        if (runProcess("/usr/bin/ssh-add", {"-q", keyPath}, direct).status != 0)
            throw std::runtime_error("ssh-add could not add " + keyPath);
        const ProcessResult fingerprint = runProcess("/usr/bin/ssh-keygen", {"-l", "-f", keyPath + ".pub"});
        if (fingerprint.status != 0) throw std::runtime_error("ssh-keygen could not read " + keyPath + ".pub");
        return fingerprint.out;
    }

private:
    std::string path_;
    pid_t pid_ = -1;
};

}  // namespace testsupport
