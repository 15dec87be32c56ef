#include "MorvessaCLI/SSHAgentSetting.hpp"

namespace morvessa {

std::string sshAgentSetting(std::string_view socketPath, bool config) {
    if (config) return "Host *\n  IdentityAgent \"" + std::string(socketPath) + "\"\n";
    std::string line = "export SSH_AUTH_SOCK='";
    for (char c : socketPath) {
        if (c == '\'')
            line += "'\\''";
        else
            line.push_back(c);
    }
    line += "'\n";
    return line;
}

}  // namespace morvessa
