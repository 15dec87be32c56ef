// Starting the agent in the background from a script: the command that
// starts it returns only once the socket listens, so that the script's next
// line finds the agent, and it says which process to stop afterwards.
#pragma once

namespace agent {

// The detached agent's word to the command that started it. Empty (sends
// nothing) when the agent runs in the foreground.
class ReadySignal {
public:
    ReadySignal() = default;
    explicit ReadySignal(int fd) : fd_(fd) {}
    ReadySignal(ReadySignal&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    ReadySignal(const ReadySignal&) = delete;
    ReadySignal& operator=(const ReadySignal&) = delete;

    // The socket listens: the starter may end. The agent then lets go of the
    // caller's standard error, so that nobody reading it waits for the agent.
    void send();

    // For a child of the agent that serves but never sends: lets go of the
    // caller's standard error and of its copy of the signal.
    void letGo();

private:
    int fd_ = -1;
};

// Forks the agent into a session of its own and returns in it, with its
// standard input and output on /dev/null. The calling process never returns:
// it waits for the agent's word, then ends with status 0 and the agent's pid
// on standard output, or, when the agent ends before it listens, with the
// agent's status (the agent has said why on standard error).
ReadySignal detach();

}  // namespace agent
