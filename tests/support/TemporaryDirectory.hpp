// A fresh directory for one test, removed with all it holds when the object
// goes, also when an assertion ends the test early.
//
//   testsupport::TemporaryDirectory temporary("morvessa-detach");
//   std::ofstream(temporary.path() / "vault.json") << ...;
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>

#include <stdlib.h>

namespace testsupport {

class TemporaryDirectory {
public:
    // Makes `parent`/`prefix`-XXXXXX, the Xs made unique.
    explicit TemporaryDirectory(const std::string& prefix, const std::filesystem::path& parent = "/tmp") {
        std::string pattern = (parent / (prefix + "-XXXXXX")).string();
        if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed for " + pattern);
        path_ = pattern;
    }

    ~TemporaryDirectory() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }

    TemporaryDirectory(const TemporaryDirectory&) = delete;
    TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::string string() const { return path_.string(); }

private:
    std::filesystem::path path_;
};

}  // namespace testsupport
