// The dump of zsh's completion system that test shells start from.
//
// Without a dump, `compinit` reads the first line of every file on $fpath
// (about a thousand) in each new shell: seconds per shell on a busy machine
// with cold caches. The dump is made once, by the first test that needs it,
// and each shell then loads it with `compinit -C -d <dump>`, which reads
// that one file.
//
//   std::string dump = testsupport::zshCompletionDump();
//   ... "autoload -Uz compinit && compinit -C -d " + dump ...
#pragma once

#include <chrono>
#include <stdexcept>
#include <string>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "Subprocess.hpp"

namespace testsupport {

// The dump of zsh's own $fpath, made or checked once per test process.
// Test processes may run side by side: a lock file lets one of them write
// the dump while the others wait for it, and zsh writes it under another
// name and renames it, so it is never read half written.
inline const std::string& zshCompletionDump() {
    static const std::string dump = [] {
        const std::string path = std::string(MORVESSA_BUILD_DIR) + "/zsh-completion-dump";
        const int lock = ::open((path + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (lock < 0 || ::flock(lock, LOCK_EX) != 0) throw std::runtime_error("cannot lock " + path + ".lock");
        // Without -C, compinit loads a dump that matches this zsh and the
        // number of files on $fpath, and writes a new one otherwise.
        ProcessOptions options;
        options.cleanEnvironment = true;
        options.environment = {{"PATH", "/usr/bin:/bin"}};
        options.timeLimit = std::chrono::minutes(10);
        const ProcessResult made = runProcess(
            "/usr/bin/zsh", {"-f", "-c", "autoload -Uz compinit && compinit -u -d \"$1\" && [[ -s $1 ]]", "zsh", path},
            options);
        ::close(lock);
        if (made.status != 0) throw std::runtime_error("zsh made no completion dump: " + made.err);
        return path;
    }();
    return dump;
}

}  // namespace testsupport
