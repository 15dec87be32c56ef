// The call-back that the completion scripts make:
//   ---completion <subcommand names> -- <identifier> <index> <cursor offset> <words>
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "ArgumentParser/Completion.hpp"
#include "ArgumentParser/CompletionShell.hpp"
#include "ArgumentParser/ErrorMessages.hpp"

namespace {

using argparse::CompletionRequest;
using Words = std::vector<std::string>;

// What the call-back last saw; calls counts the calls, so tests can require exactly one, or none
// when the request is rejected.
struct Seen {
    CompletionRequest request;
    argparse::AskingShell shell;
    int calls = 0;
};

// tool item <item>; tool group leaf --name <name>; tool plain <value> (no call-back)
argparse::CommandDeclaration tree(Seen& seen, Words answer = {"one", "two"}) {
    // Captures seen by reference, so seen must outlive every use of the returned tree, and answer
    // by value as the candidates to return.
    auto callback = [&seen, answer](const CompletionRequest& request) {
        seen.request = request;
        // askingShell() is read during the call, while the shell that asked is recorded.
        seen.shell = argparse::askingShell();
        ++seen.calls;
        return answer;
    };
    argparse::CommandDeclaration item;
    item.name = "item";
    // Only item's positional and leaf's name option complete through the call-back; the json flag
    // completes nothing.
    item.arguments = {argparse::flag("json", "Print JSON."),
                      argparse::positional("item", "The item.").completing(argparse::CompletionKind::asyncCallback(callback))};
    argparse::CommandDeclaration leaf;
    leaf.name = "leaf";
    leaf.arguments = {argparse::option("name", "A name.").completing(argparse::CompletionKind::asyncCallback(callback))};
    argparse::CommandDeclaration group;
    group.name = "group";
    group.subcommands = {leaf};
    argparse::CommandDeclaration plain;
    plain.name = "plain";
    // A fixed word list, which the script offers on its own; a call-back naming it is rejected.
    plain.arguments = {argparse::positional("value", "A value.").completing(argparse::CompletionKind::words({"a", "b"}))};
    argparse::CommandDeclaration root;
    root.name = "tool";
    root.version = "1.0";
    root.subcommands = {item, group, plain};
    return root;
}

// A lookup over a fixed map copied into the function; a missing name reads as unset.
argparse::EnvironmentLookup environment(std::map<std::string, std::string> variables) {
    return [variables](const std::string& name) -> std::optional<std::string> {
        auto found = variables.find(name);
        if (found == variables.end()) return std::nullopt;
        return found->second;
    };
}

// Returns the printed candidates; a malformed call-back reaches the caller as a thrown ParseError.
std::string answer(const argparse::CommandDeclaration& root, const Words& words,
                   std::map<std::string, std::string> variables = {}) {
    return argparse::completionCandidates(root, words, environment(std::move(variables)));
}

TEST(CompletionCallback, PassesTheWordsTheIndexAndThePrefixBeforeTheCursor) {
    // words is the full call-back; passed holds the words after the offset, index says which of
    // them is being completed, and prefix is its part before the cursor.
    struct Case { Words words; Words passed; size_t index; std::string prefix; };
    // In the first case index 2 picks GitHub and offset 3 keeps its first three characters, Git;
    // with offset 0 the prefix is empty.
    const Case cases[] = {
        {{"---completion", "item", "--", "positional@0", "2", "3", "tool", "item", "GitHub"},
         {"tool", "item", "GitHub"}, 2, "Git"},
        {{"---completion", "item", "--", "positional@0", "3", "0", "tool", "item", "--json", "x"},
         {"tool", "item", "--json", "x"}, 3, ""},
        {{"---completion", "item", "--", "positional@0", "2", "6", "tool", "item", "GitHub"},
         {"tool", "item", "GitHub"}, 2, "GitHub"},
        // The offset counts Unicode scalars, as the shells count characters.
        {{"---completion", "item", "--", "positional@0", "0", "1", "e\xCC\x81t\xC3\xA9"}, {"e\xCC\x81t\xC3\xA9"}, 0, "e"},
        {{"---completion", "item", "--", "positional@0", "0", "4", "e\xCC\x81t\xC3\xA9"},
         {"e\xCC\x81t\xC3\xA9"}, 0, "e\xCC\x81t\xC3\xA9"},
        {{"---completion", "group", "leaf", "--", "--name", "3", "1", "tool", "group", "leaf", "Ab"},
         {"tool", "group", "leaf", "Ab"}, 3, "A"},
        // Without words the offset can only be 0.
        {{"---completion", "item", "--", "positional@0", "0", "0"}, {}, 0, ""},
    };
    for (const auto& c : cases) {
        Seen seen;
        // The candidates are printed one per line, with no trailing newline.
        EXPECT_EQ(answer(tree(seen), c.words), "one\ntwo");
        ASSERT_EQ(seen.calls, 1);
        EXPECT_EQ(seen.request.words, c.passed);
        EXPECT_EQ(seen.request.index, c.index);
        EXPECT_EQ(seen.request.prefix, c.prefix);
    }
}

TEST(CompletionCallback, RecordsTheAskingShellForTheCallOnly) {
    const Words words = {"---completion", "item", "--", "positional@0", "2", "0", "tool", "item", ""};
    // shell and version are what the call-back saw; printed is the whole output.
    struct Case { std::map<std::string, std::string> variables; std::optional<argparse::CompletionShell> shell;
                  std::string version; std::string printed; };
    const Case cases[] = {
        {{{"COMPLETION_SHELL", "bash"}, {"COMPLETION_SHELL_VERSION", "5.2.15"}}, argparse::CompletionShell::bash,
         "5.2.15", "one\ntwo"},
        {{{"COMPLETION_SHELL", "fish"}, {"COMPLETION_SHELL_VERSION", "3.6.0"}}, argparse::CompletionShell::fish,
         "3.6.0", "one\ntwo"},
        // zsh's answer ends with one more candidate, " ", which its script drops.
        {{{"COMPLETION_SHELL", "zsh"}, {"COMPLETION_SHELL_VERSION", "5.9"}}, argparse::CompletionShell::zsh,
         "5.9", "one\ntwo\n "},
        {{{"COMPLETION_SHELL", "tcsh"}}, std::nullopt, "", "one\ntwo"},
        {{{"COMPLETION_SHELL", "Bash"}}, std::nullopt, "", "one\ntwo"},
        {{}, std::nullopt, "", "one\ntwo"},
    };
    for (const auto& c : cases) {
        Seen seen;
        EXPECT_EQ(answer(tree(seen), words, c.variables), c.printed);
        // Only the exact lower-case names bash, fish and zsh are recognised.
        EXPECT_EQ(seen.shell.shell, c.shell);
        EXPECT_EQ(seen.shell.version, c.version);
        // Once the call has returned, no asking shell remains.
        EXPECT_EQ(argparse::askingShell().shell, std::nullopt);
    }
}

TEST(CompletionCallback, NoCandidatesPrintNothingExceptZshsOwnCandidate) {
    const Words words = {"---completion", "item", "--", "positional@0", "2", "0", "tool", "item", ""};
    Seen seen;
    // No candidates print nothing for shells other than zsh.
    EXPECT_EQ(answer(tree(seen, {}), words), "");
    EXPECT_EQ(answer(tree(seen, {}), words, {{"COMPLETION_SHELL", "zsh"}}), " ");
    // An empty candidate survives for zsh.
    EXPECT_EQ(answer(tree(seen, {""}), words, {{"COMPLETION_SHELL", "zsh"}}), "\n ");
}

TEST(CompletionCallback, AnUnreadableCallBackIsAParseError) {
    const std::string item = "item", sep = "--", id = "positional@0";
    // Malformed call-backs: missing parts, a subcommand path not starting at the root, an index or
    // offset that is not a plain unsigned decimal or lies beyond its word, or an identifier naming
    // no argument with a call-back.
    const Words cases[] = {
        {"---completion"},
        {"---completion", "item"},                                    // no "--"
        {"---completion", "nothing", "--", id, "0", "0"},             // no such subcommand
        {"---completion", "leaf", "--", "--name", "0", "0"},          // not from the root
        {"---completion", "help", "--", id, "0", "0"},
        {"---completion", item, sep},                                 // no identifier
        {"---completion", item, sep, id},                             // no index
        {"---completion", item, sep, id, "2"},                        // no offset
        {"---completion", item, sep, id, "x", "0", "a"},
        {"---completion", item, sep, id, "", "0", "a"},
        {"---completion", item, sep, id, "-1", "0", "a"},
        {"---completion", item, sep, id, "+1", "0", "a"},
        {"---completion", item, sep, id, "1.5", "0", "a"},
        {"---completion", item, sep, id, "99999999999999999999", "0", "a"},
        {"---completion", item, sep, id, "0", "one", "a"},
        {"---completion", item, sep, id, "0", " 1", "a"},
        {"---completion", item, sep, id, "0", "2", "a"},              // offset beyond the word
        {"---completion", item, sep, id, "0", "3", "e\xCC\x81"},      // two scalars
        {"---completion", item, sep, id, "0", "1"},                   // no words
        {"---completion", item, sep, "positional@1", "0", "0", "a"},  // no such argument
        {"---completion", item, sep, "item", "0", "0", "a"},
        {"---completion", item, sep, "---", "0", "0", "a"},
        {"---completion", item, sep, "--json", "0", "0", "a"},        // a flag completes nothing
        {"---completion", item, sep, "--help", "0", "0", "a"},
        {"---completion", "plain", sep, id, "0", "0", "a"},           // a word list is the script's own
        {"---completion", "group", "leaf", sep, "positional@0", "0", "0", "a"},
    };
    for (const Words& words : cases) {
        Seen seen;
        try {
            answer(tree(seen), words);
            ADD_FAILURE() << "accepted: " << ::testing::PrintToString(words);
        } catch (const argparse::ParseError& error) {
            // Every rejection gives the same internal-error message, not a description of what was
            // wrong.
            EXPECT_EQ(error.message, argparse::messages::internalError());
        }
        // The call-back never runs for a rejected request.
        EXPECT_EQ(seen.calls, 0) << ::testing::PrintToString(words);
    }
}

}  // namespace
