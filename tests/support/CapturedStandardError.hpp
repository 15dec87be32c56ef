// Captures what this process writes to standard error while it lives.
#pragma once

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include <unistd.h>

namespace e2e {

class CapturedStandardError {
public:
    CapturedStandardError() {
        std::fflush(stderr);
        file_ = std::tmpfile();
        saved_ = ::dup(STDERR_FILENO);
        ::dup2(::fileno(file_), STDERR_FILENO);
    }

    ~CapturedStandardError() {
        restore();
        if (file_ != nullptr) std::fclose(file_);
    }

    // Stops capturing and returns everything written meanwhile.
    std::string text() {
        restore();
        std::rewind(file_);
        std::string result;
        char buffer[4096];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file_)) > 0;) result.append(buffer, n);
        return result;
    }

private:
    void restore() {
        if (saved_ < 0) return;
        std::fflush(stderr);
        ::dup2(saved_, STDERR_FILENO);
        ::close(saved_);
        saved_ = -1;
    }

    std::FILE* file_ = nullptr;
    int saved_ = -1;
};

}  // namespace e2e
