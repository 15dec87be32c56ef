#include "MorvessaCLI/StatusText.hpp"

namespace morvessa {

std::string statusText(const AgentStatus& status,
                       const std::function<std::string(Date)>& timeOfDay) {
    std::string text = "Account: ";
    text += status.account ? *status.account : "not logged in";
    text += '\n';
    if (status.authorizedUntil) {
        text += "Authorized until ";
        text += timeOfDay(*status.authorizedUntil);
        text += '\n';
    } else {
        text += "Not authorized: the next command asks for Touch ID.\n";
    }
    return text;
}

}  // namespace morvessa
