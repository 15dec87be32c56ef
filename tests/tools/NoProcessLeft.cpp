// no-process-left COMMAND [ARGUMENT...]
//
// Runs COMMAND (a whole test run: ctest) as the adopter of every process that
// it starts and whose parent goes first, and reaps those that end. Once
// COMMAND has ended, each process it started that still runs is named on
// standard error, with the test folder it points into, and killed; the
// status is then 1. Otherwise the status is COMMAND's own.
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <iostream>

#include "RunningProcesses.hpp"

namespace {

int statusOf(int waitStatus) {
    if (WIFEXITED(waitStatus)) return WEXITSTATUS(waitStatus);
    if (WIFSIGNALED(waitStatus)) return 128 + WTERMSIG(waitStatus);
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << "usage: no-process-left COMMAND [ARGUMENT...]\n";
        return 2;
    }
    if (::prctl(PR_SET_CHILD_SUBREAPER, 1) != 0) {
        std::cerr << "no-process-left: can't adopt the processes that the command leaves\n";
        return 2;
    }
    // As for system(): Ctrl-C at the terminal is for the command, which ends
    // on it, and this process then still reports what it left.
    struct sigaction ignore {}, interrupt {}, quit {};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGINT, &ignore, &interrupt);
    ::sigaction(SIGQUIT, &ignore, &quit);

    const pid_t command = ::fork();
    if (command < 0) {
        std::cerr << "no-process-left: can't start " << argv[1] << "\n";
        return 2;
    }
    if (command == 0) {
        ::sigaction(SIGINT, &interrupt, nullptr);
        ::sigaction(SIGQUIT, &quit, nullptr);
        ::execvp(argv[1], argv + 1);
        std::cerr << "no-process-left: can't run " << argv[1] << "\n";
        ::_exit(127);
    }

    // Every child that ends is reaped, the command's own and the adopted.
    int status = 1;
    for (;;) {
        int waitStatus = 0;
        const pid_t ended = ::waitpid(-1, &waitStatus, 0);
        if (ended < 0 && errno == EINTR) continue;
        if (ended < 0) break;
        if (ended == command) {
            status = statusOf(waitStatus);
            break;
        }
    }

    bool left = false;
    testsupport::endAllFound(testsupport::runningDescendantsOfThisProcess, [&](pid_t pid) {
        std::cerr << "no-process-left: still running after the tests: " << testsupport::describe(pid) << "\n";
        left = true;
    });
    while (::waitpid(-1, nullptr, WNOHANG) > 0) {
    }
    return left ? 1 : status;
}
