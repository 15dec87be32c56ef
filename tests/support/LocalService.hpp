// A service socket served by this process, for tests of the connection layer:
// each accepted connection is handed, on a thread of its own, to a handler
// that does whatever the test needs on the raw socket.
#pragma once

#include <cstdio>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace testsupport {

class LocalService {
public:
    // Called with the accepted socket and the connection's number (from 1);
    // the service closes the socket after the handler returns.
    using Handler = std::function<void(int fd, int number)>;

    LocalService(std::string serviceName, Handler handler) : handler_(std::move(handler)) {
        char pattern[] = "/tmp/morvessa-service-XXXXXX";
        dir_ = ::mkdtemp(pattern);
        std::string path = dir_ + "/" + serviceName;
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
        listener_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(listener_, 128) != 0) {
            throw std::runtime_error("cannot listen at " + path);
        }
        acceptor_ = std::thread([this] { acceptLoop(); });
    }

    ~LocalService() {
        ::shutdown(listener_, SHUT_RDWR);
        acceptor_.join();
        for (auto& t : conversations_) t.join();
        ::close(listener_);
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }

    LocalService(const LocalService&) = delete;
    LocalService& operator=(const LocalService&) = delete;

    // The runtime directory to hand the client as XDG_RUNTIME_DIR.
    const std::string& dir() const { return dir_; }

private:
    void acceptLoop() {
        for (int number = 1;; ++number) {
            int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0) return;
            conversations_.emplace_back([this, fd, number] {
                handler_(fd, number);
                ::close(fd);
            });
        }
    }

    Handler handler_;
    std::string dir_;
    int listener_ = -1;
    std::thread acceptor_;
    std::vector<std::thread> conversations_;
};

}  // namespace testsupport
