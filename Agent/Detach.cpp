#include "Detach.hpp"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace agent {

namespace {

void onDevNull(int fd) {
    int nothing = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    if (nothing >= 0) {
        ::dup2(nothing, fd);
        ::close(nothing);
    }
}

[[noreturn]] void failToStart(const char* what) {
    std::fprintf(stderr, "morvessa-agent: %s: %s\n", what, std::strerror(errno));
    std::exit(1);
}

// The starter's side: one byte means the agent listens; the end of the pipe
// without it means the agent ended first.
[[noreturn]] void awaitReadiness(pid_t agent, int fd) {
    char byte = 0;
    ssize_t n;
    while ((n = ::read(fd, &byte, 1)) < 0 && errno == EINTR) {
    }
    // Ends with _exit: what this process holds belongs to the agent now,
    // and nothing of it is to be cleaned up or reported twice.
    if (n == 1) {
        std::printf("%d\n", static_cast<int>(agent));
        ::_exit(std::fflush(stdout) == 0 ? 0 : 1);
    }
    int status = 0;
    while (::waitpid(agent, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFSIGNALED(status)) ::_exit(128 + WTERMSIG(status));
    ::_exit(WIFEXITED(status) && WEXITSTATUS(status) != 0 ? WEXITSTATUS(status) : 1);
}

}  // namespace

void ReadySignal::send() {
    if (fd_ < 0) return;
    char byte = 1;
    [[maybe_unused]] ssize_t n = ::write(fd_, &byte, 1);
    letGo();
}

void ReadySignal::letGo() {
    if (fd_ < 0) return;
    ::close(fd_);
    fd_ = -1;
    onDevNull(STDERR_FILENO);
}

ReadySignal detach() {
    int ready[2];
    if (::pipe2(ready, O_CLOEXEC) != 0) failToStart("pipe");
    std::fflush(nullptr);
    pid_t child = ::fork();
    if (child < 0) failToStart("fork");
    if (child > 0) {
        ::close(ready[1]);
        awaitReadiness(child, ready[0]);
    }
    ::close(ready[0]);
    // Out of the caller's session, so that the terminal's hang-up or an
    // interrupt meant for the script does not reach the agent.
    ::setsid();
    onDevNull(STDIN_FILENO);
    onDevNull(STDOUT_FILENO);
    return ReadySignal(ready[1]);
}

}  // namespace agent
