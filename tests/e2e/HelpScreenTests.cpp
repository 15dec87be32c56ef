// Every help screen of the real binary, byte for byte, at 80 columns; and how
// the screen width is chosen.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "Subprocess.hpp"

namespace {

using testsupport::ProcessOptions;
using testsupport::runProcess;

// The root screen as it must appear at 80 columns, compared byte for byte with standard output.
// Subcommand labels sit after a two-space indent in a 24-column field, so abstracts start at
// column 27 and wrap onto lines indented 26 spaces. Any change to an abstract or to the order of
// subcommands must be copied here exactly.
const std::string rootHelp = R"T(OVERVIEW: Read credentials from your Morvessa vault.

Turn on Settings > Developer > Allow command-line access in Morvessa first. The
first command asks for Touch ID; for 10 minutes after that, or until the vault
locks, commands don't ask again.

Shell completion: morvessa --generate-completion-script zsh (or bash) prints a
script that completes commands, fields and item names. Save it where your shell
loads completions, e.g. for zsh:

  morvessa --generate-completion-script zsh > ~/.zsh/completions/_morvessa

USAGE: morvessa <subcommand>

OPTIONS:
  --version               Show the version.
  -h, --help              Show help information.

SUBCOMMANDS:
  read                    Print one value of an item.
  get                     Print one field of an item.
  list                    List the vault's items, without secrets.
  item                    Show an item's fields.
  run                     Run a command with secrets from the vault in its
                          environment.
  git-credential          A git credential helper that answers with logins from
                          the vault.
  ssh-agent               Print the setting that lets ssh use the vault's SSH
                          keys.
  status                  Show whether commands may read the vault without Touch
                          ID.
  lock                    End the authorization, so the next command asks for
                          Touch ID.
  help                    Show subcommand help information.

  See 'morvessa help <subcommand>' for detailed help.
)T";

// The block shared by commands whose only options are --version and the help flags. Its trailing
// blank line ends every command screen, so entries built with `+ options` end the same way as
// those written out in full.
const std::string options = R"T(OPTIONS:
  --version               Show the version.
  -h, --help              Show help information.

)T";

// Keyed by subcommand name, so std::map iterates alphabetically, not in the root screen's order.
// list, item, run and ssh-agent write out their OPTIONS block because their own options come
// before the shared two.
const std::map<std::string, std::string> commandHelp = {
    {"read", R"T(OVERVIEW: Print one value of an item.

The reference is morvessa://<item>/<field>, where the item is its name or ID.

USAGE: morvessa read <reference>

ARGUMENTS:
  <reference>             A reference like morvessa://GitHub/password.

)T" + options},
    {"get", R"T(OVERVIEW: Print one field of an item.

A custom field is read by its name, e.g. morvessa get "API key" GitHub.

USAGE: morvessa get <field> <item>

ARGUMENTS:
  <field>                 username, password, totp, uri, notes, a card or
                          identity field, or a custom field's name.
  <item>                  The item's name or ID.

)T" + options},
    {"list", R"T(OVERVIEW: List the vault's items, without secrets.

USAGE: morvessa list [--search <search>] [--kind <kind>] [--json]

OPTIONS:
  --search <search>       Only items whose name contains this text.
  --kind <kind>           Only items of this kind. (values: login, note, card,
                          identity, ssh-key)
  --json                  Print JSON.
  --version               Show the version.
  -h, --help              Show help information.

)T"},
    {"item", R"T(OVERVIEW: Show an item's fields.

USAGE: morvessa item <item> [--reveal] [--json]

ARGUMENTS:
  <item>                  The item's name or ID.

OPTIONS:
  --reveal                Include secrets such as passwords and notes.
  --json                  Print JSON.
  --version               Show the version.
  -h, --help              Show help information.

)T"},
    {"run", R"T(OVERVIEW: Run a command with secrets from the vault in its environment.

Environment variables and env-file lines whose value is a reference like
morvessa://GitHub/password get the value instead, e.g.
  GITHUB_TOKEN=morvessa://GitHub/token morvessa run -- gh repo list
  morvessa run --env-file .env -- npm start

USAGE: morvessa run [--env-file <env-file> ...] -- [<command> ...]

ARGUMENTS:
  <command>               The command and its arguments, after --.

OPTIONS:
  --env-file <env-file>   A file of KEY=value lines; may be given more than
                          once.
  --version               Show the version.
  -h, --help              Show help information.

)T"},
    {"git-credential", R"T(OVERVIEW: A git credential helper that answers with logins from the vault.

Set it up with:
  git config --global credential.helper '!morvessa git-credential'
A login is used when one of its websites matches the repository's URL, as
AutoFill matches websites. Morvessa doesn't store or erase logins for git.

USAGE: morvessa git-credential <operation>

ARGUMENTS:
  <operation>             What git asks for: get, store or erase. (values: get,
                          store, erase)

)T" + options},
    {"ssh-agent", R"T(OVERVIEW: Print the setting that lets ssh use the vault's SSH keys.

For this shell:  eval "$(morvessa ssh-agent)"
For every shell, add that line to ~/.zshrc or ~/.bashrc, or put the --config
output in ~/.ssh/config.

USAGE: morvessa ssh-agent [--config]

OPTIONS:
  --config                Print an IdentityAgent line for ~/.ssh/config instead.
  --version               Show the version.
  -h, --help              Show help information.

)T"},
    {"status", R"T(OVERVIEW: Show whether commands may read the vault without Touch ID.

USAGE: morvessa status

)T" + options},
    {"lock", R"T(OVERVIEW: End the authorization, so the next command asks for Touch ID.

USAGE: morvessa lock

)T" + options},
};

