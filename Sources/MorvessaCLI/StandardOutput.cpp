/*
 * Writes standard output two ways, through the stdio buffer or straight to descriptor 1, and turns
 * either kind of failed write into std::system_error through throwWriteError.
 */
#include "MorvessaCLI/StandardOutput.hpp"

#include <cerrno>
#include <cstdio>
#include <system_error>

#include <poll.h>
#include <unistd.h>

namespace morvessa {
namespace {

[[noreturn]] void throwWriteError(int error) {
    // A stream error flag with no errno behind it still reports a failure, as EIO.
    throw std::system_error(error != 0 ? error : EIO, std::generic_category(),
                            "Can't write to standard output");
}

}  // namespace

void print(std::string_view text) {
    if (!text.empty()) std::fwrite(text.data(), 1, text.size(), stdout);
}

void finishOutput() {
    // Cleared first, so an errno left by an earlier call is not reported as the cause of this
    // flush.
    errno = 0;
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        int error = errno;
        // The flag is cleared so that a later finishOutput does not report the same failure again.
        std::clearerr(stdout);
        throwWriteError(error);
    }
}

void writeUnbuffered(std::string_view bytes) {
    const char* p = bytes.data();
    size_t left = bytes.size();
    while (left > 0) {
        ssize_t n = ::write(STDOUT_FILENO, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK) {
                // A descriptor inherited in non-blocking mode: wait until it
                // takes more instead of dropping the rest of the value.
                pollfd pfd{STDOUT_FILENO, POLLOUT, 0};
                if (::poll(&pfd, 1, -1) < 0 && errno != EINTR) throwWriteError(errno);
                continue;
            }
            throwWriteError(errno);
        }
        // After a partial write the loop moves past the bytes that were taken and writes the rest.
        p += n;
        left -= static_cast<size_t>(n);
    }
}

}  // namespace morvessa
