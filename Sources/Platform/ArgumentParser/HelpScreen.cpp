/*
 * Lays out a command path's help screen: the overview, the usage, then the ARGUMENTS, OPTIONS and
 * SUBCOMMANDS sections. Each section is built from Elements, with labels indented 2 columns,
 * abstracts starting at column 26 and discussions at 8. builtInFlags and helpScreen both add
 * --version only when a command on the path declares a version, and they always add -h/--help. A
 * root with subcommands also lists help. Only shown arguments and subcommands appear, wrapped to
 * the given width.
 */
#include "ArgumentParser/HelpScreen.hpp"

#include <vector>

#include "ArgumentParser/TextWrapping.hpp"

namespace argparse {
namespace {

// The column where abstracts begin; a label that reaches it pushes its abstract onto the next
// line.
constexpr long long labelColumn = 26;
constexpr std::size_t labelIndent = 2;
constexpr long long discussionIndent = 8;

struct Element {
    std::string label;
    std::string abstract;
    std::string discussion;
    std::string valueLines;  // laid out already; follow the discussion
};

std::string rendered(const Element& e, long long width) {
    const std::string paddedLabel = std::string(labelIndent, ' ') + e.label;
    std::string abstract;
    if (!e.abstract.empty()) {
        const std::string wrappedAbstract = wrapped(e.abstract, width, labelColumn);
        const std::size_t labelLength = characterCount(paddedLabel);
        // For example, a padded label of 13 characters drops the first 13 of the 26 indent spaces,
        // so the abstract continues on the same line at column 26.
        if (labelLength < static_cast<std::size_t>(labelColumn)) {
            // The abstract starts on the label's line: drop the indent that the
            // label already fills.
            std::size_t skip = std::min(labelLength, wrappedAbstract.size());
            abstract = wrappedAbstract.substr(skip);
        } else if (!wrappedAbstract.empty()) {
            // Too narrow a screen leaves no abstract, and no line for it.
            abstract = "\n" + wrappedAbstract;
        }
    }
    std::string discussion;
    if (!e.discussion.empty()) discussion = wrapped(e.discussion, width, discussionIndent) + "\n";
    std::string values = e.valueLines.empty() ? std::string() : e.valueLines + "\n";
    // Each element ends with a line feed; the discussion and the value lines, when present, each
    // end with their own.
    return paddedLabel + abstract + "\n" + discussion + values;
}

std::string joined(const std::vector<std::string>& parts, const std::string& separator) {
    std::string s;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) s += separator;
        s += parts[i];
    }
    return s;
}

std::string label(const ArgumentDeclaration& a) {
    // Positionals show only the value name in angle brackets. Other kinds list short names before
    // long ones, and only options add a value, e.g. "-c, --count <n>".
    if (a.kind == ArgumentKind::positional) return '<' + a.valueNameText() + '>';
    std::vector<std::string> names;
    for (const Name& n : a.names)
        if (n.kind != Name::Kind::longName) names.push_back(n.synopsis());
    for (const Name& n : a.names)
        if (n.kind == Name::Kind::longName) names.push_back(n.synopsis());
    std::string s = joined(names, ", ");
    if (a.kind == ArgumentKind::option) s += " <" + a.valueNameText() + ">";
    return s;
}

std::string abstractWithSuffix(const ArgumentDeclaration& a) {
    std::string suffix;
    // Allowed values take precedence, with the default inside the same parentheses. For example,
    // help "Mode." with values a, b and default a gives "Mode. (values: a, b; default: a)". An
    // empty default text is left out.
    if (!a.allowedValues.empty()) {
        std::vector<std::string> values;
        for (const AllowedValue& v : a.allowedValues) values.push_back(v.value);
        suffix = "(values: " + joined(values, ", ");
        if (a.defaultText && !a.defaultText->empty()) suffix += "; default: " + *a.defaultText;
        suffix += ")";
    } else if (a.defaultText && !a.defaultText->empty()) {
        suffix = "(default: " + *a.defaultText + ")";
    }
    if (suffix.empty()) return a.help;
    if (a.help.empty()) return suffix;
    return a.help + " " + suffix;
}