// Sets COLUMNS and nothing else. The value is a string so that malformed widths can be passed as
// well.
ProcessOptions columns(const std::string& value) {
    ProcessOptions o;
    o.environment["COLUMNS"] = value;
    return o;
}

// Requires exit status 0, an empty standard error and standard output equal to the expected text.
void expectHelp(const std::vector<std::string>& args, const std::string& expected, const ProcessOptions& o) {
    auto r = runProcess(MORVESSA_BIN, args, o);
    std::string line;
    // Joins the arguments, each with a leading space, so a failure inside a loop names its
    // command; {"help", "read"} becomes " help read".
    for (const auto& a : args) line += " " + a;
    EXPECT_EQ(r.status, 0) << "morvessa" << line;
    EXPECT_EQ(r.err, "") << "morvessa" << line;
    EXPECT_EQ(r.out, expected) << "morvessa" << line;
}

// Covers no arguments, both help flags and the help subcommand alone. An unknown name after help
// also gives the root screen with status 0, even when a known name follows it.
TEST(HelpScreen, RootHelpInEveryForm) {
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {}, {"--help"}, {"-h"}, {"help"}, {"help", "nosuch"}, {"help", "nosuch", "read"}})
        expectHelp(args, rootHelp, columns("80"));
}

// Each command's screen must be identical whichever of the three forms asks for it.
TEST(HelpScreen, EachCommandByHelpOptionAndHelpSubcommand) {
    for (const auto& [command, expected] : commandHelp) {
        expectHelp({command, "--help"}, expected, columns("80"));
        expectHelp({command, "-h"}, expected, columns("80"));
        expectHelp({"help", command}, expected, columns("80"));
    }
}

TEST(HelpScreen, OptionsBeforeTheSubcommandNameAreTheSubcommands) {
    // The subcommand is the next value not yet taken; option words before it
    // are read by the subcommand.
    expectHelp({"--help", "read"}, commandHelp.at("read"), columns("80"));
    // Here "get" is git-credential's operation and not the get subcommand, because git-credential
    // has already taken the first free value.
    expectHelp({"-h", "git-credential", "get"}, commandHelp.at("git-credential"), columns("80"));
    // --json is read as list's option even though it comes before the name, and -h still selects
    // list's screen.
    expectHelp({"--json", "-h", "list"}, commandHelp.at("list"), columns("80"));
}

TEST(HelpScreen, HelpWinsOverErrorsOfTheSameCommand) {
    // A missing argument, a failed validation step, a bad value and extra
    // words all give way to a help option.
    expectHelp({"read", "--help"}, commandHelp.at("read"), columns("80"));
    // run with no command after it.
    expectHelp({"run", "-h"}, commandHelp.at("run"), columns("80"));
    // "nope" is not one of --kind's listed values.
    expectHelp({"list", "--kind", "nope", "--help"}, commandHelp.at("list"), columns("80"));
    // --help stands where --search expects its value and still shows the help screen.
    expectHelp({"list", "--search", "--help"}, commandHelp.at("list"), columns("80"));
    // "extra" is a word that status does not accept.
    expectHelp({"status", "extra", "-h"}, commandHelp.at("status"), columns("80"));
}

