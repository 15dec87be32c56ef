// morvessa-agent: the project's own agent, for tests and for trying the tool
// without the vault app. See README.md beside this file.
#include <cstdio>
#include <cstring>
#include <iostream>
#include <optional>
#include <string>
#include <utility>

#include "CLIProtocol/AgentConnection.hpp"
#include "Conversation.hpp"
#include "Detach.hpp"
#include "SocketServer.hpp"
#include "VaultFile.hpp"
#include "XPC/ServicePath.hpp"

namespace {

constexpr const char* usage =
    "usage: morvessa-agent --vault FILE [--log FILE] [--on CASE=MODE]... [--ssh-auth-sock PATH] [--as-user USER] "
    "[--detach]\n";

int usageError(const std::string& message) {
    std::cerr << "morvessa-agent: " << message << "\n" << usage;
    return 64;
}

}  // namespace

int main(int argc, char** argv) {
    std::string vaultPath;
    std::string logPath;
    std::optional<std::string> user;
    std::optional<std::string> sshAuthSock;
    bool detached = false;
    agent::MisbehaviourTable misbehaviours;

    for (int i = 1; i < argc; ++i) {
        std::string option = argv[i];
        if (option == "--help" || option == "-h") {
            std::cout << usage;
            return 0;
        }
        if (option == "--detach") {
            detached = true;
            continue;
        }
        if (i + 1 >= argc) return usageError(option + " needs a value");
        std::string value = argv[++i];
        if (option == "--vault") {
            vaultPath = value;
        } else if (option == "--log") {
            logPath = value;
        } else if (option == "--ssh-auth-sock") {
            sshAuthSock = value;
        } else if (option == "--as-user") {
            user = value;
        } else if (option == "--on") {
            if (!misbehaviours.add(value)) return usageError("bad rule: " + value);
        } else {
            return usageError("unknown option " + option);
        }
    }
    if (vaultPath.empty()) return usageError("--vault is required");

    // From here on, a detached agent reports its failure to start on the
    // caller's standard error and through the status the caller ends with.
    agent::ReadySignal ready = detached ? agent::detach() : agent::ReadySignal();
    try {
        agent::Vault contents = agent::readVaultFile(vaultPath);
        // So that a real ssh-agent's socket can be given without editing a vault file.
        if (sshAuthSock) contents.sshAuthSock = sshAuthSock;
        agent::VaultState vault(std::move(contents));
        agent::AgentLog log(logPath);
        if (!log.isOpen()) {
            std::cerr << "morvessa-agent: cannot write " << logPath << ": " << std::strerror(errno) << "\n";
            return 1;
        }
        agent::AgentContext context{vault, misbehaviours, log};
        agent::SocketServer server(xpc::servicePath(morvessa::AgentService::machServiceName));
        if (auto failure = server.serve(context, user, ready)) {
            std::cerr << "morvessa-agent: " << *failure << "\n";
            return 1;
        }
    } catch (const agent::VaultFileError& e) {
        std::cerr << "morvessa-agent: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
