// The processes that a test started, read from /proc: which of them still
// run (a zombie has ended: it only waits to be reaped), how to name one so
// that a reader knows what it was and which test folder it belongs to, and
// how to end one and wait for its end.
//
//   for (pid_t pid : testsupport::runningDescendantsOfThisProcess()) std::cerr << testsupport::describe(pid);
//   testsupport::endAllFound([&] { return testsupport::processesInSession(panePid); });
#pragma once

#include <poll.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "FileText.hpp"
#include "Waiting.hpp"

namespace testsupport {

struct ProcessEntry {
    pid_t pid = 0;
    pid_t parent = 0;
    pid_t session = 0;
    char state = '?';

    // A zombie has ended and only waits to be reaped.
    bool ended() const { return state == 'Z' || state == 'X'; }
};

// The entry of `pid`, or one with pid 0 when it is gone.
inline ProcessEntry processEntry(pid_t pid) {
    const std::string stat = readFile("/proc/" + std::to_string(pid) + "/stat");
    // The command name between the parentheses may itself hold any byte.
    const size_t close = stat.rfind(')');
    ProcessEntry entry;
    if (close == std::string::npos || close + 2 >= stat.size()) return entry;
    char state = '?';
    int parent = 0, group = 0, session = 0;
    if (std::sscanf(stat.c_str() + close + 2, "%c %d %d %d", &state, &parent, &group, &session) != 4) return entry;
    entry = {pid, parent, session, state};
    return entry;
}

inline std::vector<ProcessEntry> allProcesses() {
    std::vector<ProcessEntry> all;
    std::error_code error;
    for (const auto& item : std::filesystem::directory_iterator("/proc", error)) {
        const std::string name = item.path().filename().string();
        if (name.empty() || !std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; }))
            continue;
        const ProcessEntry entry = processEntry(static_cast<pid_t>(std::stol(name)));
        if (entry.pid != 0) all.push_back(entry);
    }
    return all;
}

// The processes below this one in the tree of parents that have not ended,
// parents before their children.
inline std::vector<pid_t> runningDescendantsOfThisProcess() {
    const std::vector<ProcessEntry> all = allProcesses();
    std::vector<pid_t> parents = {::getpid()};
    std::vector<pid_t> found;
    for (size_t next = 0; next < parents.size(); ++next)
        for (const ProcessEntry& entry : all)
            if (entry.parent == parents[next]) {
                parents.push_back(entry.pid);
                if (!entry.ended()) found.push_back(entry.pid);
            }
    return found;
}

// The processes of the session that `leader` leads (a terminal's shell and
// every job it started), the leader included, that have not ended.
inline std::vector<pid_t> processesInSession(pid_t leader) {
    std::vector<pid_t> found;
    for (const ProcessEntry& entry : allProcesses())
        if (entry.session == leader && !entry.ended()) found.push_back(entry.pid);
    return found;
}

// The children of this process that have ended, reaped.
inline void reapEndedChildren() {
    for (const ProcessEntry& entry : allProcesses())
        if (entry.parent == ::getpid() && entry.ended()) ::waitpid(entry.pid, nullptr, WNOHANG);
}

namespace detail {

// Called through syscall(): glibc 2.36 declares the wrappers without C
// linkage for C++.
inline int pidfdOpen(pid_t pid) { return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)); }
inline int pidfdSendSignal(int handle, int signal) { return static_cast<int>(::syscall(SYS_pidfd_send_signal, handle, signal, nullptr, 0)); }

