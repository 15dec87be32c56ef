// The bash completion script. It needs nothing from the bash-completion
// package: it reads COMP_WORDS, COMP_CWORD, COMP_LINE and COMP_POINT itself.
#include <string>
#include <vector>

#include "ArgumentParser/CompletionScripts.hpp"
#include "ArgumentParser/CompletionTree.hpp"
#include "ArgumentParser/ShellQuoting.hpp"

namespace argparse {

namespace {

// The helpers, with "NAME" standing for the root command's name.
constexpr const char* helpers = R"bash(# Prints how many characters of the current word come before the cursor.
__NAME_cursor_index_in_current_word() {
    local remaining="${COMP_LINE:0:COMP_POINT}"
    local -i index
    for ((index = 0; index < COMP_CWORD; ++index)); do
        remaining="${remaining#*"${COMP_WORDS[index]}"}"
    done
    remaining="${remaining#"${remaining%%[![:space:]]*}"}"
    printf '%s\n' "${#remaining}"
}

# Prints a word as bash reads it, without its quotes and backslashes.
# Nothing in it is expanded.
__NAME_dequote() {
    local word="$1" result="" quote="" char
    local -i i
    for ((i = 0; i < ${#word}; ++i)); do
        char="${word:i:1}"
        if [[ $quote == "'" ]]; then
            if [[ $char == "'" ]]; then quote=""; else result+="$char"; fi
        elif [[ $char == '\' ]]; then
            ((++i))
            char="${word:i:1}"
            # Inside double quotes a backslash only escapes $ ` " and itself.
            if [[ $quote == '"' && $char != [\$\`\"\\] ]]; then result+='\'; fi
            result+="$char"
        elif [[ -n $quote && $char == "$quote" ]]; then
            quote=""
        elif [[ -z $quote && ( $char == "'" || $char == '"' ) ]]; then
            quote="$char"
        else
            result+="$char"
        fi
    done
    printf '%s' "$result"
}

# Succeeds when $1 is one of the other arguments.
__NAME_is_one_of() {
    local word="$1" candidate
    shift
    for candidate; do
        [[ $candidate == "$word" ]] && return 0
    done
    return 1
}

# Reads the words of the current command from word $1 up to the cursor. Sets
# `subcommand` and `subcommand_index` when a word names one of `subcommands`,
# `option` when the cursor is on the value of one of `options`, and
# `positional_number` to the number of values before the cursor. When the
# current word is an option, offers `flags` and `options` and returns 1.
__NAME_offer_flags_options() {
    local -i index
    local word terminated=""
    subcommand="" subcommand_index=0 option="" positional_number=0
    for ((index = $1; index < COMP_CWORD; ++index)); do
        word="${COMP_WORDS[index]}"
        if [[ -n $terminated || $word != -?* ]]; then
            if [[ -z $terminated ]] && __NAME_is_one_of "$word" "${subcommands[@]}"; then
                subcommand="$word"
                subcommand_index=$((index + 1))
                return 0
            fi
            ((++positional_number))
        elif [[ $word == -- ]]; then
            terminated=1
        elif __NAME_is_one_of "$word" "${options[@]}"; then
            # bash splits "--option=value" into three words.
            [[ ${COMP_WORDS[index + 1]} == = ]] && ((++index))
            if ((index + 1 >= COMP_CWORD)); then
                option="$word"
                return 0
            fi
            ((++index))
        fi
    done
    if [[ -z $terminated && $cur == -* ]]; then
        __NAME_add_completions "${flags[@]}" "${options[@]}"
        return 1
    fi
    return 0
}

# Offers each argument that begins with the current word, quoted for bash.
__NAME_add_completions() {
    local word quoted
    for word; do
        if [[ $word == "$cur"* ]]; then
            printf -v quoted '%q' "$word"
            COMPREPLY+=("$quoted")
        fi
    done
}

# Offers the files, or with "-d" the directories, that begin with the current
# word; further arguments keep only files with those extensions.
__NAME_add_files() {
    local kind="$1" path extension
    shift
    compopt -o filenames 2>/dev/null
    while IFS= read -r path; do
        if [[ $kind == -f && $# -gt 0 && ! -d $path ]]; then
            for extension; do
                [[ $path == *."$extension" ]] && COMPREPLY+=("$path") && break
            done
        else
            COMPREPLY+=("$path")
        fi
    done < <(compgen "$kind" -- "$cur")
}

# Asks NAME for the candidates of an argument; they come back already
# escaped for bash. $1 is the argument's identifier, the other arguments
# are the subcommand names on the path.
__NAME_custom_complete() {
    local identifier="$1"
    shift
    local -i cursor
    cursor="$(__NAME_cursor_index_in_current_word)"
    local typed
    typed="$(__NAME_dequote "${COMP_WORDS[COMP_CWORD]:0:cursor}")"
    [[ $typed == = ]] && typed=""
    # The offset counts characters, whatever the locale: every byte except
    # the continuation bytes of UTF-8.
    local -i offset
    offset="$(LC_ALL=C; bytes="${typed//[$'\x80'-$'\xbf']/}"; printf '%s' "${#bytes}")"
    mapfile -t -O "${#COMPREPLY[@]}" COMPREPLY < <(
        COMPLETION_SHELL=bash \
        COMPLETION_SHELL_VERSION="${BASH_VERSINFO[0]}.${BASH_VERSINFO[1]}.${BASH_VERSINFO[2]}" \
            "${COMP_WORDS[0]}" ---completion "$@" -- "$identifier" "$COMP_CWORD" "$offset" \
            "${COMP_WORDS[@]:0:COMP_CWORD}" "$typed"
    )
}
)bash";

std::string wordList(const std::vector<std::string>& words) {
    std::string out;
    for (const std::string& w : words) out += " " + posixQuoted(w);
    return out;
}

// "-k | --kind" for a case pattern.
std::string casePattern(const ArgumentDeclaration& argument) {
    std::string out;
    for (const Name& n : argument.names) {
        if (!out.empty()) out += " | ";
        out += posixQuoted(n.synopsis());
    }
    return out;
}

// The lines that complete an argument's value; none when nothing does.
std::vector<std::string> valueCompletion(const CompletionNode& node, const ArgumentDeclaration& argument) {
    const CompletionKind& kind = argument.completion;
    const std::string helper = "__" + node.path.front();
    switch (kind.kind) {
        case CompletionKind::Kind::file:
            return {helper + "_add_files -f" + wordList(kind.values)};
        case CompletionKind::Kind::directory:
            return {helper + "_add_files -d"};
        case CompletionKind::Kind::shellCommand:
            return {"local -a words", "mapfile -t words < <(" + kind.command + ")",
                    helper + "_add_completions \"${words[@]}\""};
        default:
            break;
    }
    if (completesByCallback(argument)) {
        std::vector<std::string> path(node.path.begin() + 1, node.path.end());
        return {helper + "_custom_complete " + posixQuoted(completionIdentifier(node.arguments, argument)) +
                wordList(path)};
    }
    std::vector<std::string> words = completionWords(argument);
    if (words.empty()) return {};
    return {helper + "_add_completions" + wordList(words)};
}

// One branch of a case statement, its pattern indented by `indent` blanks.
std::string caseBranch(const std::string& pattern, const std::vector<std::string>& lines, size_t indent) {
    const std::string margin(indent, ' ');
    std::string out = margin + pattern + ")\n";
    for (const std::string& line : lines) out += margin + "    " + line + "\n";
    return out + margin + "    ;;\n";
}

std::string commandFunction(const CompletionNode& node) {
    const std::string root = node.path.front();
    const bool isRoot = node.path.size() == 1;
    std::string f = "# " + joinedPath(node.path, " ") + "\n";
    f += joinedPath(node.path, "_").insert(0, "_") + "() {\n";
    if (isRoot) {
        f += "    local cur subcommand option positional_number subcommand_index\n"
             "    cur=\"$(__" + root + "_dequote \"${COMP_WORDS[COMP_CWORD]}\")\"\n"
             "    [[ $cur == = ]] && cur=\"\"\n"
             "    COMPREPLY=()\n"
             "    # Words are offered quoted already; only files need bash's filename handling.\n"
             "    compopt +o filenames 2>/dev/null\n\n";
    }

    std::vector<std::string> subcommands, flags, options;
    for (const CompletionSubcommand& s : node.subcommands) subcommands.push_back(s.name);
    for (const ArgumentDeclaration& a : node.arguments) {
        if (a.kind == ArgumentKind::positional) continue;
        for (const Name& n : a.names) (a.kind == ArgumentKind::flag ? flags : options).push_back(n.synopsis());
    }
    f += "    local -a subcommands=(" + wordList(subcommands).substr(subcommands.empty() ? 0 : 1) + ")\n";
    f += "    local -a flags=(" + wordList(flags).substr(flags.empty() ? 0 : 1) + ")\n";
    f += "    local -a options=(" + wordList(options).substr(options.empty() ? 0 : 1) + ")\n";
    f += "    __" + root + "_offer_flags_options " + (isRoot ? "1" : "\"$1\"") + " || return 0\n";

    if (!subcommands.empty()) {
        f += "    case \"$subcommand\" in\n";
        for (const std::string& s : subcommands) {
            std::vector<std::string> sub = node.path;
            sub.push_back(s);
            f += "        " + posixQuoted(s) + ") " + joinedPath(sub, "_").insert(0, "_") +
                 " \"$subcommand_index\"; return ;;\n";
        }
        f += "    esac\n";
    }

    std::string optionCases;
    for (const ArgumentDeclaration& a : node.arguments) {
        if (a.kind != ArgumentKind::option) continue;
        std::vector<std::string> action = valueCompletion(node, a);
        if (!action.empty()) optionCases += caseBranch(casePattern(a), action, 12);
    }
    if (!options.empty()) {
        f += "    if [[ -n $option ]]; then\n";
        if (!optionCases.empty()) f += "        case \"$option\" in\n" + optionCases + "        esac\n";
        f += "        return 0\n    fi\n";
    }

    // Positional arguments by their number; a repeating one takes the rest.
    // The words after "--" belong to the program that a command runs.
    std::string positionalCases;
    int number = 0;
    for (const ArgumentDeclaration& a : node.arguments) {
        if (a.kind != ArgumentKind::positional || a.strategy == ParsingStrategy::postTerminator) continue;
        std::vector<std::string> action = valueCompletion(node, a);
        std::string label = a.repeating ? "*" : std::to_string(number);
        if (!action.empty()) positionalCases += caseBranch(label, action, 8);
        if (a.repeating) break;
        ++number;
    }
    if (!positionalCases.empty()) f += "    case \"$positional_number\" in\n" + positionalCases + "    esac\n";
    if (!subcommands.empty()) f += "    __" + root + "_add_completions \"${subcommands[@]}\"\n";
    f += "}\n";
    return f;
}

}  // namespace

std::string bashCompletionScript(const CommandDeclaration& root) {
    std::string script = "#!/bin/bash\n\n";
    script += "# Completion of " + root.name + " in bash, with or without the bash-completion package.\n";
    script += "# Made by: " + root.name + " --generate-completion-script bash\n\n";
    script += withRootName(helpers, root.name);
    for (const CompletionNode& node : completionNodes(root)) script += "\n" + commandFunction(node);
    script += "\ncomplete -o filenames -F _" + root.name + " " + root.name;
    return script;
}

}  // namespace argparse
