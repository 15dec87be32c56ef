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

namespace agent {

namespace {

// What the stop signal's handler needs: plain data only.
char socketPathForSignal[sizeof(sockaddr_un::sun_path)];
volatile pid_t servingChild = 0;

void stop(int) {
    ::unlink(socketPathForSignal);
    if (servingChild > 0) ::kill(servingChild, SIGTERM);
    ::_exit(0);
}

std::string lastError(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

}  // namespace

SocketServer::SocketServer(std::string path) : path_(std::move(path)) {
    bindPath_ = path_ + "." + std::to_string(::getpid());
}

SocketServer::~SocketServer() {
    if (fd_ >= 0) ::close(fd_);
}

std::optional<std::string> SocketServer::serve(AgentContext& context, const std::optional<std::string>& user,
                                               ReadySignal& ready) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The bound name is the longer one; the service path fits if it does.
    if (bindPath_.size() >= sizeof address.sun_path)
        return "can't listen at " + path_ + ": the path is too long for a socket";
    std::memcpy(address.sun_path, bindPath_.c_str(), bindPath_.size() + 1);
    std::memcpy(socketPathForSignal, path_.c_str(), std::min(path_.size() + 1, sizeof socketPathForSignal));

    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGTERM, stop);
    std::signal(SIGINT, stop);

    fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd_ < 0) return lastError("socket");
    ::unlink(bindPath_.c_str());
    if (::bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        return cannotListen(path_, errno);
    if (user) return serveAs(context, *user, ready);

    if (::listen(fd_, 64) != 0) return lastError("listen");
    if (auto failure = moveIntoPlace()) return failure;
    context.log.write({{"event", "listening"}, {"uid", ::geteuid()}, {"path", path_}});
    ready.send();
    acceptLoop(context);
    return std::nullopt;
}

std::optional<std::string> SocketServer::moveIntoPlace() {
    if (::rename(bindPath_.c_str(), path_.c_str()) != 0) return lastError("rename");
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
        context.log.write({{"event", "listening"}, {"uid", ::geteuid()}, {"path", path_}});
        acceptLoop(context);
        ::_exit(0);
    }
    servingChild = child;
    ::close(ready[1]);
    char byte = 0;
    ssize_t n = ::read(ready[0], &byte, 1);
    ::close(ready[0]);
    if (n != 1) return "the serving child did not start";
    if (auto failure = moveIntoPlace()) return failure;
    readyToCaller.send();
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    ::unlink(path_.c_str());
    return std::nullopt;
}

}  // namespace agent