// NUL-separated strings, as /proc gives a command line or an environment.
inline std::vector<std::string> splitAtNul(const std::string& bytes) {
    std::vector<std::string> parts;
    for (size_t start = 0; start < bytes.size();) {
        size_t end = bytes.find('\0', start);
        if (end == std::string::npos) end = bytes.size();
        parts.push_back(bytes.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

// The test folder named in `text` (a folder directly in the temporary
// directory whose name starts with "morvessa-"), or "".
inline std::string testFolderIn(const std::string& text) {
    std::vector<std::string> roots = {"/tmp/"};
    std::error_code error;
    const std::string temporary = std::filesystem::temp_directory_path(error).string();
    if (!error && !temporary.empty()) roots.push_back(temporary.back() == '/' ? temporary : temporary + "/");
    for (const std::string& root : roots) {
        const size_t at = text.find(root + "morvessa-");
        if (at == std::string::npos) continue;
        const size_t end = text.find_first_of("/:= \n", at + root.size());
        return text.substr(at, end == std::string::npos ? std::string::npos : end - at);
    }
    return "";
}

}  // namespace detail

// "pid 123: /usr/bin/fish -i (in /tmp/morvessa-interactive-0dkspq)": the
// command line, and the test folder that its working directory, its
// arguments or its environment point into.
inline std::string describe(pid_t pid) {
    const std::string proc = "/proc/" + std::to_string(pid);
    const std::vector<std::string> words = detail::splitAtNul(readFile(proc + "/cmdline"));
    std::string commandLine;
    for (const std::string& word : words) commandLine += (commandLine.empty() ? "" : " ") + word;
    std::error_code error;
    const std::string workingDirectory = std::filesystem::read_symlink(proc + "/cwd", error).string();
    std::string folder = detail::testFolderIn(workingDirectory);
    for (const std::string& text : words)
        if (folder.empty()) folder = detail::testFolderIn(text);
    for (const std::string& text : detail::splitAtNul(readFile(proc + "/environ")))
        if (folder.empty()) folder = detail::testFolderIn(text);
    // A process on its way out, or under another user, may show no command
    // line; its name is still there.
    if (commandLine.empty()) {
        const std::string stat = readFile(proc + "/stat");
        const size_t open = stat.find('('), close = stat.rfind(')');
        if (open != std::string::npos && close != std::string::npos && close > open)
            commandLine = '[' + stat.substr(open + 1, close - open - 1) + "]";
    }
    std::string text = "pid " + std::to_string(pid) + ": " + (commandLine.empty() ? "(gone)" : commandLine);
    if (!folder.empty()) return text + " (in " + folder + ")";
    return text + (workingDirectory.empty() ? "" : " (working in " + workingDirectory + ")");
}

// Sends `signal` to each of `pids` and waits until every one has ended;
// those that are children of this process are reaped. A `signal` of 0
// sends none: it waits for processes that were told to end in another way.
// The time only catches a process that does not end (stopped in the
// kernel, or hung).
inline void endProcesses(const std::vector<pid_t>& pids, int signal = SIGKILL,
                         std::chrono::milliseconds limit = std::chrono::minutes(5)) {
    std::vector<int> handles;
    for (pid_t pid : pids) {
        // A handle names this process even if its number is reused.
        const int handle = detail::pidfdOpen(pid);
        if (handle < 0) continue;  // already gone
        detail::pidfdSendSignal(handle, signal);
        handles.push_back(handle);
    }
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (int handle : handles) {
        // The handle reads as ready once the process has ended.
        pollfd ready{handle, POLLIN, 0};
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) break;
            const int n = ::poll(&ready, 1, static_cast<int>(std::min<long long>(left.count(), 1000)));
            if (n > 0 || (n < 0 && errno != EINTR)) break;
        }
        // Reaps it when it is our child (ours, or an orphan we adopted);
        // another's gives ECHILD.
        siginfo_t info{};
        ::waitid(P_PIDFD, static_cast<id_t>(handle), &info, WEXITED | WNOHANG);
        ::close(handle);
    }
}

// Kills what `find` finds and looks again, until it finds nothing it has not
// killed already: a process that forks while it is being killed leaves a
// child that only the next look finds. `found` hears of each process once,
// before it is killed.
inline void endAllFound(const std::function<std::vector<pid_t>()>& find,
                        const std::function<void(pid_t)>& found = nullptr) {
    std::set<pid_t> killed;
    for (;;) {
        std::vector<pid_t> fresh;
        for (pid_t pid : find())
            if (killed.insert(pid).second) fresh.push_back(pid);
        if (fresh.empty()) return;
        if (found)
            for (pid_t pid : fresh) found(pid);
        endProcesses(fresh);
    }
}

// Waits until no process below this one runs (true) or the time is up
// (false): for what a script started in the background and then signalled
// without waiting for its end. The time only catches a hang.
inline bool waitForDescendantsToEnd(std::chrono::milliseconds limit = std::chrono::minutes(5)) {
    return waitUntil([] { return runningDescendantsOfThisProcess().empty(); }, limit);
}

}  // namespace testsupport
