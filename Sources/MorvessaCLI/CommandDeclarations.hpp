// The declarations of the nine subcommands, each defined beside its
// command's code. Each is built once, when the root configuration is built.
#pragma once

#include "ArgumentParser/CommandDeclaration.hpp"

namespace morvessa {

argparse::CommandDeclaration readCommand();           // ReadCommands.cpp
argparse::CommandDeclaration getCommand();            // ReadCommands.cpp
argparse::CommandDeclaration listCommand();           // ListCommands.cpp
argparse::CommandDeclaration itemCommand();           // ListCommands.cpp
argparse::CommandDeclaration runCommand();            // RunCommand.cpp
argparse::CommandDeclaration gitCredentialCommand();  // GitCredentialCommand.cpp
argparse::CommandDeclaration sshAgentCommand();       // SSHAgentCommand.cpp
argparse::CommandDeclaration statusCommand();         // StatusCommands.cpp
argparse::CommandDeclaration lockCommand();           // StatusCommands.cpp

}  // namespace morvessa
