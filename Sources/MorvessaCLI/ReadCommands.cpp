// The commands `read` and `get`: print one value of an item.
#include <string>
#include <vector>

#include "ArgumentParser/ParsedValues.hpp"
#include "ArgumentParser/ValidationError.hpp"
#include "CLIProtocol/ItemReference.hpp"
#include "MorvessaCLI/AgentClient.hpp"
#include "MorvessaCLI/CommandDeclarations.hpp"
#include "MorvessaCLI/Fields.hpp"
#include "MorvessaCLI/ItemCompletion.hpp"
#include "MorvessaCLI/RequestStep.hpp"
#include "MorvessaCLI/ValueOutput.hpp"

namespace morvessa {
namespace {

// Declared ahead so that the command declarations below can name them before their definitions.
void runRead(const argparse::ParsedValues& values);
void runGet(const argparse::ParsedValues& values);

}  // namespace

// The declaration only describes the command; runRead receives the parsed values once the command
// is chosen.
argparse::CommandDeclaration readCommand() {
    argparse::CommandDeclaration c;
    c.name = "read";
    c.abstract = "Print one value of an item.";
    c.discussion = "The reference is morvessa://<item>/<field>, where the item is its name or ID.";
    c.arguments = {argparse::positional("reference", "A reference like morvessa://GitHub/password.")};
    c.run = runRead;
    return c;
}

argparse::CommandDeclaration getCommand() {
    argparse::CommandDeclaration c;
    c.name = "get";
    c.abstract = "Print one field of an item.";
    c.discussion = "A custom field is read by its name, e.g. morvessa get \"API key\" GitHub.";
    // Completion only suggests words: the field completes from Fields::common, and the item
    // completes through completeItems, called asynchronously.
    c.arguments = {
        argparse::positional("field",
                             "username, password, totp, uri, notes, a card or identity field, or a custom field's name.")
            .completing(argparse::CompletionKind::words({Fields::common.begin(), Fields::common.end()})),
        argparse::positional("item", "The item's name or ID.")
            .completing(argparse::CompletionKind::asyncCallback(completeItems)),
    };
    c.run = runGet;
    return c;
}

// ---- The commands' work --------------------------------------------------
namespace {

// Asks the agent for one value and writes it exactly as it is.
void printValue(const std::string& item, const std::string& field) {
    // request has already ended the process on a refusal or an unreachable agent. Any answer that
    // reaches this line but isn't a Value is treated as an invalid response.
    const AgentResponse answer = request(AgentRequest::read(item, field));
    const auto* value = answer.getIf<AgentResponse::Value>();
    if (value == nullptr) throw AgentClientError::invalidResponse();
    writeValue(value->text);
}

void runRead(const argparse::ParsedValues& values) {
    // A reference that doesn't parse is reported as a usage error, with an example of the expected
    // form, before the agent is asked.
    const auto reference = ItemReference::parse(values.positional("reference"));
    if (!reference) throw argparse::ValidationError("Expected a reference like morvessa://GitHub/password.");
    printValue(reference->item, reference->field);
}

// The words go to the agent as typed: no reference parsing, no trimming.
void runGet(const argparse::ParsedValues& values) {
    // The command line takes the field first, but printValue takes the item first. Example:
    // morvessa get "API key" GitHub gives printValue("GitHub", "API key").
    printValue(values.positional("item"), values.positional("field"));
}

}  // namespace
}  // namespace morvessa
