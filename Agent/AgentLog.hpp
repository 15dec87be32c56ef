// The agent's log: one JSON object per line, appended as events happen, for
// tests to read. Replies are logged by their case only, never their content,
// so no secret ends up in the log.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

namespace agent {

class AgentLog {
public:
    // An empty path logs nothing.
    explicit AgentLog(const std::string& path);
    ~AgentLog();
    AgentLog(const AgentLog&) = delete;
    AgentLog& operator=(const AgentLog&) = delete;

    bool isOpen() const { return fd_ >= 0 || path_.empty(); }

    // Writes one line in one write, so lines from several threads never mix.
    void write(const nlohmann::json& event);

private:
    std::string path_;
    int fd_ = -1;
};

}  // namespace agent
