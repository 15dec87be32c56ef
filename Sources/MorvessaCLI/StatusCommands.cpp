// The commands `status` and `lock`: the authorization to read without Touch ID.
#include <stdexcept>

#include "ArgumentParser/ParsedValues.hpp"
#include "MorvessaCLI/CommandDeclarations.hpp"

namespace morvessa {
namespace {

void runStatus(const argparse::ParsedValues& values);
void runLock(const argparse::ParsedValues& values);

}  // namespace

argparse::CommandDeclaration statusCommand() {
    argparse::CommandDeclaration c;
    c.name = "status";
    c.abstract = "Show whether commands may read the vault without Touch ID.";
    c.run = runStatus;
    return c;
}

argparse::CommandDeclaration lockCommand() {
    argparse::CommandDeclaration c;
    c.name = "lock";
    c.abstract = "End the authorization, so the next command asks for Touch ID.";
    c.run = runLock;
    return c;
}

// ---- The commands' work --------------------------------------------------
namespace {

void runStatus(const argparse::ParsedValues&) { throw std::runtime_error("not built yet"); }

void runLock(const argparse::ParsedValues&) { throw std::runtime_error("not built yet"); }

}  // namespace
}  // namespace morvessa
