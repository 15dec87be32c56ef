// Runs a command where some files or folders of the machine are replaced by
// the test's own, in a mount namespace that only the command and its children
// see: for what a program reads from a fixed place (/usr/local, /etc/passwd).
// Needs root; a test that needs it skips itself elsewhere.
//
//   if (!testsupport::mountNamespacesAvailable()) GTEST_SKIP() << "...";
//   auto result = testsupport::runWithMountedOver({{myPasswd, "/etc/passwd"}}, {"/bin/bash", "-c", script}, options);
#pragma once

#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

#include "Subprocess.hpp"

namespace testsupport {

// Pairs (ours, theirs): the test's file or folder `ours` mounted over `theirs`.
using Mounts = std::vector<std::pair<std::string, std::string>>;

inline bool mountNamespacesAvailable() {
    return ::geteuid() == 0 && runProcess("/usr/bin/unshare", {"-m", "true"}).status == 0;
}

// Runs `command` with `mounts` in place; status 90 when a mount fails.
inline ProcessResult runWithMountedOver(const Mounts& mounts, const std::vector<std::string>& command,
                                        const ProcessOptions& options = {}) {
    std::string script;
    std::vector<std::string> paths;
    for (const auto& [ours, theirs] : mounts) {
        script += "mount --bind \"$1\" \"$2\" || exit 90; shift 2\n";
        paths.insert(paths.end(), {ours, theirs});
    }
    script += "exec \"$@\"";
    std::vector<std::string> arguments = {"-m", "--propagation", "private", "/bin/sh", "-c", script, "sh"};
    arguments.insert(arguments.end(), paths.begin(), paths.end());
    arguments.insert(arguments.end(), command.begin(), command.end());
    return runProcess("/usr/bin/unshare", arguments, options);
}

}  // namespace testsupport
