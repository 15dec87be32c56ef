/*
 * Builds the `status` text line by line: the account, escaped as `controls` says, or "not logged
 * in"; then the end of the authorization from `timeOfDay`, or the Touch ID notice when there is
 * none.
 */
#include "MorvessaCLI/StatusText.hpp"

namespace morvessa {

std::string statusText(const AgentStatus& status,
                       const std::function<std::string(Date)>& timeOfDay,
                       ControlCharacters controls) {
    std::string text = "Account: ";
    text += status.account ? shown(*status.account, controls) : "not logged in";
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
