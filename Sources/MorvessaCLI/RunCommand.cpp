// The command `run`: start a program with secrets from the vault in its
// environment.
#include <stdexcept>

#include "ArgumentParser/ParsedValues.hpp"
#include "ArgumentParser/ValidationError.hpp"
#include "MorvessaCLI/CommandDeclarations.hpp"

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
            .makeRepeating(),
        argparse::positional("command", "The command and its arguments, after --.")
            .makeOptional()
            .makeRepeating()
            .afterTerminator(),
    };
    c.validate = validateRun;
    c.run = runRun;
    return c;
}

// ---- The command's work --------------------------------------------------
namespace {

void runRun(const argparse::ParsedValues&) { throw std::runtime_error("not built yet"); }

}  // namespace
}  // namespace morvessa
