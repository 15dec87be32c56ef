// The agent's protocol as a remote interface of the XPC stand-in: its proxy
// speaks AgentXPCProtocol and forwards `send` as the call "send:reply:".
#pragma once

#include "XPC/RemoteObject.hpp"

namespace morvessa {

xpc::Interface agentXPCInterface();

}  // namespace morvessa
