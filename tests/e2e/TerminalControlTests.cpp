// Control sequences in what the agent, git, an env file, the environment or
// the command line supplies: on a terminal they are written in a visible
// escaped form, so that they cannot retitle the window, clear the screen or
// write the clipboard; through a pipe or into a file the bytes stay exactly as
// received. `read`, `get` and `--json` are never changed.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "RealGit.hpp"
#include "ToolRun.hpp"
#include "VaultBuilder.hpp"

namespace {

using nlohmann::json;
using Strings = std::vector<std::string>;

// A hostile text and how a terminal must be shown it.
struct Piece {
    std::string raw, shown;
};
// ESC ] 0: sets the window title.
const Piece title{"\x1b]0;owned\x07", "\\x1b]0;owned\\x07"};
// ESC [ 2J: clears the screen.
const Piece clear{"\x1b[2J", "\\x1b[2J"};
// ESC ] 52: writes "pwned" to the clipboard.
const Piece clipboard{"\x1b]52;c;cHduZWQ=\x07", "\\x1b]52;c;cHduZWQ=\\x07"};
// CSI as the C1 character U+009B (two bytes in UTF-8), then a carriage return
// that would let the rest of a line overwrite its start.
const Piece csi{"\xC2\x9B" "2J\r", "\\u{9b}2J\\x0d"};
// Ordinary text around them stays as it is: a tab, non-ASCII letters (one of
// them with the byte 0x9B inside its UTF-8 form), quotes and a backslash.
const Piece ordinary{"K\xC3\xBC" "che\t\xD9\x9B \"q\" C:\\x", "K\xC3\xBC" "che\t\xD9\x9B \"q\" C:\\x"};

using Pick = std::function<const std::string&(const Piece&)>;

const std::string firstID = "0F6A2B3C-4D5E-4F60-8172-839405A6B7C8";
const std::string secondID = "1A2B3C4D-5E6F-4A7B-8C9D-0E1F2A3B4C5D";

// Two logins with the same hostile name for the same site, hostile user
// names, field names and values, account and SSH socket.
std::string hostileVault() {
    const testsupport::VaultItem first{
        .id = firstID,
        .name = "Forge" + title.raw,
        .username = "ada" + clipboard.raw,
        .urls = {"https://forge.example"},
        .fields = {{"pass" + clear.raw, "v" + csi.raw + ordinary.raw},
                   {ordinary.raw, clipboard.raw + "\n" + title.raw, false}}};
    const testsupport::VaultItem second{
        .id = secondID, .name = "Forge" + title.raw, .username = csi.raw, .urls = {"https://forge.example"}};
    return testsupport::Vault{.account = "ada" + title.raw + "@example.com",
                              .sshAuthSock = "/tmp/agent" + clear.raw + ".sock",
                              .items = {first, second}}
        .text();
}

std::string failureReply(const std::string& requestCase, const json& refusal) {
    return requestCase + "=reply:" + json{{"failure", {{"_0", refusal}}}}.dump();
}

enum class Stream { out, err };

struct Case {
    const char* label;
    Strings arguments;
    std::string input;             // standard input
    Strings misbehaviours;         // answers of a hostile agent, besides the hostile vault
    Stream stream;                 // where the text under test goes
    int status;
    std::function<std::string(const Pick&)> text;  // all of that stream
    std::map<std::string, std::string> environment{};
};

const std::vector<Case>& cases() {
    static const std::string gitAsks = "protocol=https\nhost=forge.example\n\n";
    static const std::string gitAsksWithPath = "protocol=https\nhost=forge.example\npath=org/" + title.raw + "\n\n";
    static const std::vector<Case> all = {
        {"list", {"list"}, "", {}, Stream::out, 0,
         [](const Pick& p) {
             return firstID + "\tlogin\tForge" + p(title) + "\tada" + p(clipboard) + "\n" + secondID +
                    "\tlogin\tForge" + p(title) + "\t" + p(csi) + "\n";
         }},
        {"item", {"item", firstID, "--reveal"}, "", {}, Stream::out, 0,
         [](const Pick& p) {
             return "Forge" + p(title) + " (login, " + firstID + ")\n" + "pass" + p(clear) + ": v" + p(csi) +
                    p(ordinary) + "\n" + p(ordinary) + ": " + p(clipboard) + "\n" + p(title) + "\n";
         }},
        {"status", {"status"}, "", {}, Stream::out, 0,
         [](const Pick& p) {
             return "Account: ada" + p(title) + "@example.com\nNot authorized: the next command asks for Touch ID.\n";
         }},
        {"ssh-agent", {"ssh-agent"}, "", {}, Stream::out, 0,
         [](const Pick& p) { return "export SSH_AUTH_SOCK='/tmp/agent" + p(clear) + ".sock'\n"; }},
        {"notFound", {"get", "password", "Forge"}, "",
         {failureReply("read", {{"notFound", {{"_0", "Forge" + clear.raw}}}})}, Stream::err, 3,
         [](const Pick& p) { return "morvessa: No item named \"Forge" + p(clear) + "\".\n"; }},
        {"ambiguous", {"get", "password", "Forge" + title.raw}, "", {}, Stream::err, 4,
         [](const Pick& p) {
             return "morvessa: Several items have this name; use one's ID:\n  " + firstID + "  Forge" + p(title) +
                    "\n  " + secondID + "  Forge" + p(title) + "\n";
         }},
        {"fieldNotFound", {"get", "pin", firstID}, "", {}, Stream::err, 3,
         [](const Pick& p) {
             return "morvessa: The item has no \"pin\". It has: pass" + p(clear) + ", " + p(ordinary) + ".\n";
         }},
        {"fieldNotFound with the agent's field", {"get", "pin", firstID}, "",
         {failureReply("read", {{"fieldNotFound", {{"_0", "pin" + csi.raw}, {"available", {title.raw}}}}})},
         Stream::err, 3,
         [](const Pick& p) {
             return "morvessa: The item has no \"pin" + p(csi) + "\". It has: " + p(title) + ".\n";
         }},
        {"protectedItem", {"item", "Bank"}, "", {failureReply("item", {{"protectedItem", {{"_0", title.raw}}}})},
         Stream::err, 7,
         [](const Pick& p) {
             return "morvessa: \"" + p(title) + "\" asks for the master password, so only the Morvessa app shows it.\n";
         }},
        {"passwordHidden", {"read", "morvessa://Corp/password"}, "",
         {failureReply("read", {{"passwordHidden", {{"_0", clipboard.raw}}}})}, Stream::err, 8,
         [](const Pick& p) {
             return "morvessa: Your organization hides the password of \"" + p(clipboard) +
                    "\", so the command line doesn't show it.\n";
         }},
        {"failed", {"list"}, "", {failureReply("list", {{"failed", {{"_0", clear.raw + clipboard.raw + csi.raw}}}})},
         Stream::err, 1, [](const Pick& p) { return "morvessa: " + p(clear) + p(clipboard) + p(csi) + "\n"; }},
        {"failed while run reads a reference", {"run", "--", "true"}, "",
         {failureReply("read", {{"failed", {{"_0", title.raw}}}})}, Stream::err, 1,
         [](const Pick& p) { return "morvessa: " + p(title) + "\n"; },
         {{"SECRET", "morvessa://Forge/password"}}},
        {"git-credential: several logins", {"git-credential", "get"}, gitAsks, {}, Stream::err, 0,
         [](const Pick& p) {
             return "morvessa: Several logins match https://forge.example: Forge" + p(title) + " (ada" + p(clipboard) +
                    "), Forge" + p(title) + " (" + p(csi) +
                    "). Tell git which username to use, e.g. git config --global "
                    "credential.https://forge.example.username <name>.\n";
         }},
        {"git-credential: several logins, the path from git", {"git-credential", "get"}, gitAsksWithPath, {},
         Stream::err, 0,
         [](const Pick& p) {
             return "morvessa: Several logins match https://forge.example/org/" + p(title) + ": Forge" + p(title) +
                    " (ada" + p(clipboard) + "), Forge" + p(title) + " (" + p(csi) +
                    "). Tell git which username to use, e.g. git config --global "
                    "credential.https://forge.example.username <name>.\n";
         }},
        {"git-credential: protectedItem", {"git-credential", "get"}, gitAsks,
         {failureReply("credential", {{"protectedItem", {{"_0", clear.raw}}}})}, Stream::err, 0,
         [](const Pick& p) {
             return "morvessa: \"" + p(clear) + "\" asks for the master password, so Morvessa doesn't give it to git.\n";
         }},
        {"git-credential: passwordHidden", {"git-credential", "get"}, gitAsks,
         {failureReply("credential", {{"passwordHidden", {{"_0", csi.raw}}}})}, Stream::err, 0,
         [](const Pick& p) {
             return "morvessa: Your organization hides the password of \"" + p(csi) +
                    "\", so Morvessa doesn't give it to git.\n";
         }},
        {"git-credential: a login git can't take", {"git-credential", "get"}, gitAsksWithPath,
         {"credential=reply:" + json{{"credential", json::object()}}.dump()}, Stream::err, 0,
         [](const Pick& p) {
             return "morvessa: The login for https://forge.example/org/" + p(title) + " can't be passed to git.\n";
         }},
        // `run` quotes names, values, paths and program names that come from
        // env files, the environment and the command line.
        {"run: an env-file value that is no reference", {"run", "--env-file", "/dev/stdin", "--", "true"},
         "K=morvessa://" + title.raw + clear.raw + "\n", {}, Stream::err, 64,
         [](const Pick& p) { return "morvessa: K isn't a valid reference: morvessa://" + p(title) + p(clear) + "\n"; }},
        {"run: an inherited name and value", {"run", "--", "true"}, "", {}, Stream::err, 64,
         [](const Pick& p) { return "morvessa: K" + p(csi) + " isn't a valid reference: morvessa://" + p(clear) + "\n"; },
         {{"K" + csi.raw, "morvessa://" + clear.raw}}},
        {"run: a name whose value holds NUL", {"run", "--env-file", "/dev/stdin", "--", "true"},
         "N" + clear.raw + "=morvessa://Forge/password\n",
         {"read=reply:" + json{{"value", {{"_0", std::string("a\0b", 3)}}}}.dump()}, Stream::err, 1,
         [](const Pick& p) {
             return "morvessa: N" + p(clear) + "'s value holds a NUL character, which an environment variable can't "
                    "carry.\n";
         }},
        {"run: an env file it can't read", {"run", "--env-file", "/nonexistent/" + title.raw, "--", "true"}, "", {},
         Stream::err, 1,
         [](const Pick& p) { return "morvessa: Can't read /nonexistent/" + p(title) + ": No such file or directory\n"; }},
        {"run: a program it can't run", {"run", "--", clear.raw + "nope" + csi.raw}, "", {}, Stream::err, 127,
         [](const Pick& p) { return "morvessa: Can't run " + p(clear) + "nope" + p(csi) + ": No such file or directory\n"; }},
        // Parse errors quote the words of the command line.
        {"parse error: a value not accepted", {"list", "--kind", title.raw}, "", {}, Stream::err, 64,
         [](const Pick& p) {
             return "Error: The value '" + p(title) +
                    "' is invalid for '--kind <kind>'. Please provide one of 'login', 'note', 'card', 'identity' or "
                    "'ssh-key'.\n"
                    "Help:  --kind <kind>  Only items of this kind.\n"
                    "Usage: morvessa list [--search <search>] [--kind <kind>] [--json]\n"
                    "  See 'morvessa list --help' for more information.\n";
         }},
        {"parse error: an unexpected word", {clear.raw + "nope" + csi.raw}, "", {}, Stream::err, 64,
         [](const Pick& p) {
             return "Error: Unexpected argument '" + p(clear) + "nope" + p(csi) +
                    "'\n"
                    "Usage: morvessa <subcommand>\n"
                    "  See 'morvessa --help' for more information.\n";
         }},
        {"parse error: git-credential's operation", {"git-credential", clear.raw}, "", {}, Stream::err, 64,
         [](const Pick& p) {
             return "Error: The value '" + p(clear) +
                    "' is invalid for '<operation>'. Please provide one of 'get', 'store' or 'erase'.\n"
                    "Help:  <operation>  What git asks for: get, store or erase.\n"
                    "Usage: morvessa git-credential <operation>\n"
                    "  See 'morvessa git-credential --help' for more information.\n";
         }},
        {"parse error: an unknown option", {"status", "--" + title.raw}, "", {}, Stream::err, 64,
         [](const Pick& p) {
             return "Error: Unknown option '--" + p(title) +
                    "'\n"
                    "Usage: morvessa status\n"
                    "  See 'morvessa status --help' for more information.\n";
         }},
    };
    return all;
}

// The stream under test on a terminal shows the escaped form; as a pipe, with
// the other stream on a terminal, it carries the agent's bytes unchanged.
TEST(TerminalControl, EscapedOnATerminalAndUnchangedThroughAPipe) {
    const Pick raw = [](const Piece& piece) -> const std::string& { return piece.raw; };
    const Pick shown = [](const Piece& piece) -> const std::string& { return piece.shown; };
    for (const Case& c : cases()) {
        e2e::AgentFixture agent({.vault = hostileVault(), .misbehaviours = c.misbehaviours});
        for (bool terminal : {true, false}) {
            SCOPED_TRACE(std::string(c.label) + (terminal ? ", terminal" : ", pipe"));
            testsupport::ProcessOptions options;
            options.input = c.input;
            options.environment = c.environment;
            options.stdoutTerminal = (c.stream == Stream::out) == terminal;
            options.stderrTerminal = (c.stream == Stream::err) == terminal;
            const auto r = e2e::runTool(agent, c.arguments, options);
            EXPECT_EQ(r.status, c.status) << r.err;
            const std::string& text = c.stream == Stream::out ? r.out : r.err;
            const std::string& other = c.stream == Stream::out ? r.err : r.out;
            EXPECT_EQ(text, c.text(terminal ? shown : raw));
            EXPECT_EQ(other, "");
            if (terminal) {
                EXPECT_EQ(text.find('\x1b'), std::string::npos);
                EXPECT_EQ(text.find("\xC2\x9B"), std::string::npos);
            }
        }
    }
}

// git runs its helper with its own standard error, the user's terminal.
TEST(TerminalControl, RealGitShowsTheSeveralLoginsWarningEscaped) {
    e2e::AgentFixture agent({.vault = hostileVault()});
    testsupport::ProcessOptions options;
    options.input = "url=https://forge.example/org/repo.git\n\n";
    options.stderrTerminal = true;
    const auto r = e2e::runGit(agent, agent.runtimeDir() + "/home", {"credential", "fill"}, options);
    EXPECT_EQ(r.out, "");
    const std::string warning = "morvessa: Several logins match https://forge.example: Forge" + title.shown +
                                " (ada" + clipboard.shown + "), Forge" + title.shown + " (" + csi.shown + ").";
    EXPECT_NE(r.err.find(warning), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find('\x1b'), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("\xC2\x9B"), std::string::npos) << r.err;
}

// A value and JSON are for programs: the same bytes on a terminal as through
// a pipe (a value gets its line feed on a terminal, as always).
TEST(TerminalControl, ValuesAndJSONAreNeverEscaped) {
    e2e::AgentFixture agent({.vault = hostileVault()});
    const std::string value = "v" + csi.raw + ordinary.raw;
    struct Row {
        Strings arguments;
        std::string terminalSuffix;
    } rows[] = {
        {{"read", "morvessa://" + firstID + "/pass" + clear.raw}, "\n"},
        {{"get", "pass" + clear.raw, firstID}, "\n"},
        {{"list", "--json"}, ""},
        {{"item", firstID, "--reveal", "--json"}, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.arguments[0]);
        testsupport::ProcessOptions pipe, terminal;
        pipe.stderrTerminal = true;
        terminal.stdoutTerminal = true;
        const auto piped = e2e::runTool(agent, row.arguments, pipe);
        const auto onTerminal = e2e::runTool(agent, row.arguments, terminal);
        EXPECT_EQ(piped.status, 0) << piped.err;
        EXPECT_EQ(onTerminal.status, 0) << onTerminal.err;
        EXPECT_EQ(onTerminal.out, piped.out + row.terminalSuffix);
        if (row.arguments[0] == "read" || row.arguments[0] == "get") {
            EXPECT_EQ(piped.out, value);
        } else {
            // The JSON writer escapes C0 controls itself; C1 characters pass.
            EXPECT_NE(onTerminal.out.find("\\u001b]0;owned\\u0007"), std::string::npos) << onTerminal.out;
            EXPECT_NE(onTerminal.out.find("\xC2\x9B"), std::string::npos) << onTerminal.out;
        }
    }
}

}  // namespace
