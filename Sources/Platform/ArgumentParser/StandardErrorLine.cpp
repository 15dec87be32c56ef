#include "ArgumentParser/StandardErrorLine.hpp"

#include <cerrno>
#include <cstddef>
#include <new>
#include <string>

#include <sys/uio.h>
#include <unistd.h>

#include "Unicode/VisibleControls.hpp"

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

namespace {

// Only a byte below 0x20 other than tab and line feed, DEL, or a byte of a
// non-ASCII sequence can be escaped.
bool mayNeedEscaping(std::string_view text) {
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte < 0x20 && byte != '\t' && byte != '\n') || byte >= 0x7F) return true;
    }
    return false;
}

}  // namespace

void reportErrorLine(std::string_view prefix, std::string_view text) {
    if (!mayNeedEscaping(text) || ::isatty(STDERR_FILENO) != 1) {
        writeErrorLine(prefix, text);
        return;
    }
    std::string shown;
    try {
        shown = unicode::visibleControls(text);
    } catch (const std::bad_alloc&) {
        writeErrorLine(prefix, outOfMemoryText);
        return;
    }
    writeErrorLine(prefix, shown);
}

}  // namespace argparse
