// Runs a command where some files or folders of the machine are replaced by
// the test's own, in a mount namespace that only the command and its children
// see: for what a program reads from a fixed place (/usr/local, /etc/passwd).
// Or replaces one for the test's own process and what it starts from then on.
// Needs root; a test that needs it skips itself elsewhere.
//
//   if (!testsupport::mountNamespacesAvailable()) GTEST_SKIP() << "...";
//   auto result = testsupport::runWithMountedOver({{myPasswd, "/etc/passwd"}}, {"/bin/bash", "-c", script}, options);
//   testsupport::MountedOverHere helper(slowScript, "/usr/lib/x86_64-linux-gnu/utempter/utempter");
#pragma once

#include <cerrno>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include <sched.h>
#include <sys/mount.h>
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

// `ours` mounted over `theirs` for this process and every process it starts
// while this lives, in a mount namespace of this process's own; taken away
// again at the end. `error()` says why when it could not be mounted.
class MountedOverHere {
public:
    MountedOverHere(const std::string& ours, const std::string& theirs) : theirs_(theirs) {
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount(ours.c_str(), theirs.c_str(), nullptr, MS_BIND, nullptr) != 0)
            error_ = std::strerror(errno);
    }
    ~MountedOverHere() {
        if (error_.empty()) ::umount2(theirs_.c_str(), MNT_DETACH);
    }
    MountedOverHere(const MountedOverHere&) = delete;
    MountedOverHere& operator=(const MountedOverHere&) = delete;

    const std::string& error() const { return error_; }

private:
    std::string theirs_;
    std::string error_;
};

}  // namespace testsupport
