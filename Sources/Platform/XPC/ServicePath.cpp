/*
 * Joins the runtime directory and the service name into the service's socket path.
 */
#include "XPC/ServicePath.hpp"

#include <cstdlib>

#include <unistd.h>

namespace xpc {

std::string servicePath(std::string_view serviceName) {
    std::string dir;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime != nullptr && runtime[0] == '/') {
        dir = runtime;
    } else {
        dir = "/run/user/" + std::to_string(::geteuid());
    }
    // dir is never empty here, and a slash already at its end is not doubled: "/run/x/" gives
    // "/run/x/name".
    if (dir.back() != '/') dir.push_back('/');
    dir.append(serviceName);
    return dir;
}

}  // namespace xpc
