// The fish completion script: `complete` lines whose conditions read the
// words before the cursor to find the command path and the argument there.
#include <string>
#include <vector>

#include "ArgumentParser/CompletionScripts.hpp"
#include "ArgumentParser/CompletionTree.hpp"
#include "ArgumentParser/ShellQuoting.hpp"

namespace argparse {

namespace {

// The helpers, with "NAME" standing for the root command's name; the two
// tables that they consult are generated after them.
constexpr const char* helpers = R"fish(# Prints the command path that the words before the cursor select (names
# joined by blanks), how many values follow its last name, and the option
# when the cursor is on its value, else 0.
function __NAME_context
    set -l path NAME
    set -l values 0
    set -l on_option_value 0
    set -l terminated 0
    for word in (commandline -opc)[2..-1]
        if test "$on_option_value" != 0
            set on_option_value 0
        else if test $terminated = 1
            set values (math $values + 1)
        else if test "$word" = --
            set terminated 1
        else if string match -q -- '-?*' "$word"
            if __NAME_takes_value "$path" "$word"
                set on_option_value $word
            end
        else if __NAME_names_subcommand "$path" "$word"
            set path "$path $word"
            set values 0
        else
            set values (math $values + 1)
        end
    end
    printf '%s\n' $path $values $on_option_value
end

# Succeeds when the words before the cursor select the command path $argv[1].
function __NAME_using
    set -l context (__NAME_context)
    test "$context[1]" = "$argv[1]"
end

# Succeeds when the cursor is on a value of the command path $argv[1] (not
# on an option's value) and, when $argv[2] is given, on its positional
# argument of that number (counted from 0), or any later one with "+" after
# the number.
function __NAME_on_value
    set -l context (__NAME_context)
    test "$context[1]" = "$argv[1]"; and test "$context[3]" = 0; or return 1
    set -q argv[2]; or return 0
    set -l number (string trim -r -c + -- $argv[2])
    if string match -q -- '*+' $argv[2]
        test $context[2] -ge $number
    else
        test $context[2] = $number
    end
end

# Succeeds when the cursor is on the value of the option $argv[2] of the
# command path $argv[1]: for options that fish is not told about, so that
# their names are not offered.
function __NAME_on_option_value
    set -l context (__NAME_context)
    test "$context[1]" = "$argv[1]"; and test "$context[3]" = "$argv[2]"
end

# Prints the current token as typed, up to the cursor (`commandline -ct`
# gives the whole token while fish completes; fish itself then keeps only
# the candidates that match the whole token).
function __NAME_token_before_cursor
    set -l token (commandline -t | string collect)
    set -l cursor (commandline -C 2>/dev/null); or begin
        # No cursor outside an interactive line (complete -C): the whole token.
        string join '' -- $token
        return
    end
    set -l before (commandline -b | string collect)
    set before (string sub -l $cursor -- "$before" | string collect)
    set -l length (string length -- "$token")
    set -l available (string length -- "$before")
    while test $length -gt 0
        if test $length -le $available
            set -l end (string sub -s (math $available - $length + 1) -- "$before" | string collect)
            set -l start (string sub -l $length -- "$token" | string collect)
            test "$end" = "$start"; and break
        end
        set length (math $length - 1)
    end
    string sub -l $length -- "$token" | string collect
end

# Asks NAME for the candidates of an argument and prints them. $argv[1] is the
# argument's identifier, the other arguments are the subcommand names on the path.
# The program is run as typed, "~" expanded; whatever fails, nothing is printed.
# A name holding a tab is left out: fish would read the tab as the start of
# a description and put a different name on the line.
function __NAME_custom_complete
    set -l words (commandline -opc)
    set -l program (string replace -r -- '^~(?=/|$)' "$HOME" $words[1])
    command -q -- "$program" 2>/dev/null; or return 0
    set -l typed (__NAME_token_before_cursor | string unescape | string collect)
    # The offset counts characters, whatever the locale.
    set -l offset (string length -- "$typed")
    COMPLETION_SHELL=fish COMPLETION_SHELL_VERSION=$FISH_VERSION \
        command $program ---completion $argv[2..-1] -- $argv[1] (count $words) $offset $words "$typed" 2>/dev/null </dev/null |
        string match -rv -- '\t'
end
)fish";

// The command's name in `complete -c`, always in quotes.
std::string quotedName(const std::string& name) {
    // fishQuoted may leave a plain name unquoted. When its result does not begin with a single
    // quote it is wrapped in one, so tool becomes 'tool', and a result already in single quotes is
    // used as it is.
    std::string quoted = fishQuoted(name);
    return quoted.front() == '\'' ? quoted : "'" + quoted + "'";
}

// Quotes each word with fishQuoted and puts a blank before it, so a non-empty result begins with a
// blank; values drops that blank where it builds a single -a argument.
std::string wordList(const std::vector<std::string>& words) {
    std::string out;
    for (const std::string& w : words) out += ' ' + fishQuoted(w);
    return out;
}

// A condition for `complete -n`, in double quotes so that command paths
// inside it can keep their single quotes.
std::string condition(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\' || c == '$') out += '\\';
        out += c;
    }
    return out + "\"";
}

