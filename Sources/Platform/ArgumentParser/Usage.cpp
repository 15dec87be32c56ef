/*
 * Builds the usage line of a command path. plainSynopsis renders one argument's name and value
 * name. synopsis adds the repeating, optional and terminator marks to it. usage joins the path's
 * command names with the synopses of the last command's shown arguments.
 */
#include "ArgumentParser/Usage.hpp"

namespace argparse {

std::string plainSynopsis(const ArgumentDeclaration& a) {
    if (a.kind == ArgumentKind::positional) return '<' + a.valueNameText() + '>';
    const Name* name = a.preferredName();
    // An option or flag with no preferred name contributes an empty name here.
    std::string s = name ? name->synopsis() : std::string();
    if (a.kind == ArgumentKind::option) s += " <" + a.valueNameText() + ">";
    return s;
}

std::string synopsis(const ArgumentDeclaration& a) {
    std::string s = plainSynopsis(a);
    if (a.repeating) s += " ...";
    if (a.optional) s = "[" + s + "]";
    if (a.strategy == ParsingStrategy::postTerminator) s = "-- " + s;
    return s;
}

std::string pathNames(const CommandPath& path) {
    std::string s;
    for (const CommandDeclaration* c : path) {
        if (!s.empty()) s += ' ';
        s += c->name;
    }
    return s;
}

std::string usage(const CommandPath& path) {
    const CommandDeclaration& command = *path.back();
    std::vector<const ArgumentDeclaration*> shown;
    for (const ArgumentDeclaration& a : command.arguments)
        if (a.shown) shown.push_back(&a);

    std::string s = pathNames(path);
    // With more than twelve shown arguments, only positionals and required options are spelled out
    // after "[<options>]". If none or still more than twelve remain, the whole list collapses to "
    // <options>".
    if (shown.size() > 12) {
        std::vector<const ArgumentDeclaration*> kept;
        for (const ArgumentDeclaration* a : shown)
            if (a->kind == ArgumentKind::positional || !a->optional) kept.push_back(a);
        if (!kept.empty() && kept.size() <= 12) {
            s += " [<options>]";
            for (const ArgumentDeclaration* a : kept) s += ' ' + synopsis(*a);
        } else {
            s += " <options>";
        }
    } else {
        for (const ArgumentDeclaration* a : shown) s += ' ' + synopsis(*a);
    }
    if (!command.subcommands.empty()) s += " <subcommand>";
    return s;
}

}  // namespace argparse
