/*
 * Builds the JSON description of the command tree with nlohmann::json and serializes it.
 * commandObject walks the tree depth-first, carrying the path of parent commands, so each entry
 * can list its superCommands and get the built-in flags that apply on that path. argumentObject
 * and completionObject translate each declaration, and small helpers map enum values to their key
 * strings. Empty texts and lists are left out rather than written as empty values. toolInfoDump
 * pretty-prints the finished document and then escapes its slashes.
 */
#include "ArgumentParser/ToolInfoDump.hpp"

#include <nlohmann/json.hpp>

#include "ArgumentParser/HelpScreen.hpp"

namespace argparse {
namespace {

using nlohmann::json;

// Like strategyName and argumentKind, this ends with a fallback return for a value outside the
// listed enumerators.
const char* nameKind(Name::Kind kind) {
    switch (kind) {
        case Name::Kind::longName: return "long";
        case Name::Kind::shortName: return "short";
        case Name::Kind::longWithSingleDash: return "longWithSingleDash";
    }
    return "long";
}

const char* strategyName(ParsingStrategy s) {
    switch (s) {
        case ParsingStrategy::defaultStrategy: return "default";
        case ParsingStrategy::scanningForValue: return "scanningForValue";
        case ParsingStrategy::unconditional: return "unconditional";
        case ParsingStrategy::upToNextOption: return "upToNextOption";
        case ParsingStrategy::allRemainingInput: return "allRemainingInput";
        case ParsingStrategy::postTerminator: return "postTerminator";
        case ParsingStrategy::allUnrecognized: return "allUnrecognized";
    }
    return "default";
}

const char* argumentKind(ArgumentKind kind) {
    switch (kind) {
        case ArgumentKind::positional: return "positional";
        case ArgumentKind::option: return "option";
        case ArgumentKind::flag: return "flag";
    }
    return "positional";
}

json nameObject(const Name& n) { return json{{"kind", nameKind(n.kind)}, {"name", n.name}}; }

// Leaves the key out for an empty text instead of writing an empty string.
void putText(json& object, const char* key, const std::string& text) {
    if (!text.empty()) object[key] = text;
}

json completionObject(const CompletionKind& c) {
    using K = CompletionKind::Kind;
    switch (c.kind) {
        // null means no completion, and argumentObject then leaves the completionKind key out.
        case K::none: return nullptr;
        case K::list: return json{{"list", json{{"values", c.values}}}};
        case K::file: {
            json inner = json::object();
            // A file completion without extensions gives an empty object, not an empty list.
            if (!c.values.empty()) inner["extensions"] = c.values;
            return json{{"file", inner}};
        }
        case K::directory: return json{{"directory", json::object()}};
        case K::shellCommand: return json{{"shellCommand", json{{"command", c.command}}}};
        case K::custom: return json{{"custom", json::object()}};
        case K::customAsync: return json{{"customAsync", json::object()}};
        case K::customDeprecated: return json{{"customDeprecated", json::object()}};
    }
    return nullptr;
}

json argumentObject(const ArgumentDeclaration& a) {
    json o = json::object();
    o["kind"] = argumentKind(a.kind);
    o["shouldDisplay"] = a.shown;
    putText(o, "sectionTitle", a.sectionTitle);
    o["isOptional"] = a.optional;
    o["isRepeating"] = a.repeating;
    o["parsingStrategy"] = strategyName(a.strategy);
    if (!a.names.empty()) {
        json names = json::array();
        for (const Name& n : a.names) names.push_back(nameObject(n));
        o["names"] = names;
    }
    // preferredName returns a pointer. When it is null, the preferredName key is left out.
    if (const Name* preferred = a.preferredName()) o["preferredName"] = nameObject(*preferred);
    putText(o, "valueName", a.valueNameText());
    if (a.defaultText) putText(o, "defaultValue", *a.defaultText);
    if (!a.allowedValues.empty()) {
        json values = json::array();
        json descriptions = json::object();
        for (const AllowedValue& v : a.allowedValues) {
            values.push_back(v.value);
            // Only values that have a description appear in allValueDescriptions, keyed by the
            // value. When none has one, the key is dropped.
            if (!v.description.empty()) descriptions[v.value] = v.description;
        }
        o["allValues"] = values;
        if (!descriptions.empty()) o["allValueDescriptions"] = descriptions;
    }
    if (json completion = completionObject(a.completion); !completion.is_null()) o["completionKind"] = completion;
    putText(o, "abstract", a.help);
    putText(o, "discussion", a.discussion);
    return o;
}

// Declares the built-in help subcommand so that the dump lists it like a declared one. It takes
// any number of subcommand names as an optional, repeating positional with no help text.
CommandDeclaration helpSubcommand() {
    CommandDeclaration help;
    help.name = "help";
    help.abstract = helpSubcommandAbstract;
    help.arguments.push_back(positional("subcommands", "").makeOptional().makeRepeating());
    return help;
}

json commandObject(const CommandDeclaration& command, const CommandPath& supers, bool builtInHelp) {
    json o = json::object();
    if (!supers.empty()) {
        json names = json::array();
        for (const CommandDeclaration* c : supers) names.push_back(c->name);
        o["superCommands"] = names;
    }
    o["shouldDisplay"] = command.shown;
    o["commandName"] = command.name;
    putText(o, "abstract", command.abstract);
    putText(o, "discussion", command.discussion);

    CommandPath path = supers;
    path.push_back(&command);
    json subcommands = json::array();
    // Every declared subcommand is dumped with builtInHelp set to true. Only the help entry added
    // below gets false, so it lists no --help or --version.
    for (const CommandDeclaration& sub : command.subcommands) subcommands.push_back(commandObject(sub, path, true));
    // Only the root gets the help subcommand, because supers is empty only there, and only when
    // the root has subcommands. It comes after the declared ones.
    if (path.size() == 1 && !command.subcommands.empty())
        subcommands.push_back(commandObject(helpSubcommand(), path, false));
    if (!subcommands.empty()) o["subcommands"] = subcommands;

    json arguments = json::array();
    for (const ArgumentDeclaration& a : command.arguments) arguments.push_back(argumentObject(a));
    // The built-in flags follow the declared arguments and are computed for the path that ends at
    // this command.
    if (builtInHelp) {
        for (const ArgumentDeclaration& a : builtInFlags(path)) arguments.push_back(argumentObject(a));
    }
    if (!arguments.empty()) o["arguments"] = arguments;
    return o;
}

}  // namespace

std::string toolInfoDump(const CommandDeclaration& root) {
    json document = json::object();
    document["serializationVersion"] = 0;
    document["command"] = commandObject(root, {}, true);
    const std::string text = document.dump(2, ' ', false, json::error_handler_t::replace);
    // The dump escapes "/" as "\/"; a slash can only stand inside a string here.
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        // Each "/" gets a backslash in front of it, so "a/b" becomes "a\/b", which any JSON reader
        // turns back into "a/b".
        if (c == '/') out += '\\';
        out += c;
    }
    return out;
}

}  // namespace argparse
