// Runs a command where some files or folders of the machine are replaced by
// the test's own, in a mount namespace that only the command and its children
// see: for what a program reads from a fixed place (/usr/local, /etc/passwd).
// Needs root; a test that needs it skips itself elsewhere.
//
//   if (!testsupport::mountNamespacesAvailable()) GTEST_SKIP() << "...";
//   auto words = testsupport::withMountedOver({{myPasswd, "/etc/passwd"}}, {"/bin/bash", "-c", script});
//   testsupport::runProcess(words.front(), {words.begin() + 1, words.end()}, options);
#pragma once

#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

#include "Subprocess.hpp"

namespace testsupport {

inline bool mountNamespacesAvailable() {
    return ::geteuid() == 0 && runProcess("/usr/bin/unshare", {"-m", "true"}).status == 0;
}

// The words that run `command` with each (ours, theirs) pair's `ours` mounted
// over `theirs`; status 90 when a mount fails.
inline std::vector<std::string> withMountedOver(const std::vector<std::pair<std::string, std::string>>& mounts,
                                                const std::vector<std::string>& command) {
    std::string script;
    std::vector<std::string> paths;
    for (const auto& [ours, theirs] : mounts) {
        const std::string n = std::to_string(paths.size() + 1);
        script += "mount --bind \"$" + n + "\" \"$" + std::to_string(paths.size() + 2) + "\" || exit 90\n";
        paths.push_back(ours);
        paths.push_back(theirs);
    }
    script += "shift " + std::to_string(paths.size()) + "; exec \"$@\"";
    std::vector<std::string> words = {"/usr/bin/unshare", "-m", "--propagation", "private", "/bin/sh", "-c", script, "sh"};
    words.insert(words.end(), paths.begin(), paths.end());
    words.insert(words.end(), command.begin(), command.end());
    return words;
}

}  // namespace testsupport
