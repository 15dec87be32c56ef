// The answer to the call-back that the completion scripts make:
//   ---completion <subcommand names> -- <identifier> <index> <cursor offset> <words>
#include "ArgumentParser/Completion.hpp"
#include "ArgumentParser/CompletionShell.hpp"
#include "ArgumentParser/CompletionTree.hpp"
#include "ArgumentParser/ErrorMessages.hpp"
#include "Unicode/Unicode.hpp"

namespace argparse {

namespace {

[[noreturn]] void unreadable() { throw ParseError{messages::internalError(), nullptr}; }

const std::string& next(const std::vector<std::string>& words, size_t& at) {
    if (at >= words.size()) unreadable();
    return words[at++];
}

// Digits only: the scripts never write a sign.
std::size_t number(const std::string& text) {
    if (text.empty() || text.size() > 9) unreadable();
    std::size_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') unreadable();
        value = value * 10 + static_cast<std::size_t>(c - '0');
    }
    return value;
}

}  // namespace

std::string completionCandidates(const CommandDeclaration& root, const std::vector<std::string>& words,
                                 const EnvironmentLookup& environment) {
    size_t at = 1;  // after "---completion"
    std::vector<std::string> path{root.name};
    const CommandDeclaration* command = &root;
    for (const std::string* name = &next(words, at); *name != "--"; name = &next(words, at)) {
        const CommandDeclaration* found = nullptr;
        for (const CommandDeclaration& sub : command->subcommands)
            if (sub.name == *name) {
                found = &sub;
                break;
            }
        if (!found) unreadable();
        command = found;
        path.push_back(*name);
    }
    const std::string& identifier = next(words, at);
    CompletionRequest request;
    request.index = number(next(words, at));
    const std::size_t offset = number(next(words, at));
    request.words.assign(words.begin() + static_cast<std::ptrdiff_t>(at), words.end());

    // The offset counts Unicode scalars, as the shells count the characters
    // before the cursor: a shell's cursor may stand between a letter and its
    // combining mark, which a count of user-perceived characters could not
    // say. The scripts send only the word up to the cursor, so the prefix is
    // that whole word.
    if (request.words.empty()) {
        if (offset != 0) unreadable();
    } else {
        std::optional<std::string_view> prefix = unicode::scalarPrefix(request.words.back(), offset);
        if (!prefix) unreadable();
        request.prefix = std::string(*prefix);
    }

    const ArgumentDeclaration* argument = nullptr;
    for (const CompletionNode& node : completionNodes(root)) {
        if (node.path != path) continue;
        for (const ArgumentDeclaration& a : node.arguments)
            if (completionIdentifier(node.arguments, a) == identifier) argument = &a;
        if (!argument || !completesByCallback(*argument)) unreadable();

        AskingShell shell;
        if (auto name = environment("COMPLETION_SHELL")) shell.shell = completionShellNamed(*name);
        if (auto version = environment("COMPLETION_SHELL_VERSION")) shell.version = *version;
        const bool zsh = shell.shell == CompletionShell::zsh;
        std::vector<std::string> candidates;
        {
            AskingShellRecord record(std::move(shell));
            if (argument->completion.callback) candidates = argument->completion.callback(request);
        }
        // The zsh script drops this last candidate: an answer is never empty,
        // so a trailing empty candidate survives the shell's line splitting.
        if (zsh) candidates.push_back(" ");
        std::size_t length = candidates.size();
        for (const std::string& candidate : candidates) length += candidate.size();
        std::string text;
        text.reserve(length);
        for (size_t i = 0; i < candidates.size(); ++i) {
            if (i > 0) text += '\n';
            text += candidates[i];
        }
        return text;
    }
    unreadable();
}

}  // namespace argparse