// A `case` of a switch over "<command path> <word>".
std::string caseLine(const std::vector<std::pair<std::string, std::string>>& pairs) {
    // Each pair becomes one quoted pattern, with the path and the word joined by a blank, to match
    // the "$argv[1] $argv[2]" that the generated switch tests; the pair tool remote and --name
    // gives 'tool remote --name'.
    std::string out = "        case";
    for (const auto& [path, word] : pairs) out += ' ' + fishQuoted(path + " " + word);
    return out + "\n";
}

// Writes the two lookup functions that __NAME_context consults while it walks the line, with the
// entries of every command node in one switch each. Every option, shown or not, is listed as
// taking a value so that the word after it is skipped; flags are left out. With no entries the
// switch is omitted and the function always fails.
std::string tables(const std::string& root, const std::vector<CompletionNode>& nodes) {
    std::vector<std::pair<std::string, std::string>> valued, subcommands;
    for (const CompletionNode& node : nodes) {
        const std::string path = joinedPath(node.path, " ");
        for (const ArgumentDeclaration& a : node.arguments)
            if (a.kind == ArgumentKind::option)
                for (const Name& n : a.names) valued.push_back({path, n.synopsis()});
        for (const CompletionSubcommand& s : node.subcommands) subcommands.push_back({path, s.name});
    }
    std::string out = "\n# Succeeds when the option $argv[2] of the command path $argv[1] takes a value.\n"
                      "function __" + root + "_takes_value\n";
    if (!valued.empty()) out += "    switch \"$argv[1] $argv[2]\"\n" + caseLine(valued) + "            return 0\n    end\n";
    out += "    return 1\nend\n";
    out += "\n# Succeeds when $argv[2] names a subcommand of the command path $argv[1].\n"
           "function __" + root + "_names_subcommand\n";
    if (!subcommands.empty())
        out += "    switch \"$argv[1] $argv[2]\"\n" + caseLine(subcommands) + "            return 0\n    end\n";
    out += "    return 1\nend\n";
    return out;
}

// The `complete` options that offer an argument's values; empty when nothing does.
std::string values(const CompletionNode& node, const ArgumentDeclaration& argument) {
    // The checks run in order and the first match wins. A file-name argument without extensions
    // gets -F, which lets fish offer files despite the global -f; one with extensions falls
    // through to the switch.
    const CompletionKind& kind = argument.completion;
    const std::string helper = "__" + node.path.front();
    if (completesFileNames(argument) && kind.values.empty()) return " -F";
    switch (kind.kind) {
        case CompletionKind::Kind::file: {
            std::string suffixes;
            for (const std::string& extension : kind.values) suffixes += " ." + extension;
            return " -a " + fishQuoted("(__fish_complete_suffix" + suffixes + ")");
        }
        case CompletionKind::Kind::directory:
            return " -a '(__fish_complete_directories)'";
        case CompletionKind::Kind::shellCommand:
            return " -a " + fishQuoted("(" + kind.command + ")");
        default:
            break;
    }
    if (completesByCallback(argument)) {
        std::vector<std::string> path(node.path.begin() + 1, node.path.end());
        // -k keeps the call-back's order. The command substitution inside the quoted -a argument
        // runs only when fish completes, and it passes the identifier and the subcommand names
        // after the root.
        return " -k -a " + fishQuoted("(" + helper + "_custom_complete " +
                                      fishQuoted(completionIdentifier(node.arguments, argument)) + wordList(path) + ")");
    }
    std::vector<std::string> words = completionWords(argument);
    if (words.empty()) return "";
    // The list goes into a single -a argument with its leading blank dropped, and fish splits it
    // into the candidates.
    return " -k -a " + fishQuoted(wordList(words).substr(1));
}

