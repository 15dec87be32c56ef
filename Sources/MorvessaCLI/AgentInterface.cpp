/*
 * Describes the agent's protocol as a remote interface whose factory wraps each messenger in a
 * proxy that forwards every send under xpc::sendReplySelector.
 */
#include "MorvessaCLI/AgentInterface.hpp"

#include <memory>
#include <utility>

#include "CLIProtocol/AgentConnection.hpp"
#include "XPC/Frames.hpp"

namespace morvessa {

namespace {

class AgentProxy final : public xpc::RemoteObject, public AgentXPCProtocol {
public:
    explicit AgentProxy(xpc::Messenger messenger) : messenger_(std::move(messenger)) {}

    // Both the request bytes and the reply callback are moved into the messenger.
    void send(std::string requestBytes, Reply reply) override {
        messenger_.send(xpc::sendReplySelector, std::move(requestBytes), std::move(reply));
    }

private:
    xpc::Messenger messenger_;
};

}  // namespace

xpc::Interface agentXPCInterface() {
    return {"AgentXPCProtocol",
            [](xpc::Messenger messenger) { return std::make_shared<AgentProxy>(std::move(messenger)); }};
}

}  // namespace morvessa
