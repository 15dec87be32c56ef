// The bash completion script. It needs nothing from the bash-completion
// package: it reads the words from COMP_LINE and COMP_POINT itself, so that
// the characters of COMP_WORDBREAKS (":" and "=") never split a word, and
// it quotes each candidate for the part of the word that readline replaces.
#include <string>
#include <vector>

#include "ArgumentParser/CompletionScripts.hpp"
#include "ArgumentParser/CompletionTree.hpp"
#include "ArgumentParser/ShellQuoting.hpp"

namespace argparse {

namespace {

// The helpers, with "NAME" standing for the root command's name.
constexpr const char* helpers = R"bash(# Reads the command line up to the cursor as bash will read its words:
# blanks outside quotes end a word; quotes and backslashes are removed; the
# characters of COMP_WORDBREAKS do not split a word. Sets:
#   words     the words, the current one last (up to the cursor)
#   cword     the index of the current word
#   cur       the current word up to the cursor
#   rl_kept   the start of the current word that readline keeps as typed:
#             up to an open quote, else up to the last word-break character
#   rl_quote  the quote (' or ") open at the cursor, else empty
#   rl_text   what readline replaces, as typed
__NAME_read_line() {
    local line="${COMP_LINE:0:COMP_POINT}" breaks="${COMP_WORDBREAKS-}" char word="" quote="" started=""
    local kept="" text="" quote_kept="" quote_text=""
    local -i i
    words=()
    for ((i = 0; i < ${#line}; ++i)); do
        char="${line:i:1}"
        if [[ $quote == "'" ]]; then
            if [[ $char == "'" ]]; then quote=""; else word+="$char"; fi
            text+="$char" quote_text+="$char"
        elif [[ $char == '\' ]]; then
            ((++i))
            char="${line:i:1}"
            text+="\\$char" quote_text+="\\$char"
            # Inside double quotes a backslash only escapes $ ` " and itself.
            if [[ $quote == '"' && $char != [\$\`\"\\] ]]; then word+='\'; fi
            word+="$char"
            started=1
        elif [[ -n $quote ]]; then
            if [[ $char == '"' ]]; then quote=""; else word+="$char"; fi
            text+="$char" quote_text+="$char"
        elif [[ $char == [\'\"] ]]; then
            quote="$char" quote_kept="$word" quote_text="" started=1
            text+="$char"
        elif [[ $char == [[:blank:]] || $char == $'\n' ]]; then
            [[ -n $started ]] && words+=("$word")
            word="" started="" kept="" text=""
        else
            word+="$char"
            started=1
            if [[ $breaks == *"$char"* ]]; then kept="$word" text=""; else text+="$char"; fi
        fi
    done
    words+=("$word")
    cword=$((${#words[@]} - 1))
    cur="$word"
    rl_quote="$quote"
    if [[ -n $quote ]]; then rl_kept="$quote_kept" rl_text="$quote_text"; else rl_kept="$kept" rl_text="$text"; fi
}

# Prints how many characters of the current word come before the cursor.
__NAME_cursor_index_in_current_word() {
    printf '%s\n' "${#cur}"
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
# `option` when the cursor is on the value of one of `options` or `unlisted`
# (for "--option=value", `lead` to "--option=" and `cur` to the value), and
# `positional_number` to the number of values before the cursor. When the
# current word is an option, offers `flags` and `options` and returns 1.
__NAME_offer_flags_options() {
    local -i index
    local word terminated=""
    subcommand="" subcommand_index=0 option="" positional_number=0
    for ((index = $1; index < cword; ++index)); do
        word="${words[index]}"
        if [[ -n $terminated || $word != -?* ]]; then
            if [[ -z $terminated ]] && __NAME_is_one_of "$word" ${subcommands[@]+"${subcommands[@]}"}; then
                subcommand="$word"
                subcommand_index=$((index + 1))
                return 0
            fi
            ((++positional_number))
        elif [[ $word == -- ]]; then
            terminated=1
        elif __NAME_is_one_of "$word" ${options[@]+"${options[@]}"} ${unlisted[@]+"${unlisted[@]}"}; then
            if ((index + 1 >= cword)); then
                option="$word"
                return 0
            fi
            ((++index))
        fi
    done
    if [[ -z $terminated && $cur == -?*=* ]] &&
        __NAME_is_one_of "${cur%%=*}" ${options[@]+"${options[@]}"} ${unlisted[@]+"${unlisted[@]}"}; then
        option="${cur%%=*}"
        lead="$option="
        cur="${cur#*=}"
        return 0
    fi
    if [[ -z $terminated && $cur == -* ]]; then
        __NAME_add_completions ${flags[@]+"${flags[@]}"} ${options[@]+"${options[@]}"}
        return 1
    fi
    return 0
}

# Puts a value on offer, quoted for where the cursor is. $1 is the whole
# value (`lead` included); $2, when given, is the value already escaped for
# bash with a backslash before characters. Readline replaces only `rl_text`,
# so a value that does not begin with `rl_kept` is not offered.
__NAME_offer() {
    local value="$1" tail
    [[ $value == "$rl_kept"* ]] || return 0
    tail="${value:${#rl_kept}}"
    case "$rl_quote" in
        "'")
            tail="${tail//\'/\'\\\'\'}"
            ;;
        '"')
            tail="${tail//\\/\\\\}"
            tail="${tail//\"/\\\"}"
            tail="${tail//\$/\\\$}"
            tail="${tail//\`/\\\`}"
            # History expansion would read "!" even inside double quotes.
            tail="${tail//!/\"\'!\'\"}"
            ;;
        *)
            if [[ $# -gt 1 ]]; then
                # Skip the escaped form of what readline keeps.
                local -i skip=${#rl_kept}
                tail="$2"
                while ((skip > 0)); do
                    if [[ ${tail:0:1} == '\' ]]; then tail="${tail:2}"; else tail="${tail:1}"; fi
                    ((--skip))
                done
            elif [[ -n $tail ]]; then
                printf -v tail '%q' "$tail"
            fi
            ;;
    esac
    COMPREPLY+=("$tail")
}

# Readline closes an open quote after a single candidate, unless the
# candidate ends in that quote character; close it here then. Several
# candidates stay as they are: readline inserts what they share, and a
# closing quote there would end the quote in the middle of the word.
__NAME_close_quote() {
    [[ -n $rl_quote ]] && ((${#COMPREPLY[@]} > 0)) || return 0
    local candidate
    for candidate in "${COMPREPLY[@]}"; do
        [[ $candidate == "${COMPREPLY[0]}" ]] || return 0
    done
    [[ ${COMPREPLY[0]} == *"$rl_quote" ]] && COMPREPLY=("${COMPREPLY[0]}$rl_quote")
    return 0
}

# Offers each argument that begins with the current word.
__NAME_add_completions() {
    local word
    for word; do
        [[ $word == "$cur"* ]] && __NAME_offer "${lead-}$word"
    done
}

# Readline replaces the word with what all candidates share; when that is
# shorter than what was typed (candidates that differ from it in case), an
# empty candidate keeps the word as typed, as readline does itself when they
# share nothing. The empty candidate is not shown.
__NAME_keep_typed_word() {
    ((${#COMPREPLY[@]} > 1)) && [[ -z $offered_files ]] || return 0
    local shared="${COMPREPLY[0]}" candidate
    for candidate in "${COMPREPLY[@]}"; do
        while [[ $candidate != "$shared"* ]]; do shared="${shared:0:${#shared}-1}"; done
    done
    ((${#shared} > 0 && ${#shared} < ${#rl_text})) && COMPREPLY+=("")
    return 0
}

# Offers the files, or with "-d" the directories, that begin with the current
# word; further arguments keep only files with those extensions.
__NAME_add_files() {
    local kind="$1" path extension
    shift
    compopt -o filenames +o noquote 2>/dev/null
    offered_files=1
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
# are the subcommand names on the path. The program is run as typed, "~"
# expanded; whatever fails, nothing is printed.
__NAME_custom_complete() {
    local identifier="$1" program="${words[0]}" word
    shift
    case "$program" in
        "~" | "~/"*) program="${HOME-}${program:1}" ;;
    esac
    # The offset counts characters, whatever the locale: every byte except
    # the continuation bytes of UTF-8.
    local -i offset
    offset="$(LC_ALL=C; bytes="${cur//[$'\x80'-$'\xbf']/}"; printf '%s' "${#bytes}")"
    while IFS= read -r word; do
        # Each word read back without its backslashes is the name itself.
        local value="" rest="$word"
        while [[ -n $rest ]]; do
            if [[ ${rest:0:1} == '\' ]]; then value+="${rest:1:1}" rest="${rest:2}"; else value+="${rest:0:1}" rest="${rest:1}"; fi
        done
        __NAME_offer "${lead-}$value" "$word"
    done < <(
        COMPLETION_SHELL=bash \
        COMPLETION_SHELL_VERSION="${BASH_VERSINFO[0]}.${BASH_VERSINFO[1]}.${BASH_VERSINFO[2]}" \
            command "$program" ---completion "$@" -- "$identifier" "$cword" "$offset" \
            "${words[@]:0:cword}" "$cur" 2>/dev/null </dev/null
    )
}
)bash";

// Quotes each word with posixQuoted and puts a blank before it, so a non-empty result starts with
// a blank and an empty list gives an empty string; callers that build an array literal drop that
// first blank, and those that append words to a command keep it as the separator.
std::string wordList(const std::vector<std::string>& words) {
    std::string out;
    for (const std::string& w : words) out += ' ' + posixQuoted(w);
    return out;
}

// "-k | --kind" for a case pattern.
std::string casePattern(const ArgumentDeclaration& argument) {
    // Each name's synopsis is quoted so that the generated case pattern matches it literally, and
    // the names are joined with " | " as bash alternatives; a declaration with no names yields an
    // empty pattern.
    std::string out;
    for (const Name& n : argument.names) {
        if (!out.empty()) out += " | ";
        out += posixQuoted(n.synopsis());
    }
    return out;
}

// The lines that complete an argument's value; none when nothing does.
std::vector<std::string> valueCompletion(const CompletionNode& node, const ArgumentDeclaration& argument) {
    // The checks run in a fixed order and the first match wins: file names, directories, a shell
    // command, the program's call-back, and last the fixed words from completionWords. Every
    // generated line calls a helper named after the root command, because the helpers are written
    // once per script.
    const CompletionKind& kind = argument.completion;
    const std::string helper = "__" + node.path.front();
    // The declared values of a file-name completion are passed on as extensions, so _add_files -f
    // keeps only the files ending in one of them, plus every directory; with no values it offers
    // every file.
    if (completesFileNames(argument)) return {helper + "_add_files -f" + wordList(kind.values)};
    switch (kind.kind) {
        case CompletionKind::Kind::directory:
            return {helper + "_add_files -d"};
        case CompletionKind::Kind::shellCommand:
            // The command runs each time the user completes. mapfile takes one candidate per
            // output line, and _add_completions keeps those that begin with the current word.
            return {"local -a words", "mapfile -t words < <(" + kind.command + ")",
                    helper + "_add_completions \"${words[@]}\""};
        default:
            break;
    }
    if (completesByCallback(argument)) {
        // The call-back receives only the subcommand names after the root; for the path tool
        // remote add it gets remote and add as separate words.
        std::vector<std::string> path(node.path.begin() + 1, node.path.end());
        return {helper + "_custom_complete " + posixQuoted(completionIdentifier(node.arguments, argument)) +
                wordList(path)};
    }
    std::vector<std::string> words = completionWords(argument);
    // No fixed words means nothing completes this value, and the caller then writes no case branch
    // for it.
    if (words.empty()) return {};
    return {helper + "_add_completions" + wordList(words)};
}

// One branch of a case statement, its pattern indented by `indent` blanks.
std::string caseBranch(const std::string& pattern, const std::vector<std::string>& lines, size_t indent) {
    // The pattern sits at the given indent, and each line and the closing ;; sit four blanks
    // deeper; with indent 12 and one line a, the result is 12 blanks and the pattern with ")",
    // then 16 blanks and a, then 16 blanks and ;;.
    const std::string margin(indent, ' ');
    std::string out = margin + pattern + ")\n";
    for (const std::string& line : lines) out += margin + "    " + line + "\n";
    return out + margin + "    ;;\n";
}

// Builds one bash function per command node, named _ followed by the path joined with underscores,
// and calls it with the index of the node's first word. For the root it first writes the entry
// function _NAME that readline calls and then opens _NAME_words, so the root's own argument
// handling lives there in the same layout as the subcommand functions.
std::string commandFunction(const CompletionNode& node) {
    const std::string root = node.path.front();
    const bool isRoot = node.path.size() == 1;
    std::string f = "# " + joinedPath(node.path, " ") + "\n";
    f += '_' + joinedPath(node.path, "_") + "() {\n";
    if (isRoot) {
        // The entry declares as locals every variable that the helpers assign, so through bash's
        // dynamic scoping the helpers and the generated functions write into this call and not
        // into the user's shell. It reads the line, clears COMPREPLY, starts at word 1 because
        // word 0 is the command, and then adjusts the candidates before it restores nocasematch.
        f += "    local cur=\"\" lead=\"\" offered_files=\"\" subcommand option positional_number subcommand_index cword rl_kept rl_quote rl_text\n"
             "    local -a words\n"
             "    # The script's own pattern tests compare case as written, whatever\n"
             "    # the user's shell options say.\n"
             "    local nocasematch=\"\"\n"
             "    if shopt -q nocasematch; then nocasematch=1; shopt -u nocasematch; fi\n"
             "    __" + root + "_read_line\n"
             "    COMPREPLY=()\n"
             "    # Words are offered quoted already; only files need bash's filename\n"
             "    # handling. bash-completion turns filenames on again after this\n"
             "    # function when the command follows time, sudo, xargs and the like;\n"
             "    # noquote keeps readline from escaping the words a second time then.\n"
             "    compopt +o filenames -o noquote 2>/dev/null\n"
             "    # Candidates come in the order that the tool gives them (bash 4.4 and later).\n"
             "    compopt -o nosort 2>/dev/null\n"
             "    _" + root + "_words 1\n"
             "    __" + root + "_keep_typed_word\n"
             "    __" + root + "_close_quote\n"
             "    if [[ -n $nocasematch ]]; then shopt -s nocasematch; fi\n"
             "    return 0\n"
             "}\n\n"
             "# " + root + ", from word $1 on\n"
             "_" + root + "_words() {\n";
    }

    // Options not shown are read with their values but not offered.
    std::vector<std::string> subcommands, flags, options, unlisted;
    // Names are split into flags, shown options and unlisted options, with each name's synopsis
    // taken separately. Positionals have no names here, and only names in options or unlisted make
    // offer_flags_options skip the next word as a value.
    for (const CompletionSubcommand& s : node.subcommands) subcommands.push_back(s.name);
    for (const ArgumentDeclaration& a : node.arguments) {
        if (a.kind == ArgumentKind::positional) continue;
        for (const Name& n : a.names)
            (a.kind == ArgumentKind::flag ? flags : a.shown ? options : unlisted).push_back(n.synopsis());
    }
    // substr drops the blank that wordList puts first; for an empty list it keeps the empty
    // string, which gives an empty array literal.
    f += "    local -a subcommands=(" + wordList(subcommands).substr(subcommands.empty() ? 0 : 1) + ")\n";
    f += "    local -a flags=(" + wordList(flags).substr(flags.empty() ? 0 : 1) + ")\n";
    f += "    local -a options=(" + wordList(options).substr(options.empty() ? 0 : 1) + ")\n";
    f += "    local -a unlisted=(" + wordList(unlisted).substr(unlisted.empty() ? 0 : 1) + ")\n";
    // A non-zero status means the current word began with "-" and the flags and options were
    // already offered, so the generated function returns at once with status 0.
    f += "    __" + root + "_offer_flags_options \"$1\" || return 0\n";

    if (!subcommands.empty()) {
        // A subcommand found before the cursor hands the rest of the line to that subcommand's
        // function, starting at the word after its name, and return stops this function from
        // offering anything more.
        f += "    case \"$subcommand\" in\n";
        for (const std::string& s : subcommands) {
            std::vector<std::string> sub = node.path;
            sub.push_back(s);
            f += "        " + posixQuoted(s) + ") _" + joinedPath(sub, "_") + " \"$subcommand_index\"; return ;;\n";
        }
        f += "    esac\n";
    }

    // Only options get a value branch, because flags take no value.
    std::string optionCases;
    for (const ArgumentDeclaration& a : node.arguments) {
        if (a.kind != ArgumentKind::option) continue;
        std::vector<std::string> action = valueCompletion(node, a);
        if (!action.empty()) optionCases += caseBranch(casePattern(a), action, 12);
    }
    // offer_flags_options can set option only from the names in options or unlisted, so the test
    // is written only when one of them exists. It returns even when no branch matches, so an
    // option's value is never completed as a positional or a subcommand name.
    if (!options.empty() || !unlisted.empty()) {
        f += "    if [[ -n $option ]]; then\n";
        if (!optionCases.empty()) f += "        case \"$option\" in\n" + optionCases + "        esac\n";
        f += "        return 0\n    fi\n";
    }

    // Positional arguments by their number; a repeating one takes the rest.
    // The words after "--" belong to the program that a command runs.
    std::string positionalCases;
    // number counts only the non-repeating positionals before the current one, so a positional
    // with no completion still takes up its number. Positionals src and dst followed by a
    // repeating rest give branches 0, 1 and *, and the * branch catches every later count.
    int number = 0;
    for (const ArgumentDeclaration& a : node.arguments) {
        if (a.kind != ArgumentKind::positional || a.strategy == ParsingStrategy::postTerminator) continue;
        std::vector<std::string> action = valueCompletion(node, a);
        std::string label = a.repeating ? "*" : std::to_string(number);
        if (!action.empty()) positionalCases += caseBranch(label, action, 8);
        // Positionals after a repeating one can never be reached by count, so the loop stops
        // there.
        if (a.repeating) break;
        ++number;
    }
    if (!positionalCases.empty()) f += "    case \"$positional_number\" in\n" + positionalCases + "    esac\n";
    // Subcommand names are offered at any positional count, after whatever the positional branch
    // offered.
    if (!subcommands.empty()) f += "    __" + root + "_add_completions \"${subcommands[@]}\"\n";
    f += "}\n";
    return f;
}

}  // namespace

std::string bashCompletionScript(const CommandDeclaration& root) {
    // The script is the helpers with the root name filled in, then one function per completion
    // node, then the complete line that binds _NAME to the command. The -o filenames given there
    // is turned off by the entry function and turned on again only by _add_files.
    std::string script = "#!/bin/bash\n\n";
    script += "# Completion of " + root.name + " in bash, with or without the bash-completion package.\n";
    script += "# Made by: " + root.name + " --generate-completion-script bash\n\n";
    script += withRootName(helpers, root.name);
    for (const CompletionNode& node : completionNodes(root)) script += '\n' + commandFunction(node);
    script += "\ncomplete -o filenames -F _" + root.name + " " + root.name;
    return script;
}

}  // namespace argparse
