/*
 * Checks that `restoreInheritedSignalHandling` puts signal dispositions back to default and
 * unblocks signals in the calling thread. A forked child installs a plain handler, an ignore and
 * an `SA_SIGINFO` handler, and blocks `SIGUSR2`. It then calls the function and reports through
 * its exit status whether all four are back at rest, while the parent only waits and reads that
 * status.
 */
#include <gtest/gtest.h>

#include <csignal>

#include <pthread.h>
#include <sys/wait.h>
#include <unistd.h>

#include "MorvessaCLI/InheritedSignals.hpp"

namespace {

void onSignal(int) {}

// `SA_SIGINFO` must also be clear, so that a handler set through `sa_sigaction` is not mistaken
// for the default.
bool isDefault(int signal) {
    struct sigaction action {};
    ::sigaction(signal, nullptr, &action);
    return action.sa_handler == SIG_DFL && (action.sa_flags & SA_SIGINFO) == 0;
}

bool isBlocked(int signal) {
    sigset_t mask;
    ::pthread_sigmask(SIG_SETMASK, nullptr, &mask);
    return sigismember(&mask, signal) == 1;
}

// In a child, so that this process keeps its own signal handling.
TEST(InheritedSignals, HandledIgnoredAndBlockedSignalsGoBack) {
    // Verifies the starting state first, so a pass cannot come from signals that were already at
    // rest.
    ASSERT_TRUE(isDefault(SIGUSR1) && isDefault(SIGURG) && !isBlocked(SIGUSR2)) << "the test needs these at rest";
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::signal(SIGUSR1, onSignal);
        std::signal(SIGURG, SIG_IGN);
        struct sigaction withInfo {};
        withInfo.sa_flags = SA_SIGINFO;
        withInfo.sa_sigaction = [](int, siginfo_t*, void*) {};
        ::sigaction(SIGWINCH, &withInfo, nullptr);
        sigset_t block;
        sigemptyset(&block);
        sigaddset(&block, SIGUSR2);
        ::pthread_sigmask(SIG_BLOCK, &block, nullptr);

        morvessa::restoreInheritedSignalHandling();
        // `_exit` ends the child without running exit handlers or flushing stdio buffers it shares
        // with the parent.
        bool restored = isDefault(SIGUSR1) && isDefault(SIGURG) && isDefault(SIGWINCH) && !isBlocked(SIGUSR2);
        ::_exit(restored ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // Exit code 0 is the only pass; a crash or signal death fails `WIFEXITED`.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

}  // namespace
