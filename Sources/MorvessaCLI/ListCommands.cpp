// The commands `list` and `item`: the vault's items and one item's fields.
#include <stdexcept>

#include "ArgumentParser/ParsedValues.hpp"
#include "MorvessaCLI/CommandDeclarations.hpp"

namespace morvessa {
namespace {

void runList(const argparse::ParsedValues& values);
void runItem(const argparse::ParsedValues& values);

}  // namespace

argparse::CommandDeclaration listCommand() {
    // The raw values of the item kinds, in their order; completed from the
    // same list.
    const std::vector<std::string> kinds = {"login", "note", "card", "identity", "ssh-key"};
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
        argparse::positional("item", "The item's name or ID.").completing(argparse::CompletionKind::asyncCallback()),
        argparse::flag("reveal", "Include secrets such as passwords and notes."),
        argparse::flag("json", "Print JSON."),
    };
    c.run = runItem;
    return c;
}

// ---- The commands' work --------------------------------------------------
namespace {

void runList(const argparse::ParsedValues&) { throw std::runtime_error("not built yet"); }

void runItem(const argparse::ParsedValues&) { throw std::runtime_error("not built yet"); }

}  // namespace
}  // namespace morvessa