// One line per allowed value with its description, for arguments whose values
// carry descriptions that the discussion does not already list.
std::string valueList(const ArgumentDeclaration& a, long long width) {
    bool described = false;
    for (const AllowedValue& v : a.allowedValues) described = described || !v.description.empty();
    // front() is reached only when described is true, so the list has at least one value. The list
    // is skipped when the discussion already contains the first value's text.
    if (!described || a.discussion.find(a.allowedValues.front().value) != std::string::npos) return "";
    const std::size_t descriptionColumn = static_cast<std::size_t>(labelColumn);
    std::vector<std::string> lines;
    for (const AllowedValue& v : a.allowedValues) {
        std::string line = std::string(discussionIndent, ' ') + v.value;
        const std::size_t length = characterCount(line);
        // A value shorter than column 26 is padded up to it; a longer one moves its description to
        // the next line, indented to 26.
        if (length < descriptionColumn)
            line.append(descriptionColumn - length, ' ');
        else
            line += "\n" + std::string(descriptionColumn, ' ');
        // Continuation lines line up with the description, after "- ".
        const std::string description = wrapped(v.description, width, labelColumn + 2);
        // The description is wrapped with a 28-column indent, and that indent is cut from the
        // first line, which follows "- " directly.
        line += "- " + description.substr(std::min(descriptionColumn + 2, description.size()));
        lines.push_back(line);
    }
    return joined(lines, "\n");
}

Element element(const ArgumentDeclaration& a, long long width) {
    return Element{label(a), abstractWithSuffix(a), a.discussion, valueList(a, width)};
}

std::string section(const std::string& title, const std::vector<Element>& elements, long long width) {
    if (elements.empty()) return "";
    std::string s = title + ":\n";
    for (const Element& e : elements) s += rendered(e, width);
    return s;
}

}  // namespace

// Later commands on the path overwrite earlier ones, so the deepest command that declares a
// version wins.
std::string versionOnPath(const CommandPath& path) {
    std::string version;
    for (const CommandDeclaration* c : path)
        if (!c->version.empty()) version = c->version;
    return version;
}

std::vector<ArgumentDeclaration> builtInFlags(const CommandPath& path) {
    auto flag = [](std::vector<Name> names, std::string abstract) {
        ArgumentDeclaration a;
        a.kind = ArgumentKind::flag;
        a.names = std::move(names);
        a.help = std::move(abstract);
        a.optional = true;
        return a;
    };
    std::vector<ArgumentDeclaration> flags;
    if (!versionOnPath(path).empty()) flags.push_back(flag({{Name::Kind::longName, "version"}}, "Show the version."));
    flags.push_back(flag({{Name::Kind::shortName, "h"}, {Name::Kind::longName, "help"}}, "Show help information."));
    return flags;
}

std::string helpScreen(const CommandPath& path, long long width) {
    const CommandDeclaration& command = *path.back();

    std::string overview;
    std::string text = command.abstract;
    if (!command.discussion.empty()) {
        if (!text.empty()) text += "\n";
        text += "\n" + command.discussion;
    }
    // A blank line separates the abstract from the discussion; with no abstract, the discussion
    // begins after "OVERVIEW: " and one line feed.
    if (!text.empty()) overview = wrapped("OVERVIEW: " + text, width) + "\n\n";

    const std::string usageText = "USAGE: " + hangingIndent(usage(path), 7) + "\n\n";

    std::vector<Element> arguments, options, subcommands;
    for (const ArgumentDeclaration& a : command.arguments) {
        if (!a.shown) continue;
        (a.kind == ArgumentKind::positional ? arguments : options).push_back(element(a, width));
    }
    if (!versionOnPath(path).empty()) options.push_back({"--version", "Show the version.", "", ""});
    options.push_back({"-h, --help", "Show help information.", "", ""});
    for (const CommandDeclaration& sub : command.subcommands)
        if (sub.shown) subcommands.push_back({sub.name, sub.abstract, "", ""});
    // As in the completion tree, help counts hidden subcommands too: it is listed whenever the
    // root declares any subcommand.
    if (path.size() == 1 && !command.subcommands.empty())
        subcommands.push_back({"help", helpSubcommandAbstract, "", ""});

    std::vector<std::string> sections;
    // Empty sections are dropped, so the blank-line separators fall only between sections that are
    // present.
    for (const std::string& s : {section("ARGUMENTS", arguments, width), section("OPTIONS", options, width),
                                 section("SUBCOMMANDS", subcommands, width)})
        if (!s.empty()) sections.push_back(s);

    std::string seeHelp;
    if (!subcommands.empty()) {
        std::vector<std::string> names;
        for (const CommandDeclaration* c : path) names.push_back(c->name);
        // "help" goes right after the root's name, e.g. the path tool, get gives "tool help get
        // <subcommand>"; this needs a path that is not empty.
        names.insert(names.begin() + 1, "help");
        seeHelp = "\n  See '" + joined(names, " ") + " <subcommand>' for detailed help.";
    }
    return overview + usageText + joined(sections, "\n") + seeHelp;
}

}  // namespace argparse
