// The command `run`: start a program with secrets from the vault in its
// environment.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <unistd.h>

#include "ArgumentParser/ParsedValues.hpp"
#include "ArgumentParser/ValidationError.hpp"
#include "MorvessaCLI/AgentClient.hpp"
#include "MorvessaCLI/CommandDeclarations.hpp"
#include "MorvessaCLI/ExitStatus.hpp"
#include "MorvessaCLI/Fail.hpp"
#include "MorvessaCLI/InheritedSignals.hpp"
#include "MorvessaCLI/RequestStep.hpp"
#include "MorvessaCLI/RunEnvironment.hpp"
#include "MorvessaCLI/Undumpable.hpp"
#include "Unicode/Unicode.hpp"

namespace morvessa {
namespace {

void runRun(const argparse::ParsedValues& values);

// The program to start is every word after "--"; without one there is
// nothing to run.
void validateRun(const argparse::ParsedValues& values) {
    if (values.all("command").empty()) throw argparse::ValidationError("Give the command to run after --.");
}

}  // namespace

argparse::CommandDeclaration runCommand() {
    argparse::CommandDeclaration c;
    c.name = "run";
    c.abstract = "Run a command with secrets from the vault in its environment.";
    c.discussion =
        "Environment variables and env-file lines whose value is a reference like morvessa://GitHub/password "
        "get the value instead, e.g.\n"
        "  GITHUB_TOKEN=morvessa://GitHub/token morvessa run -- gh repo list\n"
        "  morvessa run --env-file .env -- npm start";
    c.arguments = {
        argparse::option("envFiles", "A file of KEY=value lines; may be given more than once.")
            .longName("env-file")
            .makeOptional()
            .makeRepeating()
            .keepingBytes(),
        argparse::positional("command", "The command and its arguments, after --.")
            .makeOptional()
            .makeRepeating()
            .afterTerminator()
            .keepingBytes(),
    };
    c.validate = validateRun;
    c.run = runRun;
    return c;
}

// ---- The command's work --------------------------------------------------
namespace {

// Replaces the process with the program, which inherits the environment.
// Returns only by failing.
[[noreturn]] void exec(const std::vector<std::string>& command, const EnvironmentMap& environment) {
    installEnvironment(environment);
    // On success the process image, copies and all, is gone.
    std::vector<char*> arguments;
    for (const auto& word : command) arguments.push_back(::strdup(word.c_str()));
    arguments.push_back(nullptr);

    // Nothing the tool buffered may be lost or written twice, and the program
    // starts with the signal handling the tool started with. The tool's own
    // descriptors (agent connections) are all close-on-exec.
    std::fflush(nullptr);
    restoreInheritedSignalHandling();
    ::execvp(arguments[0], arguments.data());

    int error = errno;
    for (char* copy : arguments) std::free(copy);
    fail("Can't run " + unicode::repairedUTF8(command.front()) + ": " + std::strerror(error),
         error == ENOENT ? exitStatus::programNotFound : exitStatus::cannotRun);
}

// Builds the environment (process, env files, references) and starts the
// program in place of the tool; never returns normally.
void runRun(const argparse::ParsedValues& values) {
    // Env files may hold secrets as they are, not only references.
    becomeUndumpable();
    EnvironmentMap environment = processEnvironment();
    const std::vector<std::string> command = values.all("command");
    applyEnvFiles(environment, values.all("envFiles"), command);
    refuseEnvironmentBeyondExec(environment, command);
    resolveReferences(environment, [](const AgentRequest& read, std::string encoded) {
        AgentResponse answer = request(read, std::move(encoded));
        const auto* value = answer.getIf<AgentResponse::Value>();
        if (!value) throw AgentClientError::invalidResponse();
        return value->text;
    });
    exec(command, environment);
}

}  // namespace
}  // namespace morvessa
