/*
 * Keeps one append-mode descriptor open for the object's life and writes each event as a compact,
 * single-line JSON object.
 */
#include "AgentLog.hpp"

#include <fcntl.h>
#include <unistd.h>

namespace agent {

AgentLog::AgentLog(const std::string& path) : path_(path) {
    if (!path.empty()) fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
}

AgentLog::~AgentLog() {
    if (fd_ >= 0) ::close(fd_);
}

void AgentLog::write(const nlohmann::json& event) {
    if (fd_ < 0) return;
    // Invalid UTF-8 is replaced instead of throwing.
    std::string line = event.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    [[maybe_unused]] ssize_t n = ::write(fd_, line.data(), line.size());
}

}  // namespace agent
