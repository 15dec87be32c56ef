/*
 * Flattens the command tree into completion nodes, one per shown command path, in depth-first
 * pre-order. It also gives the script generators helpers to name an argument for the call-back,
 * list its fixed words, choose file or call-back completion, join a path and fill in the root's
 * name. Only the root gains the hidden script option. When the root has subcommands it also gains
 * a help entry and a help node, appended after every other node.
 */
#include "ArgumentParser/CompletionTree.hpp"

#include "ArgumentParser/Completion.hpp"
#include "ArgumentParser/HelpScreen.hpp"

namespace argparse {

namespace {

// The path is taken by value, and each call pushes its own command, so sibling subtrees never see
// each other's names.
void addNodes(const CommandDeclaration& command, CommandPath path, std::vector<CompletionNode>& out) {
    path.push_back(&command);
    CompletionNode node;
    for (const CommandDeclaration* c : path) node.path.push_back(c->name);
    for (const ArgumentDeclaration& a : command.arguments)
        if (a.shown) node.arguments.push_back(a);
    // Built-in flags follow the shown arguments; --version is among them only when some command on
    // the path declares a version.
    for (ArgumentDeclaration& a : builtInFlags(path)) node.arguments.push_back(std::move(a));
    for (const CommandDeclaration& sub : command.subcommands)
        if (sub.shown) node.subcommands.push_back({sub.name, sub.abstract});
    const bool isRoot = path.size() == 1;
    if (isRoot) {
        // The option that prints a script takes a shell's name. It is not
        // offered among the options, as help does not show it, but its value
        // is completed.
        ArgumentDeclaration script = option("generate-completion-script", "");
        script.shown = false;
        node.arguments.push_back(script.completing(CompletionKind::words(supportedShells)));
    }
    // Help is added whenever the root declares subcommands, even if every one of them is hidden.
    if (isRoot && !command.subcommands.empty()) node.subcommands.push_back({"help", helpSubcommandAbstract});
    out.push_back(std::move(node));

    // Recursion starts only after this node is pushed, so each command comes before its
    // descendants; a hidden subcommand drops its whole subtree.
    for (const CommandDeclaration& sub : command.subcommands)
        if (sub.shown) addNodes(sub, path, out);
    if (isRoot && !command.subcommands.empty()) {
        // The built-in help subcommand takes command names and has no
        // options of its own.
        CompletionNode help;
        help.path = {command.name, "help"};
        std::vector<std::string> names;
        for (const CommandDeclaration& sub : command.subcommands)
            if (sub.shown) names.push_back(sub.name);
        help.arguments.push_back(positional("subcommand", "").completing(CompletionKind::words(std::move(names))));
        out.push_back(std::move(help));
    }
}

}  // namespace

std::vector<CompletionNode> completionNodes(const CommandDeclaration& root) {
    std::vector<CompletionNode> out;
    addNodes(root, {}, out);
    return out;
}

std::string completionIdentifier(const std::vector<ArgumentDeclaration>& arguments,
                                 const ArgumentDeclaration& argument) {
    if (const Name* name = argument.preferredName()) return name->synopsis();
    int position = 0;
    for (const ArgumentDeclaration& a : arguments) {
        if (a.kind != ArgumentKind::positional) continue;
        // Arguments are matched by address, so `argument` must be an element of `arguments`
        // itself, not a copy; for example, the second positional gives "positional@1".
        if (&a == &argument) return "positional@" + std::to_string(position);
        ++position;
    }
    return "---";
}

std::vector<std::string> completionWords(const ArgumentDeclaration& argument) {
    // A word list wins outright. Allowed values count only when no completion is declared, so a
    // file or custom kind with allowed values yields no words.
    if (argument.completion.kind == CompletionKind::Kind::list) return argument.completion.values;
    std::vector<std::string> words;
    if (argument.completion.kind == CompletionKind::Kind::none)
        for (const AllowedValue& v : argument.allowedValues) words.push_back(v.value);
    return words;
}

bool completesFileNames(const ArgumentDeclaration& argument) {
    if (argument.completion.kind == CompletionKind::Kind::file) return true;
    // A positional that declares no completion gets no file names; only options fall back to them.
    return argument.kind == ArgumentKind::option && argument.completion.kind == CompletionKind::Kind::none &&
           argument.allowedValues.empty();
}

bool completesByCallback(const ArgumentDeclaration& argument) {
    switch (argument.completion.kind) {
        case CompletionKind::Kind::custom:
        case CompletionKind::Kind::customAsync:
        case CompletionKind::Kind::customDeprecated:
            return true;
        default:
            return false;
    }
}

std::string joinedPath(const std::vector<std::string>& path, const std::string& separator) {
    std::string out;
    for (const std::string& name : path) {
        if (!out.empty()) out += separator;
        out += name;
    }
    return out;
}

std::string withRootName(std::string text, const std::string& name) {
    // The search resumes after the inserted name, so a root name that itself contains "NAME" is
    // not replaced again.
    for (size_t at = text.find("NAME"); at != std::string::npos; at = text.find("NAME", at + name.size()))
        text.replace(at, 4, name);
    return text;
}

}  // namespace argparse
