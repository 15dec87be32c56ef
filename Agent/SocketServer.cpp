#include "SocketServer.hpp"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <thread>

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include "ListenFailure.hpp"
#include "SocketPlacement.hpp"

namespace agent {

namespace {

// What the stop signal's handler needs: plain data only, all of it written
// while the stop signals are held back.
char socketPathForSignal[sizeof(sockaddr_un::sun_path)];
char boundPathForSignal[sizeof(sockaddr_un::sun_path)];
FileIdentity boundSocket;
volatile pid_t servingChild = 0;

// Our socket goes, under either name, but a socket that another agent has
// put at the path since stays.
void removeOurSocket() {
    removeIfStillOurs(socketPathForSignal, boundSocket);
    removeIfStillOurs(boundPathForSignal, boundSocket);
}

// The agent has ended only once the child that serves for it has: whoever
// waits for the agent's end may then take the runtime folder away.
void stop(int) {
    removeOurSocket();
    if (servingChild > 0 && ::kill(servingChild, SIGTERM) == 0) {
        while (::waitpid(servingChild, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
    ::_exit(0);
}

// Holds SIGTERM and SIGINT back while it lives: a stop between binding and
// recording what was bound would leave the bound name behind.
class StopSignalsHeld {
public:
    StopSignalsHeld() {
        sigset_t stopSignals;
        ::sigemptyset(&stopSignals);
        ::sigaddset(&stopSignals, SIGTERM);
        ::sigaddset(&stopSignals, SIGINT);
        ::pthread_sigmask(SIG_BLOCK, &stopSignals, &before_);
    }
    ~StopSignalsHeld() { ::pthread_sigmask(SIG_SETMASK, &before_, nullptr); }
    StopSignalsHeld(const StopSignalsHeld&) = delete;
    StopSignalsHeld& operator=(const StopSignalsHeld&) = delete;

private:
    sigset_t before_{};
};

std::string lastError(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

}  // namespace

SocketServer::SocketServer(std::string path) : path_(std::move(path)) {
    bindPath_ = path_ + "." + std::to_string(::getpid());
}

SocketServer::~SocketServer() {
    if (fd_ < 0) return;
    // The bound name is still there only when the agent could not start.
    removeIfStillOurs(bindPath_.c_str(), boundSocket);
    ::close(fd_);
}

std::optional<std::string> SocketServer::serve(AgentContext& context, const std::optional<std::string>& user,
                                               ReadySignal& ready) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The bound name is the longer one; the service path fits if it does.
    if (bindPath_.size() >= sizeof address.sun_path)
        return cannotListen(path_, "the path is too long for a socket");
    std::memcpy(address.sun_path, bindPath_.c_str(), bindPath_.size() + 1);
    std::signal(SIGPIPE, SIG_IGN);
    if (auto failure = bindAndRecord(address)) return failure;
    if (user) return serveAs(context, *user, ready);

    if (::listen(fd_, 64) != 0) return lastError("listen");
    if (auto failure = placeSocket(bindPath_, path_)) return failure;
    context.log.write({{"event", "listening"}, {"uid", ::geteuid()}, {"path", path_}});
    ready.send();
    acceptLoop(context);
    return std::nullopt;
}

std::optional<std::string> SocketServer::bindAndRecord(const sockaddr_un& address) {
    StopSignalsHeld held;
    std::memcpy(socketPathForSignal, path_.c_str(), path_.size() + 1);
    std::memcpy(boundPathForSignal, bindPath_.c_str(), bindPath_.size() + 1);
    std::signal(SIGTERM, stop);
    std::signal(SIGINT, stop);

    fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd_ < 0) return lastError("socket");
    // A name of ours that a killed agent with our process ID left.
    ::unlink(bindPath_.c_str());
    if (::bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        return cannotListen(path_, errno);
    auto bound = identityOf(bindPath_.c_str());
    if (!bound) return cannotListen(path_, errno);
    boundSocket = *bound;
    return std::nullopt;
}

void SocketServer::acceptLoop(AgentContext& context) {
    for (int number = 1;; ++number) {
        int client = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) {
            --number;
            if (errno == EINTR || errno == ECONNABORTED) continue;
            std::perror("morvessa-agent: accept");
            return;
        }
        std::thread(converse, client, number, std::ref(context)).detach();
    }
}

std::optional<std::string> SocketServer::serveAs(AgentContext& context, const std::string& user,
                                                 ReadySignal& readyToCaller) {
    if (::geteuid() != 0) return "--as-user needs root";
    const passwd* entry = ::getpwnam(user.c_str());
    if (entry == nullptr) return "no such user: " + user;
    uid_t uid = entry->pw_uid;
    gid_t gid = entry->pw_gid;

    int ready[2];
    if (::pipe2(ready, O_CLOEXEC) != 0) return lastError("pipe");
    pid_t child = ::fork();
    if (child < 0) return lastError("fork");
    if (child == 0) {
        // The kernel records the listener's credentials when it starts to
        // listen: switch first, then listen.
        ::close(ready[0]);
        if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0 || ::listen(fd_, 64) != 0) {
            std::perror("morvessa-agent: switching user");
            ::_exit(1);
        }
        std::signal(SIGTERM, SIG_DFL);
        std::signal(SIGINT, SIG_DFL);
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);  // switching users cleared it; end with the agent
        char byte = 1;
        [[maybe_unused]] ssize_t n = ::write(ready[1], &byte, 1);
        ::close(ready[1]);
        readyToCaller.letGo();
        acceptLoop(context);
        ::_exit(0);
    }
    servingChild = child;
    ::close(ready[1]);
    char byte = 0;
    ssize_t n = ::read(ready[0], &byte, 1);
    ::close(ready[0]);
    if (n != 1) return "the serving child did not start";
    int status = 0;
    const auto waitForChild = [&] {
        while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
    };
    if (auto failure = placeSocket(bindPath_, path_)) {
        ::kill(child, SIGTERM);
        waitForChild();
        return failure;
    }
    // Here, not in the child: the socket is in place only now.
    context.log.write({{"event", "listening"}, {"uid", uid}, {"path", path_}});
    readyToCaller.send();
    waitForChild();
    removeOurSocket();
    return std::nullopt;
}

}  // namespace agent
