/*
 * Checks the two forms sshAgentSetting writes for an agent socket path, an `export SSH_AUTH_SOCK`
 * shell line when the flag is false and a `Host *` block with `IdentityAgent` when it is true,
 * together with sshConfigRefusal, which names why a path can't go into the config form. The first
 * test covers paths both forms take. The second covers paths the config form refuses, matching the
 * exact reason text, while still expecting the shell form. In the shell form the path sits in
 * apostrophes, each apostrophe becomes `'\''` and each backslash becomes `'\\'`.
 */
#include <gtest/gtest.h>

#include "MorvessaCLI/SSHAgentSetting.hpp"

namespace {

TEST(SSHAgentSetting, ShellAndConfigForms) {
    struct Case { std::string path, shell, config; };
    // For the path `''` the shell form is an opening apostrophe, `'\''` twice and a closing
    // apostrophe, which gives `''\'''\'''`. In the config form the `%` of `/tmp/100%/%d.sock`
    // doubles to `%%`.
    const Case cases[] = {
        {"/tmp/agent.sock", "export SSH_AUTH_SOCK='/tmp/agent.sock'\n",
         "Host *\n  IdentityAgent \"/tmp/agent.sock\"\n"},
        {"/tmp/it's/agent.sock", "export SSH_AUTH_SOCK='/tmp/it'\\''s/agent.sock'\n",
         "Host *\n  IdentityAgent \"/tmp/it's/agent.sock\"\n"},
        {"''", "export SSH_AUTH_SOCK=''\\'''\\'''\n", "Host *\n  IdentityAgent \"''\"\n"},
        // fish reads "\\" and "\'" as escapes even inside apostrophes: every
        // backslash is written outside them, where each shell reads "\\" alike.
        {"/a b/$HOME/\\x#y\tz\r~", "export SSH_AUTH_SOCK='/a b/$HOME/'\\\\'x#y\tz\r~'\n",
         "Host *\n  IdentityAgent \"/a b/$HOME/\\x#y\tz\r~\"\n"},
        {"/tmp/x\\ '; touch PWNED; #", "export SSH_AUTH_SOCK='/tmp/x'\\\\' '\\''; touch PWNED; #'\n",
         "Host *\n  IdentityAgent \"/tmp/x\\ '; touch PWNED; #\"\n"},
        // ssh reads "%" as the start of a token; "%%" is its literal "%".
        {"/tmp/100%/%d.sock", "export SSH_AUTH_SOCK='/tmp/100%/%d.sock'\n",
         "Host *\n  IdentityAgent \"/tmp/100%%/%%d.sock\"\n"},
    };
    for (const auto& c : cases) {
        // A nullopt refusal is what lets the config form below be expected for each of these
        // paths.
        EXPECT_EQ(morvessa::sshConfigRefusal(c.path), std::nullopt) << c.path;
        EXPECT_EQ(morvessa::sshAgentSetting(c.path, false), c.shell) << c.path;
        EXPECT_EQ(morvessa::sshAgentSetting(c.path, true), c.config) << c.path;
    }
}

// Paths that ~/.ssh/config can't carry so that ssh reads them back as they
// are; the shell form takes every one of them unchanged.
TEST(SSHAgentSetting, PathsThatSshConfigCannotCarry) {
    using namespace std::string_literals;
    struct Case { std::string path, refusal; };
    // The NUL case needs the `s` literal, since a plain literal would stop at the NUL and leave
    // just `/tmp/x`. The first two cases also hold a line feed, and the second a backslash, yet
    // both report the quotation mark, so that check wins over the line-feed and backslash checks.
    const Case cases[] = {
        {"/tmp/x\"\nProxyCommand touch /tmp/PWN\n#", "it holds a quotation mark"},
        {"/a b/$HOME/\\x\"y\nz", "it holds a quotation mark"},
        {"/tmp/x\nProxyCommand touch /tmp/PWN", "it holds a line feed"},
        {"/tmp/x\0y"s, "it holds a NUL character"},
        {"/tmp/x\\", "ssh would read a backslash in it as an escape"},
        {"/tmp/a\\\\b", "ssh would read a backslash in it as an escape"},
        {"/tmp/a\\'b", "ssh would read a backslash in it as an escape"},
        {"", "it is empty"},
        {"none", "ssh would read \"none\" as a word of its own"},
        {"SSH_AUTH_SOCK", "ssh would read \"SSH_AUTH_SOCK\" as a word of its own"},
        {"~/agent.sock", "ssh would read its leading \"~\" as a home directory"},
        {"/tmp/${HOME}/agent.sock", "ssh would read \"${\" in it as the start of an environment variable"},
        {"${HOME}", "ssh would read \"${\" in it as the start of an environment variable"},
        {"$HOME", "ssh would read it as the name of an environment variable"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(morvessa::sshConfigRefusal(c.path), c.refusal) << c.path;
        std::string quoted;
        // Rebuilds the shell quoting by hand, one character at a time. For `/tmp/x\` the backslash
        // becomes `'\\'`, so the line reads `'/tmp/x'\\''`, ending in an empty quoted pair.
        for (char ch : c.path) quoted += ch == '\'' ? "'\\''" : ch == '\\' ? "'\\\\'" : std::string(1, ch);
        EXPECT_EQ(morvessa::sshAgentSetting(c.path, false), "export SSH_AUTH_SOCK='" + quoted + "'\n") << c.path;
    }
}

}  // namespace
