#include "XPC/Frames.hpp"

#include <cerrno>

#include <poll.h>
#include <sys/socket.h>

namespace xpc {

namespace {

// Waits until fd is ready for `events`; false when the wake descriptor fired.
IOStatus waitFor(int fd, short events, int wakeFd) {
    pollfd fds[2] = {{fd, events, 0}, {wakeFd, POLLIN, 0}};
    for (;;) {
        int n = ::poll(fds, wakeFd >= 0 ? 2 : 1, -1);
        if (n < 0) {
            if (errno == EINTR) continue;
            return IOStatus::failed;
        }
        if (wakeFd >= 0 && (fds[1].revents & POLLIN) != 0) return IOStatus::woken;
        if (fds[0].revents != 0) return IOStatus::ok;
    }
}

}  // namespace

std::string encodeFrame(std::string_view bytes) {
    auto length = static_cast<std::uint32_t>(bytes.size());
    std::string frame;
    frame.reserve(4 + bytes.size());
    frame.push_back(static_cast<char>((length >> 24) & 0xff));
    frame.push_back(static_cast<char>((length >> 16) & 0xff));
    frame.push_back(static_cast<char>((length >> 8) & 0xff));
    frame.push_back(static_cast<char>(length & 0xff));
    frame.append(bytes);
    return frame;
}

IOStatus writeAll(int fd, std::string_view bytes, int wakeFd) {
    while (!bytes.empty()) {
        if (IOStatus s = waitFor(fd, POLLOUT, wakeFd); s != IOStatus::ok) return s;
        ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) continue;
            return IOStatus::failed;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return IOStatus::ok;
}

IOStatus readExactly(int fd, char* buffer, std::size_t count, int wakeFd) {
    while (count > 0) {
        if (IOStatus s = waitFor(fd, POLLIN, wakeFd); s != IOStatus::ok) return s;
        ssize_t n = ::recv(fd, buffer, count, MSG_DONTWAIT);
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) continue;
            return IOStatus::failed;
        }
        if (n == 0) return IOStatus::endOfStream;
        buffer += n;
        count -= static_cast<std::size_t>(n);
    }
    return IOStatus::ok;
}

IOStatus readFrame(int fd, std::string& bytes, int wakeFd) {
    unsigned char header[4];
    if (IOStatus s = readExactly(fd, reinterpret_cast<char*>(header), 4, wakeFd); s != IOStatus::ok) {
        return s;
    }
    std::uint32_t length = (std::uint32_t{header[0]} << 24) | (std::uint32_t{header[1]} << 16) |
                           (std::uint32_t{header[2]} << 8) | std::uint32_t{header[3]};
    if (length > maxFrameLength) return IOStatus::failed;
    bytes.assign(length, '\0');
    return readExactly(fd, bytes.data(), length, wakeFd);
}

}  // namespace xpc
