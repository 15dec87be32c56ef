// The zsh completion script: one function per command, each handing its
// options and arguments to _arguments. It can be autoloaded from $fpath as
// _NAME or sourced, in which case it registers itself with compdef.
#include <string>
#include <vector>

#include "ArgumentParser/CompletionScripts.hpp"
#include "ArgumentParser/CompletionTree.hpp"
#include "ArgumentParser/ShellQuoting.hpp"

namespace argparse {

namespace {

// The helpers, with "NAME" standing for the root command's name.
constexpr const char* helpers = R"zsh(# Offers the words given as arguments, in their order.
__NAME_complete_words() {
    compadd -V words -- "$@"
}

# Asks NAME for the candidates of an argument and offers them as they come,
# in their order. $1 is the argument's identifier, the other arguments are
# the subcommand names on the path. The program is run as typed, "~"
# expanded; whatever fails, nothing is printed.
__NAME_custom_complete() {
    local identifier="$1"
    shift
    local typed="${(Q)PREFIX}" program="${(Q)__NAME_words[1]}"
    [[ $program == '~' || $program == '~/'* ]] && program="${HOME}${program#\~}"
    # The offset counts characters, whatever the locale: every byte except
    # the continuation bytes of UTF-8.
    local bytes
    () {
        setopt localoptions nomultibyte
        bytes="${typed//[$'\x80'-$'\xbf']/}"
    }
    local -a candidates
    candidates=("${(@f)"$(
        COMPLETION_SHELL=zsh COMPLETION_SHELL_VERSION="${ZSH_VERSION}" \
            command "${program}" ---completion "$@" -- "${identifier}" "$((__NAME_current - 1))" "${#bytes}" \
            "${(@)__NAME_words[1,__NAME_current - 1]}" "${typed}" 2>/dev/null </dev/null
    )"}")
    # NAME ends its answer with the candidate " ", which is not offered.
    [[ ${candidates[-1]-} == ' ' ]] || return 1
    candidates=("${(@)candidates[1,-2]}")
    (( ${#candidates} )) || return 1
    # NAME matched the candidates without regard to case. zsh matches them
    # too when they differ from what was typed only in the case of ASCII
    # letters, and then keeps what was typed; else (other letters,
    # canonically equivalent spellings) a single candidate replaces the
    # word, and several are listed with the word left as typed.
    local candidate matcher='m:{[:lower:][:upper:]}={[:upper:][:lower:]}'
    [[ $typed == *[^\ -~]* ]] && matcher=''
    for candidate in "${candidates[@]}"; do
        if [[ $candidate != "${typed}"* && ( -z $matcher || ${(L)candidate} != "${(L)typed}"* ) ]]; then
            compadd -U -V candidates -- "${candidates[@]}"
            (( ${#candidates} == 1 )) || compstate[insert]=''
            return 0
        fi
    done
    compadd -M "$matcher" -V candidates -- "${candidates[@]}"
}
)zsh";

// A text inside an _arguments spec or a _describe item, where ":", "[", "]"
// and "\" have meanings of their own.
std::string specText(const std::string& text) {
    // A backslash goes before each of the four characters, so a help text a:b becomes a\:b and
    // cannot end the field early.
    std::string out;
    for (char c : text) {
        if (c == ':' || c == '[' || c == ']' || c == '\\') out += '\\';
        out += c;
    }
    return out;
}

// An _arguments spec, always in single quotes.
std::string quotedSpec(const std::string& spec) {
    // posixQuoted may leave a spec unquoted; it is then wrapped in single quotes, so every line in
    // the args array is quoted the same way.
    std::string quoted = posixQuoted(spec);
    return quoted.front() == '\'' ? quoted : "'" + quoted + "'";
}

std::string wordList(const std::vector<std::string>& words) {
    std::string out;
    for (const std::string& w : words) out += ' ' + posixQuoted(w);
    return out;
}

// The action of an _arguments spec that completes an argument's value.
std::string action(const CompletionNode& node, const ArgumentDeclaration& argument) {
    // The checks run in order and the first match wins: plain file names, files by extension,
    // directories, a shell command, the call-back, and then fixed words.
    const CompletionKind& kind = argument.completion;
    const std::string helper = "__" + node.path.front();
    if (completesFileNames(argument) && kind.values.empty()) return "_files";
    switch (kind.kind) {
        case CompletionKind::Kind::file: {
            std::string pattern;
            for (const std::string& extension : kind.values) pattern += (pattern.empty() ? "" : "|") + extension;
            // The extensions are joined into one zsh glob alternation, so txt and md give the
            // pattern *.(txt|md), quoted by posixQuoted.
            return "_files -g " + posixQuoted("*.(" + pattern + ")");
        }
        case CompletionKind::Kind::directory:
            return "_files -/";
        case CompletionKind::Kind::shellCommand:
            // The braces make _arguments run the action as code, and (@f) splits the command's
            // output into one word per line.
            return "{" + helper + "_complete_words \"${(@f)$(" + kind.command + ")}\"}";
        default:
            break;
    }
    if (completesByCallback(argument)) {
        std::vector<std::string> path(node.path.begin() + 1, node.path.end());
        return "{" + helper + "_custom_complete " + posixQuoted(completionIdentifier(node.arguments, argument)) +
               wordList(path) + "}";
    }
    std::vector<std::string> words = completionWords(argument);
    // An empty action leaves the spec ending at its message field with nothing to complete.
    if (words.empty()) return "";
    return "{" + helper + "_complete_words" + wordList(words) + "}";
}

// The _arguments specs of one argument, one per name for a named one.
std::vector<std::string> specs(const CompletionNode& node, const ArgumentDeclaration& argument) {
    const std::string message = specText(argument.valueNameText());
    if (argument.kind == ArgumentKind::positional) {
        // A repeating positional starts with *: and takes every remaining value, an optional one
        // starts with :: and a required one with :, so a required file argument becomes
        // :message:_files.
        std::string start = argument.repeating ? "*:" : argument.optional ? "::" : ":";
        return {start + message + ":" + action(node, argument)};
    }
    std::string exclusions;
    // The names of one non-repeating argument exclude each other: -v and --verbose give the prefix
    // (-v --verbose), so once either is on the line neither is offered again.
    if (!argument.repeating && argument.names.size() > 1) {
        for (const Name& n : argument.names) exclusions += (exclusions.empty() ? '(' : ' ') + n.synopsis();
        exclusions += ")";
    }
    // "!": _arguments reads the option and completes its value, but does not
    // offer its name.
    const std::string hidden = argument.shown ? "" : "!";
    std::vector<std::string> out;
    for (const Name& n : argument.names) {
        std::string spec = hidden + exclusions + (argument.repeating ? "*" : "") + n.synopsis();
        // After a short option name, + lets the value follow in the same word or in the next one;
        // after a long name, = takes the value after "=" or in the next word.
        if (argument.kind == ArgumentKind::option) spec += n.kind == Name::Kind::shortName ? "+" : "=";
        spec += '[' + specText(argument.help) + ']';
        if (argument.kind == ArgumentKind::option) spec += ":" + message + ":" + action(node, argument);
        out.push_back(spec);
    }
    return out;
}

// Builds one function per command node that hands all its specs to _arguments. With subcommands,
// the first value sets the state command, and the rest sets the state arg with words narrowed to
// begin at the subcommand, so words[1] selects that subcommand's function. The root first saves
// the full words and CURRENT, because the call-backs pass the whole line to the program after that
// narrowing.
std::string commandFunction(const CompletionNode& node) {
    const std::string root = node.path.front();
    std::string f = "# " + joinedPath(node.path, " ") + "\n";
    f += '_' + joinedPath(node.path, "_") + "() {\n";
    if (node.path.size() == 1) {
        f += "    # The whole line, for the call-backs.\n"
             "    local -a __" + root + "_words=(\"${words[@]}\")\n"
             "    local -i __" + root + "_current=CURRENT\n";
    }
    f += "    integer ret=1\n"
         "    local context state state_descr line\n"
         "    local -A opt_args\n"
         "    local -a args=(\n";
    for (const ArgumentDeclaration& a : node.arguments)
        for (const std::string& spec : specs(node, a)) f += "        " + quotedSpec(spec) + "\n";
    if (!node.subcommands.empty()) f += "        '(-): :->command'\n        '(-)*:: :->arg'\n";
    // -s lets single-letter options stack, -w allows that even when one of them takes a value, and
    // -S makes -- end the options; ret becomes 0 when _arguments offered something.
    f += "    )\n"
         "    _arguments -w -s -S : \"${args[@]}\" && ret=0\n";

    if (!node.subcommands.empty()) {
        f += "    case \"${state}\" in\n"
             "        command)\n"
             "            local -a subcommands=(\n";
        for (const CompletionSubcommand& s : node.subcommands)
            f += "                " + quotedSpec(specText(s.name) + ":" + s.abstract) + "\n";
        f += "            )\n"
             "            _describe -V subcommand subcommands && ret=0\n"
             "            ;;\n"
             "        arg)\n"
             "            case \"${words[1]}\" in\n";
        for (const CompletionSubcommand& s : node.subcommands) {
            std::vector<std::string> sub = node.path;
            sub.push_back(s.name);
            f += "                " + posixQuoted(s.name) + ") _" + joinedPath(sub, "_") + " && ret=0 ;;\n";
        }
        f += "            esac\n"
             "            ;;\n"
             "    esac\n";
    }
    f += "    return ret\n}\n";
    return f;
}

}  // namespace

// The #compdef first line lets compinit autoload the file as _NAME. When zsh_eval_context ends in
// loadautofunc, the file was autoloaded and calls the function for the current completion; when it
// is sourced, it registers the function with compdef.
std::string zshCompletionScript(const CommandDeclaration& root) {
    std::string script = "#compdef " + root.name + "\n\n";
    script += "# Completion of " + root.name + " in zsh.\n";
    script += "# Made by: " + root.name + " --generate-completion-script zsh\n\n";
    script += withRootName(helpers, root.name);
    for (const CompletionNode& node : completionNodes(root)) script += '\n' + commandFunction(node);
    script += "\nif [[ ${zsh_eval_context[-1]} == loadautofunc ]]; then\n"
              "    _" + root.name + " \"$@\"\n"
              "else\n"
              "    compdef _" + root.name + " " + root.name + "\n"
              "fi";
    return script;
}

}  // namespace argparse
