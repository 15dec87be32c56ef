// The commands `read` and `get`: print one value of an item.
#include <stdexcept>
#include <string>
#include <vector>

#include "ArgumentParser/ParsedValues.hpp"
#include "MorvessaCLI/CommandDeclarations.hpp"

namespace morvessa {
namespace {

// The field names offered when completing the field of `get`; never compared
// with what the user types.
namespace Fields {
const std::vector<std::string> common = {"username", "password", "totp",        "uri",
                                         "notes",    "number",   "code",        "expiry",
                                         "cardholder", "email",  "phone",       "private-key",
                                         "public-key", "fingerprint"};
}  // namespace Fields

void runRead(const argparse::ParsedValues& values);
void runGet(const argparse::ParsedValues& values);

}  // namespace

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
    c.arguments = {
        argparse::positional("field",
                             "username, password, totp, uri, notes, a card or identity field, or a custom field's name.")
            .completing(argparse::CompletionKind::words(Fields::common)),
        argparse::positional("item", "The item's name or ID.")
            .completing(argparse::CompletionKind::asyncCallback()),
    };
    c.run = runGet;
    return c;
}

// ---- The commands' work --------------------------------------------------
namespace {

void runRead(const argparse::ParsedValues&) { throw std::runtime_error("not built yet"); }

void runGet(const argparse::ParsedValues&) { throw std::runtime_error("not built yet"); }

}  // namespace
}  // namespace morvessa
