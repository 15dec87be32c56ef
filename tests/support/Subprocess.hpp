// Runs a program for a test: argument list, extra environment, bytes on
// standard input; captures standard output, standard error and the exit
// status, with a time limit. Standard output and standard error can each be
// a pseudo-terminal of its own (for code that behaves differently on a
// terminal); their bytes are passed through unchanged (no "\r\n" translation).
// The child's peak memory is read back from the kernel when it ends.
#pragma once

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pty.h>
#include <pwd.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

extern char** environ;

namespace testsupport {

// Every member has an initializer of its own, so that a caller may name only
// the options it needs ({.input = "x"}): GCC warns of each member that a
// designated initializer leaves out and that has none, though such a member
// is initialized from {} all the same.
struct ProcessOptions {
    std::map<std::string, std::string> environment{};  // set or replaced
    std::vector<std::string> unset{};                  // removed from the environment
    bool cleanEnvironment = false;                     // start from an empty environment
    std::string input{};                               // written to standard input, then closed
    std::optional<std::string> inputFile{};            // or standard input read from this file
    // Only catches a hang: a busy machine with cold caches may take long
    // over what is quick elsewhere.
    std::chrono::milliseconds timeLimit = std::chrono::minutes(5);
    bool stdoutTerminal = false;                       // standard output on a pseudo-terminal
    bool stderrTerminal = false;                       // standard error on another one
    unsigned short terminalColumns = 80, terminalRows = 24;
    std::optional<std::string> workingDirectory{};
    std::optional<rlim_t> coreFileLimit{};             // RLIMIT_CORE of the child (both limits)
    std::map<decltype(RLIMIT_AS), rlim_t> limits{};    // other limits of the child (both), by resource
    std::optional<std::string> user{};                 // run the child as this user (needs root), before its limits
    std::function<void(pid_t)> started{};              // called with the child's id once it runs
};

struct ProcessResult {
    int status = -1;       // exit status, or 128 + signal number
    bool signaled = false;
    bool timedOut = false; // killed at the time limit
    bool coreDumped = false;
    long peakMemoryKiB = -1; // the child's largest resident set (ru_maxrss)
    std::string out, err;
};

inline ProcessResult runProcess(const std::string& program, const std::vector<std::string>& arguments,
                                const ProcessOptions& options = {}) {
    // Everything the child needs is built before fork.
    std::map<std::string, std::string> env;
    if (!options.cleanEnvironment)
        for (char** e = environ; e && *e; ++e) {
            std::string entry = *e;
            auto eq = entry.find('=');
            if (eq != std::string::npos) env[entry.substr(0, eq)] = entry.substr(eq + 1);
        }
    for (const auto& name : options.unset) env.erase(name);
    for (const auto& [name, value] : options.environment) env[name] = value;
    std::vector<std::string> envStrings;
    for (const auto& [name, value] : env) envStrings.push_back(name + "=" + value);
    std::vector<char*> envp;
    for (auto& s : envStrings) envp.push_back(s.data());
    envp.push_back(nullptr);
    std::vector<std::string> argStrings{program};
    argStrings.insert(argStrings.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (auto& s : argStrings) argv.push_back(s.data());
    argv.push_back(nullptr);

    std::optional<passwd> user;
    if (options.user) {
        const passwd* entry = getpwnam(options.user->c_str());
        if (entry == nullptr) return {};
        user = *entry;
    }

    // A child that closes its input early must not end this process.
    std::signal(SIGPIPE, SIG_IGN);

    ProcessResult result;
    // A pseudo-terminal (master, slave) that passes bytes through unchanged,
    // or a pipe (read end, write end).
    const auto openOutput = [&options](int ends[2], bool terminal) {
        if (!terminal) return pipe2(ends, O_CLOEXEC) == 0;
        struct winsize size {};
        size.ws_col = options.terminalColumns;
        size.ws_row = options.terminalRows;
        if (openpty(&ends[0], &ends[1], nullptr, nullptr, &size) != 0) return false;
        struct termios mode {};
        if (tcgetattr(ends[1], &mode) == 0) {
            mode.c_oflag &= ~static_cast<tcflag_t>(OPOST);
            tcsetattr(ends[1], TCSANOW, &mode);
        }
        fcntl(ends[0], F_SETFD, FD_CLOEXEC);
        fcntl(ends[1], F_SETFD, FD_CLOEXEC);
        return true;
    };
    int in[2], out[2], err[2];
    if (pipe2(in, O_CLOEXEC) != 0 || !openOutput(err, options.stderrTerminal) ||
        !openOutput(out, options.stdoutTerminal))
        return result;

    const pid_t pid = fork();
    if (pid == 0) {
        std::signal(SIGPIPE, SIG_DFL);
        if (options.stdoutTerminal || options.stderrTerminal) setsid();
        if (options.inputFile) {
            const int file = open(options.inputFile->c_str(), O_RDONLY);
            if (file < 0) _exit(126);
            dup2(file, 0);
            if (file != 0) close(file);
        } else {
            dup2(in[0], 0);
        }
        dup2(out[1], 1);
        dup2(err[1], 2);
        if (options.workingDirectory && chdir(options.workingDirectory->c_str()) != 0) _exit(126);
        if (options.coreFileLimit) {
            const rlimit limit{*options.coreFileLimit, *options.coreFileLimit};
            if (setrlimit(RLIMIT_CORE, &limit) != 0) _exit(126);
        }
        // The user first: a limit on the user's processes then counts the
        // processes of the user that the child has become.
        if (user && (setgroups(0, nullptr) != 0 || setgid(user->pw_gid) != 0 || setuid(user->pw_uid) != 0)) _exit(126);
        for (const auto& [resource, value] : options.limits) {
            const rlimit limit{value, value};
            if (setrlimit(resource, &limit) != 0) _exit(126);
        }
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    close(in[0]);
    close(out[1]);
    close(err[1]);
    if (pid < 0) {
        close(in[1]);
        close(out[0]);
        close(err[0]);
        return result;
    }

    if (options.started) options.started(pid);

    const int inFd = in[1];
    fcntl(inFd, F_SETFL, O_NONBLOCK);
    std::size_t written = 0;
    bool inputOpen = true;
    if (options.input.empty()) {
        close(inFd);
        inputOpen = false;
    }
    bool outOpen = true, errOpen = true;
    const auto deadline = std::chrono::steady_clock::now() + options.timeLimit;
    int waitStatus = 0;
    bool exited = false;
    struct rusage usage {};
    const auto reap = [&](int flags) { return wait4(pid, &waitStatus, flags, &usage) == pid; };

    auto drain = [](int fd, std::string& into) {
        char buffer[65536];
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n > 0) {
            into.append(buffer, static_cast<std::size_t>(n));
            return true;
        }
        return n < 0 && errno == EINTR;
    };

    while (outOpen || errOpen || !exited) {
        auto now = std::chrono::steady_clock::now();
        if (now >= deadline && !result.timedOut) {
            kill(pid, SIGKILL);
            result.timedOut = true;
        }
        if (!exited && reap(WNOHANG)) exited = true;
        // Nothing else holds a terminal once the child is gone: read what is
        // left without waiting for an end of file.
        const auto drainTerminal = [&](bool terminal, int fd, std::string& into, bool& open) {
            if (!exited || !terminal || !open) return;
            fcntl(fd, F_SETFL, O_NONBLOCK);
            while (drain(fd, into)) {
            }
            close(fd);
            open = false;
        };
        drainTerminal(options.stdoutTerminal, out[0], result.out, outOpen);
        drainTerminal(options.stderrTerminal, err[0], result.err, errOpen);
        std::vector<pollfd> fds;
        if (outOpen) fds.push_back({out[0], POLLIN, 0});
        if (errOpen) fds.push_back({err[0], POLLIN, 0});
        if (inputOpen) fds.push_back({inFd, POLLOUT, 0});
        if (fds.empty()) {
            if (!exited) {
                if (result.timedOut) {
                    reap(0);
                    exited = true;
                } else {
                    usleep(1000);
                }
            }
            continue;
        }
        int ready = poll(fds.data(), fds.size(), 20);
        if (ready < 0 && errno != EINTR) break;
        for (const pollfd& p : fds) {
            if (p.revents == 0) continue;
            if (p.fd == inFd) {
                ssize_t n = write(inFd, options.input.data() + written, options.input.size() - written);
                if (n > 0) written += static_cast<std::size_t>(n);
                if ((n < 0 && errno != EAGAIN && errno != EINTR) || written == options.input.size() ||
                    (p.revents & (POLLERR | POLLHUP))) {
                    close(inFd);
                    inputOpen = false;
                }
                continue;
            }
            std::string& into = p.fd == err[0] ? result.err : result.out;
            if (!drain(p.fd, into)) {
                close(p.fd);
                (p.fd == err[0] ? errOpen : outOpen) = false;
            }
        }
        if (result.timedOut && !exited) {
            // Pipes may be held open by a child of the child; stop reading
            // once the time limit has passed and the process is gone.
            reap(0);
            exited = true;
        }
        if (result.timedOut && exited) {
            if (outOpen) close(out[0]);
            if (errOpen) close(err[0]);
            if (inputOpen) close(inFd);
            outOpen = errOpen = inputOpen = false;
        }
    }
    if (inputOpen) close(inFd);
    if (WIFEXITED(waitStatus)) {
        result.status = WEXITSTATUS(waitStatus);
    } else if (WIFSIGNALED(waitStatus)) {
        result.signaled = true;
        result.status = 128 + WTERMSIG(waitStatus);
        result.coreDumped = WCOREDUMP(waitStatus);
    }
    if (exited) result.peakMemoryKiB = usage.ru_maxrss;
    return result;
}

}  // namespace testsupport
