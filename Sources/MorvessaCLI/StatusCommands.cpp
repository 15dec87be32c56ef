// The commands `status` and `lock`: the authorization to read without Touch ID.
#include <unistd.h>

#include "ArgumentParser/ParsedValues.hpp"
#include "MorvessaCLI/AgentClient.hpp"
#include "MorvessaCLI/CommandDeclarations.hpp"
#include "MorvessaCLI/RequestStep.hpp"
#include "MorvessaCLI/StandardOutput.hpp"
#include "MorvessaCLI/StatusText.hpp"
#include "MorvessaCLI/TimeOfDayFormat.hpp"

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

void runStatus(const argparse::ParsedValues&) {
    const AgentResponse answer = request(AgentRequest::status());
    const auto* status = answer.getIf<AgentResponse::Status>();
    if (status == nullptr) throw AgentClientError::invalidResponse();
    print(statusText(status->status, [](Date end) { return shortTimeOfDay(end); },
                     controlCharactersFor(STDOUT_FILENO)));
    finishOutput();
}

// Whatever the agent answers short of a refusal, the authorization is its
// business now; there is nothing to show.
void runLock(const argparse::ParsedValues&) { request(AgentRequest::lock()); }

}  // namespace
}  // namespace morvessa
