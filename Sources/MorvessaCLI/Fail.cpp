#include "MorvessaCLI/Fail.hpp"

#include <cerrno>
#include <string>

#include <unistd.h>

#include "ArgumentParser/ExitCode.hpp"

namespace morvessa {

void writeMessage(std::string_view message) {
    std::string line = "morvessa: ";
    line.append(message);
    line.push_back('\n');
    const char* p = line.data();
    size_t left = line.size();
    while (left > 0) {
        ssize_t n = ::write(STDERR_FILENO, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        p += n;
        left -= static_cast<size_t>(n);
    }
}

void fail(std::string_view message, int status) {
    writeMessage(message);
    throw argparse::ExitCode{status};
}

}  // namespace morvessa
