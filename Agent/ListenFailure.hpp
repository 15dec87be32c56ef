// Why the agent can't listen at its socket path, said so that someone trying
// the tool for the first time knows what to change.
#pragma once

#include <string>

namespace agent {

// "can't listen at PATH: <reason>", with a hint to set XDG_RUNTIME_DIR when
// the socket's folder is missing or no folder (`error` is the errno of the
// call that failed).
std::string cannotListen(const std::string& path, int error);

// "can't listen at PATH: <reason>", for a reason that no errno names.
std::string cannotListen(const std::string& path, const std::string& reason);

}  // namespace agent
