/*
 * Builds argument and command declarations for the parser. Free functions make positionals,
 * options and flags, and chained setters on ArgumentDeclaration adjust them. dashedName turns a
 * camel-case field into the long name and value name shown on the command line.
 */
#include "ArgumentParser/CommandDeclaration.hpp"

#include <cctype>

namespace argparse {

std::string Name::synopsis() const {
    switch (kind) {
        case Kind::longName: return "--" + name;
        case Kind::shortName: return "-" + name;
        // A long name written with one dash shows as "-name", the same way a short name does.
        case Kind::longWithSingleDash: return "-" + name;
    }
    return name;
}

CompletionKind CompletionKind::words(std::vector<std::string> values) {
    CompletionKind k;
    k.kind = Kind::list;
    k.values = std::move(values);
    return k;
}

CompletionKind CompletionKind::asyncCallback(CompletionCallback callback) {
    CompletionKind k;
    k.kind = Kind::customAsync;
    k.callback = std::move(callback);
    return k;
}

// Each setter returns the declaration itself so that calls chain, as in
// option(...).value(...).makeOptional().
ArgumentDeclaration& ArgumentDeclaration::named(std::vector<Name> newNames) {
    names = std::move(newNames);
    return *this;
}

ArgumentDeclaration& ArgumentDeclaration::longName(std::string name) {
    // Replaces every name given before with this single long one.
    names = {Name{Name::Kind::longName, std::move(name)}};
    return *this;
}

ArgumentDeclaration& ArgumentDeclaration::value(std::string name) {
    valueName = std::move(name);
    return *this;
}

ArgumentDeclaration& ArgumentDeclaration::makeOptional() {
    optional = true;
    return *this;
}

ArgumentDeclaration& ArgumentDeclaration::makeRepeating() {
    repeating = true;
    return *this;
}

ArgumentDeclaration& ArgumentDeclaration::afterTerminator() {
    strategy = ParsingStrategy::postTerminator;
    return *this;
}

ArgumentDeclaration& ArgumentDeclaration::keepingBytes() {
    keepsBytes = true;
    return *this;
}

ArgumentDeclaration& ArgumentDeclaration::defaultValue(std::string text) {
    // A default value makes the argument optional as well.
    defaultText = std::move(text);
    optional = true;
    return *this;
}

ArgumentDeclaration& ArgumentDeclaration::allowing(std::vector<AllowedValue> values) {
    allowedValues = std::move(values);
    return *this;
}

ArgumentDeclaration& ArgumentDeclaration::completing(CompletionKind kind) {
    completion = std::move(kind);
    return *this;
}

// Prefers a long name, then a single-dash long name, then a short name, taking the first of each
// kind in declaration order. Returns null when there are no names.
const Name* ArgumentDeclaration::preferredName() const {
    for (const Name& n : names)
        if (n.kind == Name::Kind::longName) return &n;
    for (const Name& n : names)
        if (n.kind == Name::Kind::longWithSingleDash) return &n;
    for (const Name& n : names)
        if (n.kind == Name::Kind::shortName) return &n;
    return nullptr;
}

std::string ArgumentDeclaration::valueNameText() const {
    if (!valueName.empty()) return valueName;
    if (const Name* n = preferredName()) return n->name;
    // A field "vaultName" with no names and no valueName gives "vault-name". With nothing set at
    // all, the result is "value".
    if (!field.empty()) return dashedName(field);
    return "value";
}

static ArgumentDeclaration declared(ArgumentKind kind, std::string field, std::string help) {
    ArgumentDeclaration a;
    a.kind = kind;
    // Positionals get no name. Options and flags get a long name dashed from the field, so the
    // field "useConfig" gives "--use-config".
    if (kind != ArgumentKind::positional)
        a.names = {Name{Name::Kind::longName, dashedName(field)}};
    a.field = std::move(field);
    a.help = std::move(help);
    // Flags are always optional. Positionals and options stay required until a setter changes
    // that.
    if (kind == ArgumentKind::flag) a.optional = true;
    return a;
}

ArgumentDeclaration positional(std::string field, std::string help) {
    return declared(ArgumentKind::positional, std::move(field), std::move(help));
}

ArgumentDeclaration option(std::string field, std::string help) {
    return declared(ArgumentKind::option, std::move(field), std::move(help));
}

ArgumentDeclaration flag(std::string field, std::string help) {
    return declared(ArgumentKind::flag, std::move(field), std::move(help));
}

std::string dashedName(std::string_view id) {
    auto isUpper = [](char c) { return std::isupper(static_cast<unsigned char>(c)) != 0; };
    auto isLower = [](char c) { return std::islower(static_cast<unsigned char>(c)) != 0; };
    std::string out;
    for (size_t i = 0; i < id.size(); ++i) {
        char c = id[i];
        // A dash goes before a capital that follows a lower-case letter, or before the last
        // capital of a run when a lower-case letter follows it. So "socketPath" gives
        // "socket-path", "URLPath" gives "url-path" and "ID" gives "id".
        if (i > 0 && isUpper(c)) {
            bool afterLower = isLower(id[i - 1]);
            bool endsCapitalRun = isUpper(id[i - 1]) && i + 1 < id.size() && isLower(id[i + 1]);
            if (afterLower || endsCapitalRun) out.push_back('-');
        }
        out.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    }
    return out;
}

}  // namespace argparse
