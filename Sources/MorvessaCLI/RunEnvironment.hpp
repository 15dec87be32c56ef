// The environment that `run` hands to the program it starts: the process's own
// variables, the assignments of env files on top, and every reference
// "morvessa://<item>/<field>" replaced by the value that it names.
// The names, values and paths that its messages quote are shown with their
// control characters escaped when standard error is a terminal.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "CLIProtocol/AgentMessages.hpp"
#include "CLIProtocol/ItemReference.hpp"

namespace morvessa {

// Names to values. Sorted, so that references are read in a fixed order.
using EnvironmentMap = std::map<std::string, std::string>;

// A copy of the process environment. Entries without "=" or with an empty name
// name no variable and are left out.
EnvironmentMap processEnvironment();

// Reads every file in order and applies its assignments in order, so the last
// assignment of a name wins and files win over inherited values. A file that
// cannot be read ends the command with "Can't read <path>: <description>",
// status 1, before anything else happens. So does a file with more variables
// than exec can take along with `command` (refuseEnvironmentBeyondExec), as
// soon as their names alone pass the limit: their map would otherwise grow
// to many times the file.
void applyEnvFiles(EnvironmentMap& environment, const std::vector<std::string>& paths,
                   const std::vector<std::string>& command = {});

// Ends the command with status 1 and a sentence that names the system's limit
// when exec can't take the environment and `command`: all their strings,
// each with its NUL and a pointer to it, pass the limit for arguments and
// environment, or one variable passes the limit for one string. A value that
// is a reference counts as empty, since the value it names is not known yet.
void refuseEnvironmentBeyondExec(const EnvironmentMap& environment, const std::vector<std::string>& command);

// The reference test: the value, without the blanks of the trimming set around
// it, begins with the reference scheme (ItemReference::hasScheme).
bool looksLikeReference(std::string_view value);

// Asks the agent for the value a reference names: `request` reads that item's
// field, and `encoded` is its text as sent.
using ReferenceReader = std::function<std::string(const AgentRequest& request, std::string encoded)>;

// Replaces every value that passes the reference test by the value that
// `read` returns for it. Each distinct raw value is read once. A value that
// looks like a reference but does not parse ends the command with status 64;
// one whose request would not fit one frame as sent, or a value from the
// agent that holds NUL, which no environment can carry, ends it with status
// 1. No message shows a value read from the agent.
void resolveReferences(EnvironmentMap& environment, const ReferenceReader& read);

// Sets every entry in the process environment, as setenv with overwrite would
// for each: a variable keeps its place and gets the new value, a new one is
// added at the end, nothing is removed, and a name that no variable can have
// (empty, or holding "=" or NUL) is passed over. Builds the new environment in
// one pass, where setenv per entry would take time quadratic in their number.
void installEnvironment(const EnvironmentMap& environment);

}  // namespace morvessa