std::string completeLines(const CompletionNode& node) {
    const std::string root = node.path.front();
    const std::string path = fishQuoted(joinedPath(node.path, " "));
    const std::string start = "complete -c " + quotedName(root) + " -n ";
    std::string out = "\n# " + joinedPath(node.path, " ") + "\n";
    // number counts the non-repeating positionals, and a repeating one is given as its number
    // followed by "+", which __NAME_on_value reads as that position or any later one; src followed
    // by a repeating rest gives conditions ending in 0 and 1+.
    int number = 0;
    for (const ArgumentDeclaration& a : node.arguments) {
        if (a.kind == ArgumentKind::positional) {
            // The words after "--" belong to the program that a command runs.
            if (a.strategy == ParsingStrategy::postTerminator) continue;
            std::string offered = values(node, a);
            std::string position = std::to_string(number) + (a.repeating ? "+" : "");
            if (!offered.empty())
                out += start + condition("__" + root + "_on_value " + path + " " + position) + offered + "\n";
            if (a.repeating) break;
            ++number;
            continue;
        }
        // An option that is not shown gets one line per name, whose condition holds only while the
        // cursor is on that option's value, so fish offers the value candidates but never the
        // name.
        if (!a.shown) {
            // fish is not told of the option; its value is offered after it.
            for (const Name& n : a.names)
                out += start + condition("__" + root + "_on_option_value " + path + " " + fishQuoted(n.synopsis())) +
                       values(node, a) + "\n";
            continue;
        }
        // A shown flag or option becomes one line, and its names are given to fish with -l, -s or
        // -o according to their kind.
        std::string line = start + condition("__" + root + "_using " + path);
        for (const Name& n : a.names) {
            switch (n.kind) {
                case Name::Kind::longName: line += " -l " + fishQuoted(n.name); break;
                case Name::Kind::shortName: line += " -s " + fishQuoted(n.name); break;
                case Name::Kind::longWithSingleDash: line += " -o " + fishQuoted(n.name); break;
            }
        }
        // The values go on a line of their own: fish would show the
        // option's description beside each of them.
        std::string offered = a.kind == ArgumentKind::option ? values(node, a) : "";
        // Both -r and -x tell fish that the option needs a value; -r allows file names there and
        // -x does not.
        if (a.kind == ArgumentKind::option) line += completesFileNames(a) ? " -r" : " -x";
        // The line that carries the candidates is written without -d, and the line that carries
        // the description follows without candidates.
        if (!offered.empty()) out += line + offered + "\n";
        if (!a.help.empty()) line += " -d " + fishQuoted(a.help);
        out += line + "\n";
    }
    // Subcommand names are offered wherever any value may go, since the condition gives no
    // position. They are written last to first so that fish lists them in their declared order.
    if (!node.subcommands.empty()) {
        out += "# fish shows the words of later lines first.\n";
        for (auto s = node.subcommands.rbegin(); s != node.subcommands.rend(); ++s)
            out += start + condition("__" + root + "_on_value " + path) + " -k -a " + fishQuoted(s->name) +
                   " -d " + fishQuoted(s->abstract) + "\n";
    }
    return out;
}

}  // namespace

std::string fishCompletionScript(const CommandDeclaration& root) {
    // The helpers and the two tables come first because every condition calls them. The global -f
    // then turns off file names for the command, and each node adds its complete lines.
    std::vector<CompletionNode> nodes = completionNodes(root);
    std::string script = "# Completion of " + root.name + " in fish.\n";
    script += "# Made by: " + root.name + " --generate-completion-script fish\n\n";
    script += withRootName(helpers, root.name);
    script += tables(root.name, nodes);
    script += "\n# Nothing completes file names unless an argument asks for them.\ncomplete -c " +
              quotedName(root.name) + " -f\n";
    for (const CompletionNode& node : nodes) script += completeLines(node);
    // Every block from completeLines ends in a line feed, so removing one leaves the script
    // without a final one.
    script.pop_back();  // no final line feed
    return script;
}

}  // namespace argparse
