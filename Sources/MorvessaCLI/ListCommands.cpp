// The commands `list` and `item`: the vault's items and one item's fields.
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

#include "ArgumentParser/ParsedValues.hpp"
#include "ArgumentParser/ValidationError.hpp"
#include "CLIProtocol/RecordJSON.hpp"
#include "MorvessaCLI/AgentClient.hpp"
#include "MorvessaCLI/CommandDeclarations.hpp"
#include "MorvessaCLI/ItemCompletion.hpp"
#include "MorvessaCLI/ItemText.hpp"
#include "MorvessaCLI/JSONOutput.hpp"
#include "MorvessaCLI/RequestStep.hpp"
#include "MorvessaCLI/StandardOutput.hpp"

namespace morvessa {
namespace {

void runList(const argparse::ParsedValues& values);
void runItem(const argparse::ParsedValues& values);

}  // namespace

argparse::CommandDeclaration listCommand() {
    // A kind is read from its raw value, exactly; the raw values in their
    // order are also what help shows and completion offers.
    std::vector<std::string> kinds;
    for (ItemKind kind : ItemKind::allCases) kinds.emplace_back(kind.rawValue());
    std::vector<argparse::AllowedValue> allowed;
    for (const std::string& k : kinds) allowed.push_back({k, ""});

    argparse::CommandDeclaration c;
    c.name = "list";
    c.abstract = "List the vault's items, without secrets.";
    c.arguments = {
        argparse::option("search", "Only items whose name contains this text.").makeOptional(),
        argparse::option("kind", "Only items of this kind.")
            .makeOptional()
            .allowing(allowed)
            .completing(argparse::CompletionKind::words(kinds)),
        argparse::flag("json", "Print JSON."),
    };
    c.run = runList;
    return c;
}

argparse::CommandDeclaration itemCommand() {
    argparse::CommandDeclaration c;
    c.name = "item";
    c.abstract = "Show an item's fields.";
    c.arguments = {
        argparse::positional("item", "The item's name or ID.")
            .completing(argparse::CompletionKind::asyncCallback(completeItems)),
        argparse::flag("reveal", "Include secrets such as passwords and notes."),
        argparse::flag("json", "Print JSON."),
    };
    c.run = runItem;
    return c;
}

// ---- The commands' work --------------------------------------------------
namespace {

// The kind named by --kind. The parser has already refused any other word.
std::optional<ItemKind> kindOption(const argparse::ParsedValues& values) {
    const std::optional<std::string> word = values.option("kind");
    if (!word) return std::nullopt;
    if (auto kind = ItemKind::fromRawValue(*word)) return kind;
    throw argparse::ValidationError("The value '" + *word + "' is not an item kind.");
}

void runList(const argparse::ParsedValues& values) {
    // An empty search word is sent as an empty text, not left out.
    const AgentResponse answer = request(AgentRequest::list(values.option("search"), kindOption(values)));
    const auto* items = answer.getIf<AgentResponse::Items>();
    if (items == nullptr) throw AgentClientError::invalidResponse();
    if (values.flag("json")) {
        printJSON(items->items);
    } else {
        const ControlCharacters controls = controlCharactersFor(STDOUT_FILENO);
        for (const ItemSummary& summary : items->items) print(listLine(summary, controls));
    }
    finishOutput();
}

void runItem(const argparse::ParsedValues& values) {
    const AgentResponse answer = request(AgentRequest::item(values.positional("item"), values.flag("reveal")));
    const auto* item = answer.getIf<AgentResponse::Item>();
    if (item == nullptr) throw AgentClientError::invalidResponse();
    if (values.flag("json")) {
        printJSON(item->detail);
    } else {
        print(itemText(item->detail, controlCharactersFor(STDOUT_FILENO)));
    }
    finishOutput();
}

}  // namespace
}  // namespace morvessa
