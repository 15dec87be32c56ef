// Words written into the completion scripts must read back unchanged in the
// shell that reads the script.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../support/Subprocess.hpp"
#include "ArgumentParser/ShellQuoting.hpp"

namespace {

// Covers the empty word, spaces, quotes, command substitution, variables, tilde, globs, braces,
// tab, line feed, a UTF-8 character and leading `=`, `%`, `#` and `!`.
const std::string words[] = {
    "plain", "with-dash_and.dot", "", "a b", "it's", "\"quoted\"", "$(touch pwned)", "`x`", "$HOME", "~root",
    "=ls", "a=b", "*", "?[ab]", "{a,b}", "back\\slash", "tab\there", "line\nfeed", "caf\xC3\xA9", "%self", "#x", "!x",
};

// Runs `printf '%s'` with the quoted word in the given shell and returns what it prints, so the
// output is the word exactly as that shell parsed it.
std::string readBack(const std::string& shell, const std::string& quoted) {
    std::string program = "printf '%s' " + quoted;
    // Each flag keeps the shell from reading its startup files, so user configuration can't change
    // how the word is read.
    const std::vector<std::string> arguments = shell == "fish"  ? std::vector<std::string>{"--no-config", "-c", program}
                                               : shell == "zsh" ? std::vector<std::string>{"-f", "-c", program}
                                                                : std::vector<std::string>{"--norc", "-c", program};
    auto result = testsupport::runProcess("/usr/bin/" + shell, arguments);
    // A failing shell marks the test as failed but still returns whatever was printed, so the
    // comparison that follows also reports.
    EXPECT_EQ(result.status, 0) << shell << ": " << quoted << "\n" << result.err;
    return result.out;
}

TEST(ShellQuoting, EveryWordReadsBackUnchanged) {
    for (const std::string& word : words) {
        // bash and zsh both read posixQuoted, while fish gets its own quoting.
        EXPECT_EQ(readBack("bash", argparse::posixQuoted(word)), word) << argparse::posixQuoted(word);
        EXPECT_EQ(readBack("zsh", argparse::posixQuoted(word)), word) << argparse::posixQuoted(word);
        EXPECT_EQ(readBack("fish", argparse::fishQuoted(word)), word) << argparse::fishQuoted(word);
    }
}

}  // namespace
