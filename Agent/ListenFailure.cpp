#include "ListenFailure.hpp"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace agent {

std::string cannotListen(const std::string& path, const std::string& reason) {
    return "can't listen at " + path + ": " + reason;
}

std::string cannotListen(const std::string& path, int error) {
    std::string message = cannotListen(path, std::string(std::strerror(error)));
    if (error != ENOENT && error != ENOTDIR) return message;
    // The folder is $XDG_RUNTIME_DIR or /run/user/<uid>, which a container or
    // a login without a session manager may not have.
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    std::error_code ignored;
    const std::filesystem::file_status status = std::filesystem::status(folder, ignored);
    if (std::filesystem::is_directory(status)) return message;
    const char* what = std::filesystem::exists(status) ? " is not a folder" : " does not exist";
    return message + " (" + folder.string() + what + "; set XDG_RUNTIME_DIR to a folder that exists)";
}

}  // namespace agent
