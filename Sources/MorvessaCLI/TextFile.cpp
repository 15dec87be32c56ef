#include "MorvessaCLI/TextFile.hpp"

#include <cerrno>
#include <string_view>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Unicode/Unicode.hpp"

namespace morvessa {

namespace {

[[noreturn]] void throwErrno(int code) { throw std::system_error(code, std::generic_category()); }

struct Descriptor {
    int fd;
    ~Descriptor() { ::close(fd); }
};

// Checked piece by piece: the Unicode module indexes with 32-bit offsets, and
// a file may be larger. Pieces end just before a byte that starts a scalar,
// so no sequence is split.
bool isValidUTF8(std::string_view bytes) {
    constexpr size_t piece = size_t{1} << 30;
    while (bytes.size() > piece) {
        size_t end = piece;
        while ((static_cast<unsigned char>(bytes[end]) & 0xC0) == 0x80 && end > piece - 4) --end;
        if (!unicode::isValidUTF8(bytes.substr(0, end))) return false;
        bytes.remove_prefix(end);
    }
    return unicode::isValidUTF8(bytes);
}

}  // namespace

std::string readUTF8File(const std::string& path, size_t maximumSize) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throwErrno(errno);
    Descriptor file{fd};

    std::string bytes;
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0) {
        if (static_cast<unsigned long long>(info.st_size) > maximumSize) throwErrno(EFBIG);
        bytes.reserve(static_cast<size_t>(info.st_size));
    }
    char buffer[1 << 16];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throwErrno(errno);
        if (n == 0) break;
        // A pipe, a device or a file still growing: stop at the limit.
        if (static_cast<size_t>(n) > maximumSize - bytes.size()) throwErrno(EFBIG);
        bytes.append(buffer, static_cast<size_t>(n));
    }

    if (!isValidUTF8(bytes)) throwErrno(EILSEQ);
    // A byte-order mark says how the file was saved, not what it holds.
    if (bytes.starts_with("\xEF\xBB\xBF")) bytes.erase(0, 3);
    return bytes;
}

}  // namespace morvessa
