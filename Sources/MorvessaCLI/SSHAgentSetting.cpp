/*
 * Decides whether the agent's socket path can go into ssh's client configuration, and writes the
 * setting that `ssh-agent` prints: a shell export line, or a "Host *" block. The block is written
 * only for a path that sshConfigRefusal lets through, while the export line takes any path.
 */
#include "MorvessaCLI/SSHAgentSetting.hpp"

namespace morvessa {

namespace {

// ssh reads a backslash inside quotation marks as an escape when a backslash,
// an apostrophe or the closing quotation mark follows it; any other backslash
// stands for itself.
bool holdsABackslashEscape(std::string_view path) {
    for (size_t i = 0; i < path.size(); ++i) {
        if (path[i] != '\\') continue;
        // A backslash at the very end counts too, since the closing quotation mark follows it:
        // "/a\" is refused, "/a\b" passes.
        if (i + 1 == path.size() || path[i + 1] == '\\' || path[i + 1] == '\'') return true;
    }
    return false;
}

}  // namespace

// The first check that matches gives the reason, so a path holding both a quotation mark and a
// backslash is refused for the quotation mark.
std::optional<std::string> sshConfigRefusal(std::string_view socketPath) {
    if (socketPath.find('"') != std::string_view::npos) return "it holds a quotation mark";
    if (socketPath.find('\n') != std::string_view::npos) return "it holds a line feed";
    if (socketPath.find('\0') != std::string_view::npos) return "it holds a NUL character";
    if (holdsABackslashEscape(socketPath)) return "ssh would read a backslash in it as an escape";
    if (socketPath.empty()) return "it is empty";
    if (socketPath == "none" || socketPath == "SSH_AUTH_SOCK")
        return "ssh would read \"" + std::string(socketPath) + "\" as a word of its own";
    if (socketPath.starts_with('~')) return "ssh would read its leading \"~\" as a home directory";
    if (socketPath.find("${") != std::string_view::npos)
        return "ssh would read \"${\" in it as the start of an environment variable";
    if (socketPath.starts_with('$')) return "ssh would read it as the name of an environment variable";
    return std::nullopt;
}

std::string sshAgentSetting(std::string_view socketPath, bool config) {
    if (config) {
        std::string block = "Host *\n  IdentityAgent \"";
        for (char c : socketPath) {
            // The percent sign is doubled before it is copied, so "/run/50%" becomes "/run/50%%".
            if (c == '%') block.push_back('%');
            block.push_back(c);
        }
        return block + "\"\n";
    }
    std::string line = "export SSH_AUTH_SOCK='";
    for (char c : socketPath) {
        // Example: "/tmp/it's" gives export SSH_AUTH_SOCK='/tmp/it'\''s'.
        if (c == '\'')
            line += "'\\''";
        else if (c == '\\')
            line += "'\\\\'";
        else
            line.push_back(c);
    }
    line += "'\n";
    return line;
}

}  // namespace morvessa
