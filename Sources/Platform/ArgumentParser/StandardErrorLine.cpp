#include "ArgumentParser/StandardErrorLine.hpp"

#include <cerrno>
#include <cstddef>

#include <sys/uio.h>
#include <unistd.h>

namespace argparse {

void writeErrorLine(std::string_view prefix, std::string_view text) {
    static constexpr char lineFeed = '\n';
    iovec pieces[] = {
        {const_cast<char*>(prefix.data()), prefix.size()},
        {const_cast<char*>(text.data()), text.size()},
        {const_cast<char*>(&lineFeed), 1},
    };
    iovec* next = pieces;
    int left = 3;
    while (left > 0) {
        const ssize_t n = ::writev(STDERR_FILENO, next, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        // A short write: go on after the last byte written.
        auto written = static_cast<std::size_t>(n);
        while (left > 0 && written >= next->iov_len) {
            written -= next->iov_len;
            ++next;
            --left;
        }
        if (left > 0) {
            next->iov_base = static_cast<char*>(next->iov_base) + written;
            next->iov_len -= written;
        }
    }
}

}  // namespace argparse