// At 20 columns the overview rewraps to the width, but the usage line stays whole. Labels appear
// without abstracts, since the 26 columns before the abstract column leave no room.
TEST(HelpScreen, NarrowScreenKeepsLabelsAndDropsAbstracts) {
    expectHelp({"list", "--help"}, R"T(OVERVIEW: List the
vault's items,
without secrets.

USAGE: morvessa list [--search <search>] [--kind <kind>] [--json]

OPTIONS:
  --search <search>
  --kind <kind>
  --json
  --version
  -h, --help

)T",
               columns("20"));
}

// At 60 columns prose rewraps, and the example line keeps its indent only on its first line ("repo
// list" restarts at column 1). Abstracts still start at column 27 and wrap within the remaining 34
// columns: adding " after" to "The command and its arguments," would reach 63. The 66-character
// usage line stays unbroken.
TEST(HelpScreen, SixtyColumnsRewraps) {
    expectHelp({"run", "--help"}, R"T(OVERVIEW: Run a command with secrets from the vault in its
environment.

Environment variables and env-file lines whose value is a
reference like morvessa://GitHub/password get the value
instead, e.g.
  GITHUB_TOKEN=morvessa://GitHub/token morvessa run -- gh
repo list
  morvessa run --env-file .env -- npm start

USAGE: morvessa run [--env-file <env-file> ...] -- [<command> ...]

ARGUMENTS:
  <command>               The command and its arguments,
                          after --.

OPTIONS:
  --env-file <env-file>   A file of KEY=value lines; may be
                          given more than once.
  --version               Show the version.
  -h, --help              Show help information.

)T",
               columns("60"));
}

// Words wider than the single free column, such as "information.", are not split; each goes on its
// own line whole.
TEST(HelpScreen, LinesMayFillTheWholeWidth) {
    // At 27 columns "A login is used when one of" fills a whole line; beside the
    // labels one column is left, so each word of an abstract stands alone.
    expectHelp({"git-credential", "--help"}, R"T(OVERVIEW: A git credential
helper that answers with
logins from the vault.

Set it up with:
  git config --global
credential.helper
'!morvessa git-credential'
A login is used when one of
its websites matches the
repository's URL, as
AutoFill matches websites.
Morvessa doesn't store or
erase logins for git.

USAGE: morvessa git-credential <operation>

ARGUMENTS:
  <operation>             What
                          git
                          asks
                          for:
                          get,
                          store
                          or
                          erase.
                          (values:
                          get,
                          store,
                          erase)

OPTIONS:
  --version               Show
                          the
                          version.
  -h, --help              Show
                          help
                          information.

)T",
               columns("27"));
}

// With no COLUMNS and no terminal, the 80-column screens are printed.
TEST(HelpScreen, WidthWithoutUsableColumns) {
    // Standard output is a pipe here: no terminal size to ask.
    ProcessOptions unset;
    unset.unset = {"COLUMNS", "LINES"};
    expectHelp({"run", "--help"}, commandHelp.at("run"), unset);
    // Values that are not a plain number are ignored rather than partly read: "60x" does not give
    // 60 and "1e2" does not give 100. Each gives the 80-column screen, as an empty value does.
    for (const char* value : {"abc", "", "60x", "1e2"}) expectHelp({"run", "--help"}, commandHelp.at("run"), columns(value));
}

// With COLUMNS and LINES removed and standard output on a 60-column terminal, the output must
// match a run with COLUMNS=60, taken here as the reference.
TEST(HelpScreen, TerminalWidthWhenColumnsIsUnset) {
    // The same options object is reused below, so the terminal stays 60 columns wide and LINES
    // stays unset.
    ProcessOptions o;
    o.unset = {"COLUMNS", "LINES"};
    o.stdoutTerminal = true;
    o.terminalColumns = 60;
    auto atSixty = runProcess(MORVESSA_BIN, {"run", "--help"}, columns("60"));
    auto r = runProcess(MORVESSA_BIN, {"run", "--help"}, o);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, atSixty.out);
    // COLUMNS wins over the terminal.
    o.environment["COLUMNS"] = "80";
    // Only COLUMNS differs from the previous run, so the 80-column result shows that COLUMNS takes
    // precedence over the terminal size.
    r = runProcess(MORVESSA_BIN, {"run", "--help"}, o);
    EXPECT_EQ(r.out, commandHelp.at("run"));
}

}  // namespace
