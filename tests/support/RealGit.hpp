// Runs real git with morvessa, found through a test's agent, as its only
// credential helper: in a home of its own, with no system or user
// configuration, and never prompting.
//
//   auto r = e2e::runGit(agent, home, {"credential", "fill"}, options);
#pragma once

#include <string>
#include <vector>

#include "AgentFixture.hpp"
#include "Subprocess.hpp"

namespace e2e {

inline testsupport::ProcessResult runGit(const AgentFixture& agent, const std::string& home,
                                         const std::vector<std::string>& arguments,
                                         testsupport::ProcessOptions options = {}) {
    std::vector<std::string> words = {"-c", "credential.helper=", "-c",
                                      "credential.helper=!'" + std::string(MORVESSA_BIN) + "' git-credential"};
    words.insert(words.end(), arguments.begin(), arguments.end());
    options.environment.insert({{"HOME", home},
                                {"XDG_CONFIG_HOME", home + "/.config"},
                                {"GIT_CONFIG_NOSYSTEM", "1"},
                                {"GIT_TERMINAL_PROMPT", "0"},
                                {"XDG_RUNTIME_DIR", agent.runtimeDir()}});
    options.unset.insert(options.unset.end(), {"GIT_ASKPASS", "SSH_ASKPASS", "GIT_CONFIG_GLOBAL", "GIT_CONFIG_PARAMETERS"});
    return testsupport::runProcess("/usr/bin/git", words, options);
}

}  // namespace e2e
