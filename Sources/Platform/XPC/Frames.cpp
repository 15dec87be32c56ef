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

// Reads exactly `count` bytes; waits before the first attempt only when told
// to, and before every attempt after a short read.
IOStatus receive(int fd, char* buffer, std::size_t count, int wakeFd, bool waitFirst) {
    bool wait = waitFirst;
    while (count > 0) {
        if (wait) {
            if (IOStatus s = waitFor(fd, POLLIN, wakeFd); s != IOStatus::ok) return s;
        }
        ssize_t n = ::recv(fd, buffer, count, MSG_DONTWAIT);
        if (n < 0) {
            if (errno == EINTR) continue;
            if (errno != EAGAIN && errno != EWOULDBLOCK) return IOStatus::failed;
            wait = true;
            continue;
        }
        if (n == 0) return IOStatus::endOfStream;
        buffer += n;
        count -= static_cast<std::size_t>(n);
        wait = true;  // what had arrived is taken; the rest is still on its way
    }
    return IOStatus::ok;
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

// Sends or receives straight away, and waits with poll() only when the socket
// is not ready: a call's frames fit a fresh socket's buffer, and the rest of a
// reply has usually arrived with its header, so the wait is mostly skipped.
IOStatus writeAll(int fd, std::string_view bytes, int wakeFd) {
    while (!bytes.empty()) {
        ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0) {
            if (errno == EINTR) continue;
            if (errno != EAGAIN && errno != EWOULDBLOCK) return IOStatus::failed;
            if (IOStatus s = waitFor(fd, POLLOUT, wakeFd); s != IOStatus::ok) return s;
            continue;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return IOStatus::ok;
}

IOStatus readExactly(int fd, char* buffer, std::size_t count, int wakeFd) {
    return receive(fd, buffer, count, wakeFd, true);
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
    return receive(fd, bytes.data(), length, wakeFd, false);
}

}  // namespace xpc
