#include "MorvessaCLI/InheritedSignals.hpp"

#include <array>
#include <csignal>

#include <pthread.h>

namespace morvessa {

namespace {

struct Inherited {
    std::array<bool, NSIG> ignored{};
    sigset_t mask{};
};

Inherited& inherited() {
    static Inherited state;
    return state;
}

// Runs before every ordinary static initializer and before main, so nothing
// of the tool has touched a signal yet. A process starts with no handlers of
// its own: a signal is either at its default or ignored.
__attribute__((constructor(101))) void recordInheritedSignals() {
    Inherited& state = inherited();
    for (int signal = 1; signal < NSIG; ++signal) {
        struct sigaction action {};
        if (::sigaction(signal, nullptr, &action) == 0) state.ignored[signal] = action.sa_handler == SIG_IGN;
    }
    ::pthread_sigmask(SIG_SETMASK, nullptr, &state.mask);
}

}  // namespace

void restoreInheritedSignalHandling() {
    const Inherited& state = inherited();
    for (int signal = 1; signal < NSIG; ++signal) {
        if (signal == SIGKILL || signal == SIGSTOP) continue;
        struct sigaction current {};
        if (::sigaction(signal, nullptr, &current) != 0) continue;
        auto wanted = state.ignored[signal] ? SIG_IGN : SIG_DFL;
        if ((current.sa_flags & SA_SIGINFO) == 0 && current.sa_handler == wanted) continue;
        struct sigaction action {};
        action.sa_handler = wanted;
        sigemptyset(&action.sa_mask);
        ::sigaction(signal, &action, nullptr);
    }
    ::pthread_sigmask(SIG_SETMASK, &state.mask, nullptr);
}

}  // namespace morvessa
