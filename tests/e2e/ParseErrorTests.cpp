// Command lines that do not parse: the exact report on standard error,
// status 64, nothing on standard output.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Subprocess.hpp"

namespace {

using testsupport::runProcess;

// One command line that must fail to parse: the arguments passed after the binary's path, and the
// whole text that standard error must hold.
struct Case {
    std::vector<std::string> args;
    // Compared byte for byte with standard error, so every line feed, quote and space in the
    // expected text counts.
    std::string err;
};

// The usage lines that end every error reported for `list`. Each list case appends them, so the
// error and help lines are the only parts that differ between those cases.
const std::string listUsage =
    "Usage: morvessa list [--search <search>] [--kind <kind>] [--json]\n"
    "  See 'morvessa list --help' for more information.\n";
// The usage lines for errors reported against the root rather than a subcommand. They end the
// cases for an unknown subcommand, a bare `--json`, "---", `--kind` placed before `list`, and an
// unsupported completion shell.
const std::string rootUsage =
    "Usage: morvessa <subcommand>\n"
    "  See 'morvessa --help' for more information.\n";

// Each entry runs as its own process in the test below. The two cases after the inline comment
// take different paths: '--jsn' before `list` is reported with list's usage, while '--kind nope
// list' gets the root's. The `read` case with 'x', '' and '-' checks that the empty string and the
// lone dash are each counted and quoted.
const std::vector<Case> cases = {
    {{"read"},
     "Error: Missing expected argument '<reference>'\n"
     "Help:  <reference>  A reference like morvessa://GitHub/password.\n"
     "Usage: morvessa read <reference>\n"
     "  See 'morvessa read --help' for more information.\n"},
    {{"get", "password"},
     "Error: Missing expected argument '<item>'\n"
     "Help:  <item>  The item's name or ID.\n"
     "Usage: morvessa get <field> <item>\n"
     "  See 'morvessa get --help' for more information.\n"},
    {{"list", "--jsn"}, "Error: Unknown option '--jsn'. Did you mean '--json'?\n" + listUsage},
    {{"list", "--kindd=card"}, "Error: Unknown option '--kindd'. Did you mean '--kind'?\n" + listUsage},
    {{"list", "-jsn"}, "Error: Unknown option '-jsn'. Did you mean '--json'?\n" + listUsage},
    {{"list", "--everything"}, "Error: Unknown option '--everything'\n" + listUsage},
    // Options before the subcommand name are the subcommand's.
    {{"--jsn", "list"}, "Error: Unknown option '--jsn'. Did you mean '--json'?\n" + listUsage},
    {{"--kind", "nope", "list"}, "Error: Unknown option '--kind'\n" + rootUsage},
    {{"list", "-j"}, "Error: Unknown option '-j'\n" + listUsage},
    {{"--json"}, "Error: Unknown option '--json'\n" + rootUsage},
    {{"status", "now"},
     "Error: Unexpected argument 'now'\n"
     "Usage: morvessa status\n"
     "  See 'morvessa status --help' for more information.\n"},
    {{"read", "morvessa://a/b", "x", "", "-"},
     "Error: 3 unexpected arguments: 'x', '', '-'\n"
     "Usage: morvessa read <reference>\n"
     "  See 'morvessa read --help' for more information.\n"},
    {{"nosuch"}, "Error: Unexpected argument 'nosuch'\n" + rootUsage},
    {{"list", "--search"},
     "Error: Missing value for '--search <search>'\n"
     "Help:  --search <search>  Only items whose name contains this text.\n" +
         listUsage},
    {{"list", "--kind", "--json"},
     "Error: Missing value for '--kind <kind>'\n"
     "Help:  --kind <kind>  Only items of this kind.\n" +
         listUsage},
    {{"run", "--env-file", "--", "env"},
     "Error: Missing value for '--env-file <env-file>'\n"
     "Help:  --env-file <env-file>  A file of KEY=value lines; may be given more than once.\n"
     "Usage: morvessa run [--env-file <env-file> ...] -- [<command> ...]\n"
     "  See 'morvessa run --help' for more information.\n"},
    {{"list", "--json=yes"}, "Error: The option '--json' does not take any value, but 'yes' was specified.\n" + listUsage},
    {{"ssh-agent", "--config=", "x"},
     "Error: The option '--config' does not take any value, but '' was specified.\n"
     "Usage: morvessa ssh-agent [--config]\n"
     "  See 'morvessa ssh-agent --help' for more information.\n"},
    {{"list", "--kind", "SSH-KEY"},
     "Error: The value 'SSH-KEY' is invalid for '--kind <kind>'. Please provide one of 'login', 'note', 'card', "
     "'identity' or 'ssh-key'.\n"
     "Help:  --kind <kind>  Only items of this kind.\n" +
         listUsage},
    {{"list", "--kind=sshKey"},
     "Error: The value 'sshKey' is invalid for '--kind <kind>'. Please provide one of 'login', 'note', 'card', "
     "'identity' or 'ssh-key'.\n"
     "Help:  --kind <kind>  Only items of this kind.\n" +
         listUsage},
    {{"git-credential", "GET"},
     "Error: The value 'GET' is invalid for '<operation>'. Please provide one of 'get', 'store' or 'erase'.\n"
     "Help:  <operation>  What git asks for: get, store or erase.\n"
     "Usage: morvessa git-credential <operation>\n"
     "  See 'morvessa git-credential --help' for more information.\n"},
    {{"git-credential"},
     "Error: Missing expected argument '<operation>'\n"
     "Help:  <operation>  What git asks for: get, store or erase.\n"
     "Usage: morvessa git-credential <operation>\n"
     "  See 'morvessa git-credential --help' for more information.\n"},
    {{"list", "---json"}, "Error: Invalid option: ---json\n" + listUsage},
    {{"---"}, "Error: Invalid option: ---\n" + rootUsage},
    // The validation step of `run` comes before the words left over.
    {{"run", "npm", "start"},
     "Error: Give the command to run after --.\n"
     "Usage: morvessa run [--env-file <env-file> ...] -- [<command> ...]\n"
     "  See 'morvessa run --help' for more information.\n"},
    {{"run", "--"},
     "Error: Give the command to run after --.\n"
     "Usage: morvessa run [--env-file <env-file> ...] -- [<command> ...]\n"
     "  See 'morvessa run --help' for more information.\n"},
    {{"--generate-completion-script=tcsh"},
     "Error: Can't generate completion scripts for 'tcsh'.\n"
     "Please use --generate-completion-script=<shell> with one of:\n"
     "    zsh bash fish\n" +
         rootUsage},
};

// For every case, exit status 64, nothing on standard output and the exact expected report on
// standard error. The streamed text names the failing case among the many.
TEST(ParseError, ReportedOnStandardErrorWithStatus64) {
    for (const Case& c : cases) {
        auto r = runProcess(MORVESSA_BIN, c.args);
        std::string line;
        // Quotes each argument so that empty ones stay visible in a failure message; for example
        // {"list", "--jsn"} becomes " 'list' '--jsn'".
        for (const auto& a : c.args) line += " '" + a + "'";
        EXPECT_EQ(r.status, 64) << "morvessa" << line;
        EXPECT_EQ(r.out, "") << "morvessa" << line;
        EXPECT_EQ(r.err, c.err) << "morvessa" << line;
    }
}

// `--generate-completion-script` without a value falls back to SHELL. With SHELL unset, and with
// SHELL naming tcsh (which is not zsh, bash or fish), both runs must fail with the autodetect
// sentence and the root's usage.
TEST(ParseError, NoShellToDetect) {
    // The options are reused across both passes. `unset` is reassigned each time, and
    // `environment` only gains SHELL on the second pass, so the first run has no SHELL at all.
    testsupport::ProcessOptions o;
    for (const char* shell : {"", "/bin/tcsh"}) {
        o.unset = {"SHELL"};
        // An empty entry means SHELL is left out entirely, not set to an empty string.
        if (*shell) o.environment["SHELL"] = shell;
        auto r = runProcess(MORVESSA_BIN, {"--generate-completion-script"}, o);
        EXPECT_EQ(r.status, 64);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err,
                  "Error: Can't autodetect a supported shell.\n"
                  "Please use --generate-completion-script=<shell> with one of:\n"
                  "    zsh bash fish\n" +
                      rootUsage);
    }
}

}  // namespace

namespace {

// A validation error thrown by a command's run is the root's; one thrown by a
// validation step is that command's.
TEST(ParseError, ValidationFromRunIsReportedForTheRoot) {
    // Both references get past the parser as a single positional argument. The error comes from
    // read's run, so its usage lines are the root's and not read's.
    for (const char* reference : {"GitHub/password", "morvessa://GitHub"}) {
        auto r = runProcess(MORVESSA_BIN, {"read", reference});
        EXPECT_EQ(r.status, 64);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "Error: Expected a reference like morvessa://GitHub/password.\n" + rootUsage);
    }
    // By contrast, `run` with `--env-file` but no "--" fails in its validation step, so the usage
    // printed is run's own.
    auto step = runProcess(MORVESSA_BIN, {"run", "--env-file", "x.env"});
    EXPECT_EQ(step.status, 64);
    EXPECT_EQ(step.err,
              "Error: Give the command to run after --.\n"
              "Usage: morvessa run [--env-file <env-file> ...] -- [<command> ...]\n"
              "  See 'morvessa run --help' for more information.\n");
}

}  // namespace
