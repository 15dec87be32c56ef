// Where a named service lives on this machine: a Unix-domain stream socket in
// the user's runtime directory.
#pragma once

#include <string>
#include <string_view>

namespace xpc {

// DIR/<serviceName>, where DIR is $XDG_RUNTIME_DIR when it holds an absolute
// path and /run/user/<effective uid> otherwise.
std::string servicePath(std::string_view serviceName);

}  // namespace xpc
