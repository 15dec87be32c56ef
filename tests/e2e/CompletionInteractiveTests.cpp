// Shell completion as a person meets it: the generated scripts loaded into
// interactive bash (without and with the bash-completion package, and under
// `set -u`), zsh and fish, each on a terminal driven through tmux. Keys are
// typed, the command line is read back through a key binding that writes it
// to a file, the listing is read from the screen, and after Enter the
// agent's log shows the item that the command asked for.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <tuple>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "AgentFixture.hpp"
#include "CompletionScripts.hpp"
#include "HostileItemNames.hpp"
#include "NamedItemsVault.hpp"
#include "Subprocess.hpp"
#include "TemporaryDirectory.hpp"
#include "TmuxShell.hpp"
#include "ZshCompletionDump.hpp"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using testsupport::TmuxShell;
using Lines = std::vector<std::string>;
using Keys = std::vector<std::string>;

enum class Shell { bash, bashWithPackage, bashNounset, zsh, fish };

std::string shellName(Shell shell) {
    switch (shell) {
        case Shell::bash: return "bash";
        case Shell::bashWithPackage: return "bash with bash-completion";
        case Shell::bashNounset: return "bash under set -u";
        case Shell::zsh: return "zsh";
        case Shell::fish: return "fish";
    }
    return "";
}

const std::string decomposedZoe = "Zoe\xCC\x88 Ost";  // "e" + combining diaeresis
const Lines vaultNames = {
    "Room 101",       "GitHub",      "gitlab",  "Github-Enterprise", "Caf\xC3\xA9 Wien", "AWS: prod=1",
    "Staging",        "Quote \"it's\"", "Dollar $HOME `id`", decomposedZoe, "\xC3\x91" "and\xC3\xBA Park",
    "Bang! now",
};

const Lines fields = {"username", "password", "totp",  "uri",         "notes",      "number",     "code",
                      "expiry",   "cardholder", "email", "phone", "private-key", "public-key", "fingerprint"};
const Lines subcommands = {"read", "get", "list", "item", "run", "git-credential", "ssh-agent", "status", "lock", "help"};
const Lines commandNames(subcommands.begin(), subcommands.end() - 1);
const Lines kinds = {"login", "note", "card", "identity", "ssh-key"};
const Lines operations = {"get", "store", "erase"};


// One typed line: the text, the keys pressed after it, the command line
// expected after them, the words listed on the screen in their order
// (nothing: no listing is checked), the item that the command names when
// it is run (nothing: it is not run), and whether the screen must show
// nothing but the prompt and the line.
struct Row {
    std::string typed;
    Keys keys;
    std::string line;
    std::optional<Lines> listed = std::nullopt;
    std::optional<std::string> chosen = std::nullopt;
    bool quiet = false;
};

// What the shell showed: the command line and the listed words; after
// Enter, the item that the command asked the agent for.
struct Outcome {
    std::string line;
    Lines listed;
    std::string screen;
    std::optional<std::string> asked;
};

class InteractiveCompletion : public ::testing::Test {
protected:
    void SetUp() override {
        // An interactive fish whose data folder lacks completions generated
        // from the manual pages starts a job that makes them, in the background.
        for (const char* sub : {"home/bin", "bin", "work", "zdot", "config/fish", "data/fish/generated_completions", "tmux"})
            fs::create_directories(dir_ / sub);
        fs::create_symlink(MORVESSA_BIN, dir_ / "bin" / "morvessa");
        fs::create_symlink(MORVESSA_BIN, dir_ / "home" / "bin" / "morvessa");
        std::ofstream(dir_ / "work" / "env.local") << "A=1\n";
        ASSERT_NO_FATAL_FAILURE(testsupport::writeCompletionScripts(dir_));
        writeStartupFiles();
    }

    fs::path lineFile() const { return dir_ / "line"; }

    // The terminal's title once the shell has written its line: set after
    // the shell has drawn everything that came before, it tells that the
    // screen is complete.
    static constexpr const char* lineWritten = "line written";

    // Each shell starts from files of its own, loads the script, shows the
    // prompt "> " and, on Ctrl-X Ctrl-L, writes its command line to
    // `lineFile()` and sets the terminal's title to `lineWritten`.
    void writeStartupFiles() const {
        const std::string line = lineFile().string();
        for (Shell shell : {Shell::bash, Shell::bashWithPackage, Shell::bashNounset}) {
            std::ofstream rc(dir_ / ("bashrc-" + std::to_string(static_cast<int>(shell))));
            rc << "HISTFILE=/dev/null\nPS1='> '\n";
            if (shell == Shell::bashWithPackage)
                rc << "source /usr/share/bash-completion/bash_completion\n"
                      "declare -F _init_completion >/dev/null || echo 'NO BASH-COMPLETION'\n";
            rc << "source " << (dir_ / "morvessa.bash").string() << "\n";
            if (shell == Shell::bashNounset) rc << "set -u\n";
            rc << "__dump_line() { printf '%s' \"$READLINE_LINE\" > '" << line << ".new' && mv -f '" << line
               << ".new' '" << line << "'; printf '\\e]2;%s\\a' '" << lineWritten << "'; }\n"
                  "bind -x '\"\\C-x\\C-l\": __dump_line'\n";
        }
        // Listings read across the rows, in the order of the candidates.
        std::ofstream(dir_ / "inputrc") << "set bell-style none\nset print-completions-horizontally on\n"
                                           "set page-completions off\nset completion-query-items 0\n";
        std::ofstream(dir_ / "zdot" / ".zshrc")
            << "HISTFILE=/dev/null\nPROMPT='> '\nRPROMPT=''\nPROMPT_EOL_MARK=''\nbindkey -e\n"
               "setopt listrowsfirst nobeep\nLISTMAX=0\n"
               "autoload -Uz compinit && compinit -C -d '" << testsupport::zshCompletionDump() << "'\n"
               "source " << (dir_ / "morvessa.zsh").string() << "\n"
               "dump-line() { print -rn -- \"$BUFFER\" > '" << line << ".new' && mv -f '" << line << ".new' '" << line
            << "'; zle -R; print -n $'\\e]2;" << lineWritten << "\\a' }\nzle -N dump-line\nbindkey '^X^L' dump-line\n";
        std::ofstream(dir_ / "config" / "fish" / "config.fish")
            << "set -g fish_greeting\nset -g fish_autosuggestion_enabled 0\n"
               "function fish_prompt; printf '> '; end\nfunction fish_right_prompt; end\nfunction fish_title; end\n"
               "source " << (dir_ / "morvessa.fish").string() << "\n"
               "function __dump_line; printf '%s' (commandline | string collect) > '" << line << ".new'; and mv -f '"
            << line << ".new' '" << line << "'; printf '\\e]2;%s\\a' '" << lineWritten
            << "'; end\nbind \\cx\\cl __dump_line\n";
    }

    std::map<std::string, std::string> environment(const std::string& runtimeDir) const {
        const char* path = std::getenv("PATH");
        std::map<std::string, std::string> variables = {{"PATH", (dir_ / "bin").string() + ":" + (path ? path : "/usr/bin:/bin")},
                {"HOME", (dir_ / "home").string()},
                {"XDG_RUNTIME_DIR", runtimeDir},
                {"XDG_CONFIG_HOME", (dir_ / "config").string()},
                {"XDG_DATA_HOME", (dir_ / "data").string()},
                {"ZDOTDIR", (dir_ / "zdot").string()},
                {"INPUTRC", (dir_ / "inputrc").string()},
                {"TERM", "screen"},
                {"LANG", "C.UTF-8"},
                {"LC_ALL", "C.UTF-8"}};
        for (const auto& [name, value] : environmentChanges_) variables[name] = value;
        return variables;
    }

    std::vector<std::string> command(Shell shell) const {
        switch (shell) {
            case Shell::bash:
            case Shell::bashWithPackage:
            case Shell::bashNounset:
                return {"/bin/bash", "--noprofile", "--rcfile",
                        (dir_ / ("bashrc-" + std::to_string(static_cast<int>(shell)))).string(), "-i"};
            case Shell::zsh: return {"/usr/bin/zsh", "-i"};
            case Shell::fish: return {"/usr/bin/fish", "-i"};
        }
        return {};
    }

    // Starts the shell fresh in the working directory, types the row and
    // reads back the line and the listing. When the row names the chosen
    // item, then presses Enter and waits for the command's request.
    Outcome complete(Shell shell, const e2e::AgentFixture& agent, const Row& row) const {
        const std::string runtimeDir = agent.runtimeDir();
        const size_t before = itemRequests(agent);
        Outcome outcome;
        fs::remove(lineFile());
        TmuxShell terminal(dir_ / "tmux", dir_ / "work", command(shell), environment(runtimeDir));
        EXPECT_TRUE(terminal.started());
        if (!terminal.waitForScreen([](const std::string& s) { return s.rfind("> ", 0) == 0; })) {
            ADD_FAILURE() << shellName(shell) << ": no prompt; screen:\n" << terminal.screen();
            return outcome;
        }
        terminal.type(row.typed);
        if (!row.keys.empty()) terminal.keys(row.keys);
        // The binding runs once the completion is over: keys are read in order.
        terminal.keys({"C-x", "C-l"});
        if (!TmuxShell::waitFor([&] { return terminal.title() == lineWritten; })) {
            ADD_FAILURE() << shellName(shell) << ": the line was never written; screen:\n" << terminal.screen();
            return outcome;
        }
        outcome.line = testsupport::readFile(lineFile());
        outcome.screen = terminal.screen();
        outcome.listed = listed(shell, outcome.screen);
        if (row.chosen) {
            terminal.setTitle("running");
            terminal.keys({"End", "Enter"});
            if (agent.waitForLog([&](const e2e::AgentFixture& a) { return itemRequests(a) > before; }))
                outcome.asked = lastItemAskedFor(agent);
            else
                ADD_FAILURE() << "the command asked for no item; screen:\n" << terminal.screen();
            // The request is not the end of the command: the shell is done
            // with it once it reads keys again and runs the binding, or, after
            // exec, once the terminal's program has ended. fish hangs for good
            // when the hang-up signal reaches it while it still waits for a
            // `time` job.
            terminal.keys({"C-x", "C-l"});
            if (!TmuxShell::waitFor([&] { return terminal.ended() || terminal.title() == lineWritten; }))
                ADD_FAILURE() << "the command never ended; screen:\n" << terminal.screen();
        }
        return outcome;
    }

    // The words that the screen lists below or between the prompts, in the
    // order of the candidates: readline and zsh lay them out along the rows
    // (as configured above), fish down the columns. Descriptions (zsh's
    // after "-- ", fish's in parentheses) are left out.
    static Lines listed(Shell shell, const std::string& screen) {
        std::vector<Lines> rows;
        std::istringstream in(screen);
        for (std::string text; std::getline(in, text);) {
            if (text.rfind("> ", 0) == 0 || text.find_first_not_of(' ') == std::string::npos) continue;
            Lines words;
            size_t at = text.find_first_not_of(' ');
            while (at != std::string::npos) {
                size_t end = text.find("  ", at);
                std::string word = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
                word.erase(word.find_last_not_of(' ') + 1);
                if (word.front() != '(' && word.rfind("-- ", 0) != 0) words.push_back(word);
                at = end == std::string::npos ? end : text.find_first_not_of(' ', end);
            }
            rows.push_back(words);
        }
        Lines out;
        if (shell != Shell::fish) {
            for (const Lines& r : rows) out.insert(out.end(), r.begin(), r.end());
            return out;
        }
        size_t columns = 0;
        for (const Lines& r : rows) columns = std::max(columns, r.size());
        for (size_t c = 0; c < columns; ++c)
            for (const Lines& r : rows)
                if (c < r.size()) out.push_back(r[c]);
        return out;
    }

    // The item that the last request naming one asked for.
    static std::optional<std::string> lastItemAskedFor(const e2e::AgentFixture& agent) {
        std::optional<std::string> name;
        for (const json& e : agent.events("request")) {
            const json& body = e.value("body", json::object());
            if (body.contains("item") && body["item"].contains("_0")) name = body["item"]["_0"].get<std::string>();
            if (body.contains("read") && body["read"].contains("item")) name = body["read"]["item"].get<std::string>();
        }
        return name;
    }

    static size_t itemRequests(const e2e::AgentFixture& agent) {
        size_t n = 0;
        for (const std::string& r : agent.requests()) n += r == "item" || r == "read";
        return n;
    }

    void check(Shell shell, const std::vector<Row>& rows) const {
        e2e::AgentFixture agent({.vault = testsupport::namedItemsVault(vaultNames)});
        check(shell, agent, rows);
    }

    void check(Shell shell, const e2e::AgentFixture& agent, const std::vector<Row>& rows) const {
        for (const Row& row : rows) {
            SCOPED_TRACE(shellName(shell) + ": " + row.typed);
            Outcome got = complete(shell, agent, row);
            EXPECT_EQ(got.line, row.line) << got.screen;
            if (row.listed) {
                EXPECT_EQ(got.listed, *row.listed) << got.screen;
            }
            EXPECT_THAT(got.screen, ::testing::Not(::testing::HasSubstr("rror"))) << got.screen;
            EXPECT_THAT(got.screen, ::testing::Not(::testing::HasSubstr("unbound"))) << got.screen;
            if (row.chosen) {
                EXPECT_EQ(got.asked, row.chosen);
            }
            if (row.quiet) {
                Lines shown;
                std::istringstream in(got.screen);
                for (std::string text; std::getline(in, text);)
                    if (text.find_first_not_of(' ') != std::string::npos) shown.push_back(text);
                EXPECT_EQ(shown, Lines{"> " + row.typed}) << got.screen;
            }
        }
    }

    testsupport::TemporaryDirectory temporary_{"morvessa-interactive"};
    const fs::path dir_ = temporary_.path();
    // Set by a test before it starts shells: variables that replace or add to
    // the shells' environment.
    std::map<std::string, std::string> environmentChanges_;
};

// The rows that every shell answers alike: listings of the tool's words in
// the tool's order (bash lists on the second Tab, zsh and fish on the first),
// and words without blanks or quotes.
std::vector<Row> commonRows(const std::string& envLocal, const Keys& list) {
    return {
        {"morvessa ", list, "morvessa ", subcommands},
        {"morvessa get ", list, "morvessa get ", fields},
        {"morvessa list --kind ", list, "morvessa list --kind ", kinds},
        {"morvessa git-credential ", list, "morvessa git-credential ", operations},
        {"morvessa help ", list, "morvessa help ", commandNames},
        {"morvessa run --env-file env.", {"Tab"}, "morvessa run --env-file " + envLocal},
        {"morvessa run --env-file=env.", {"Tab"}, "morvessa run --env-file=" + envLocal},
        {"~/bin/morvessa item Sta", {"Tab"}, "~/bin/morvessa item Staging ", std::nullopt, "Staging"},
        {"morvessa get password Sta", {"Tab"}, "morvessa get password Staging ", std::nullopt, "Staging"},
    };
}

std::vector<Row> bashRows() {
    std::vector<Row> rows = commonRows("env.local ", {"Tab", "Tab"});
    std::vector<Row> more = {
        {"morvessa item \"Ro", {"Tab"}, "morvessa item \"Room 101\" ", std::nullopt, "Room 101"},
        {"morvessa item 'Ro", {"Tab"}, "morvessa item 'Room 101' ", std::nullopt, "Room 101"},
        {"morvessa item Ro", {"Tab"}, "morvessa item Room\\ 101 ", std::nullopt, "Room 101"},
        {"morvessa item \"Q", {"Tab"}, "morvessa item \"Quote \\\"it's\\\"\" ", std::nullopt, "Quote \"it's\""},
        {"morvessa item 'Q", {"Tab"}, "morvessa item 'Quote \"it'\\''s\"' ", std::nullopt, "Quote \"it's\""},
        {"morvessa item Q", {"Tab"}, "morvessa item Quote\\ \\\"it\\'s\\\" ", std::nullopt, "Quote \"it's\""},
        {"morvessa item \"D", {"Tab"}, "morvessa item \"Dollar \\$HOME \\`id\\`\" ", std::nullopt, "Dollar $HOME `id`"},
        // History expansion would take "!" even inside double quotes.
        {"morvessa item \"Ba", {"Tab"}, "morvessa item \"Bang\"'!'\" now\" ", std::nullopt, "Bang! now"},
        {"morvessa item 'D", {"Tab"}, "morvessa item 'Dollar $HOME `id`' ", std::nullopt, "Dollar $HOME `id`"},
        {"morvessa item D", {"Tab"}, "morvessa item Dollar\\ \\$HOME\\ \\`id\\` ", std::nullopt, "Dollar $HOME `id`"},
        {"morvessa get password git", {"Tab", "Tab"}, "morvessa get password git",
         Lines{"GitHub", "gitlab", "Github\\-Enterprise"}},
        {"morvessa item gith", {"Tab", "Tab"}, "morvessa item gith", Lines{"GitHub", "Github\\-Enterprise"}},
        {"morvessa item caf", {"Tab"}, "morvessa item Caf\xC3\xA9\\ Wien ", std::nullopt, "Caf\xC3\xA9 Wien"},
        {"morvessa item zo\xC3\xAB", {"Tab"}, "morvessa item Zoe\xCC\x88\\ Ost ", std::nullopt, decomposedZoe},
        {"morvessa item \xC3\xB1", {"Tab"}, "morvessa item \xC3\x91" "and\xC3\xBA\\ Park ", std::nullopt,
         "\xC3\x91" "and\xC3\xBA Park"},
        {"morvessa get api:key Gi", {"Tab", "Tab"}, "morvessa get api:key Gi",
         Lines{"GitHub", "gitlab", "Github\\-Enterprise"}},
        {"morvessa get a=b Gi", {"Tab", "Tab"}, "morvessa get a=b Gi", Lines{"GitHub", "gitlab", "Github\\-Enterprise"}},
        {"morvessa item AWS:", {"Tab"}, "morvessa item AWS:\\ prod\\=1 ", std::nullopt, "AWS: prod=1"},
        {"morvessa item AWS:\\ p", {"Tab"}, "morvessa item AWS:\\ prod\\=1 ", std::nullopt, "AWS: prod=1"},
        {"morvessa item \"AWS: p", {"Tab"}, "morvessa item \"AWS: prod=1\" ", std::nullopt, "AWS: prod=1"},
        // Readline completes the part before the cursor and keeps the rest.
        {"morvessa item Staxyz", {"Left", "Left", "Left", "Tab"}, "morvessa item Stagingxyz"},
    };
    rows.insert(rows.end(), more.begin(), more.end());
    return rows;
}

std::vector<Row> zshRows() {
    std::vector<Row> rows = commonRows("env.local ", {"Tab"});
    std::vector<Row> more = {
        {"morvessa item \"Ro", {"Tab"}, "morvessa item \"Room 101\" ", std::nullopt, "Room 101"},
        {"morvessa item 'Ro", {"Tab"}, "morvessa item 'Room 101' ", std::nullopt, "Room 101"},
        {"morvessa item Ro", {"Tab"}, "morvessa item Room\\ 101 ", std::nullopt, "Room 101"},
        {"morvessa item \"Q", {"Tab"}, "morvessa item \"Quote \\\"it's\\\"\" ", std::nullopt, "Quote \"it's\""},
        {"morvessa item Q", {"Tab"}, "morvessa item Quote\\ \\\"it\\'s\\\" ", std::nullopt, "Quote \"it's\""},
        {"morvessa item D", {"Tab"}, "morvessa item Dollar\\ \\$HOME\\ \\`id\\` ", std::nullopt, "Dollar $HOME `id`"},
        {"morvessa get password git", {"Tab"}, "morvessa get password git",
         Lines{"GitHub", "gitlab", "Github-Enterprise"}},
        // zsh extends the word as far as the candidates agree without regard to case.
        {"morvessa item gith", {"Tab"}, "morvessa item Github"},
        {"morvessa item caf", {"Tab"}, "morvessa item Caf\xC3\xA9\\ Wien ", std::nullopt, "Caf\xC3\xA9 Wien"},
        {"morvessa item zo\xC3\xAB", {"Tab"}, "morvessa item Zoe\xCC\x88\\ Ost ", std::nullopt, decomposedZoe},
        {"morvessa item \xC3\xB1", {"Tab"}, "morvessa item \xC3\x91" "and\xC3\xBA\\ Park ", std::nullopt,
         "\xC3\x91" "and\xC3\xBA Park"},
        {"morvessa item AWS:", {"Tab"}, "morvessa item AWS:\\ prod=1 ", std::nullopt, "AWS: prod=1"},
    };
    rows.insert(rows.end(), more.begin(), more.end());
    return rows;
}

std::vector<Row> fishRows() {
    std::vector<Row> rows = commonRows("env.local ", {"Tab"});
    std::vector<Row> more = {
        {"morvessa item \"Ro", {"Tab"}, "morvessa item \"Room 101\" ", std::nullopt, "Room 101"},
        {"morvessa item 'Ro", {"Tab"}, "morvessa item 'Room 101' ", std::nullopt, "Room 101"},
        {"morvessa item Ro", {"Tab"}, "morvessa item Room\\ 101 ", std::nullopt, "Room 101"},
        {"morvessa item Q", {"Tab"}, "morvessa item Quote\\ \\\"it\\'s\\\" ", std::nullopt, "Quote \"it's\""},
        {"morvessa item D", {"Tab"}, "morvessa item Dollar\\ \\$HOME\\ `id` ", std::nullopt, "Dollar $HOME `id`"},
        {"morvessa item caf", {"Tab"}, "morvessa item Caf\xC3\xA9\\ Wien ", std::nullopt, "Caf\xC3\xA9 Wien"},
        {"morvessa item AWS:", {"Tab"}, "morvessa item AWS:\\ prod=1 ", std::nullopt, "AWS: prod=1"},
        {"morvessa item zoe\xCC\x88", {"Tab"}, "morvessa item Zoe\xCC\x88\\ Ost ", std::nullopt, decomposedZoe},
        // fish matches candidates itself, without canonical equivalence: a
        // precomposed letter leaves the line as typed.
        {"morvessa item zo\xC3\xAB", {"Tab"}, "morvessa item zo\xC3\xAB", Lines{}},
        {"morvessa item \xC3\xB1", {"Tab"}, "morvessa item \xC3\x91" "and\xC3\xBA\\ Park ", std::nullopt,
         "\xC3\x91" "and\xC3\xBA Park"},
        // fish completes the whole word under the cursor and keeps only the
        // candidates that match all of it, so the line stays as it is.
        {"morvessa item Staxyz", {"Left", "Left", "Left", "Tab"}, "morvessa item Staxyz", Lines{}},
    };
    rows.insert(rows.end(), more.begin(), more.end());
    return rows;
}

// Each hostile name completed from its first letter and run: the command
// asks for exactly that name. A name with a line feed reaches no shell as
// one candidate (bash is never offered it; zsh and fish get its lines, and
// the typed letter stays); bash and fish are never offered a name with a tab.
std::vector<Row> hostileRows(Shell shell) {
    std::vector<Row> rows;
    for (const std::string& name : testsupport::hostileItemNames) {
        std::string asked = name;
        if (testsupport::holdsLineFeed(name) || (testsupport::holdsTab(name) && shell != Shell::zsh))
            asked = name.substr(0, 1);
        rows.push_back({"morvessa item " + name.substr(0, 1), {"Tab"}, "", std::nullopt, asked});
    }
    return rows;
}

// Rows whose completion must leave the line as typed and print nothing.
std::vector<Row> quietRows(const Keys& keys) {
    return {
        {"morvessa item Sta", keys, "morvessa item Sta", Lines{}, std::nullopt, true},
        {"~/bin/morvessa item Sta", keys, "~/bin/morvessa item Sta", Lines{}, std::nullopt, true},
        {"~/nowhere/morvessa item Sta", keys, "~/nowhere/morvessa item Sta", Lines{}, std::nullopt, true},
    };
}

class InteractiveBadInput : public InteractiveCompletion, public ::testing::WithParamInterface<Shell> {
protected:
    Keys listKeys() const {
        return GetParam() == Shell::zsh || GetParam() == Shell::fish ? Keys{"Tab"} : Keys{"Tab", "Tab"};
    }

    void checkHostile() const {
        e2e::AgentFixture agent({.vault = testsupport::namedItemsVault(testsupport::hostileItemNames)});
        for (const Row& row : hostileRows(GetParam())) {
            SCOPED_TRACE(shellName(GetParam()) + ": " + row.typed);
            Outcome got = complete(GetParam(), agent, row);
            EXPECT_EQ(got.asked, row.chosen) << got.screen;
        }
        Lines pwned;
        for (const auto& entry : fs::directory_iterator(dir_ / "work"))
            if (entry.path().filename().string().rfind("pwned", 0) == 0) pwned.push_back(entry.path().filename());
        EXPECT_EQ(pwned, Lines{});
    }
};

TEST_P(InteractiveBadInput, HostileNamesRunNothingAndNameThemselves) { checkHostile(); }

TEST_P(InteractiveBadInput, NoAgentLeavesTheLineAsTypedWithNothingPrinted) {
    e2e::AgentFixture agent({.vault = testsupport::namedItemsVault(vaultNames)});
    agent.stop();
    check(GetParam(), agent, quietRows(listKeys()));
}

TEST_P(InteractiveBadInput, ASlowAgentLeavesTheLineAsTypedWithNothingPrinted) {
    e2e::AgentFixture agent({.vault = testsupport::namedItemsVault(vaultNames), .misbehaviours = {"completeItems=late:6000"}});
    check(GetParam(), agent, {quietRows(listKeys()).front()});
}

INSTANTIATE_TEST_SUITE_P(Shells, InteractiveBadInput,
                         ::testing::Values(Shell::bash, Shell::bashWithPackage, Shell::bashNounset, Shell::zsh,
                                           Shell::fish),
                         [](const ::testing::TestParamInfo<Shell>& info) {
                             switch (info.param) {
                                 case Shell::bash: return std::string("bash");
                                 case Shell::bashWithPackage: return std::string("bashWithPackage");
                                 case Shell::bashNounset: return std::string("bashUnderSetU");
                                 case Shell::zsh: return std::string("zsh");
                                 case Shell::fish: return std::string("fish");
                             }
                             return std::string();
                         });

TEST_F(InteractiveCompletion, Bash) { check(Shell::bash, bashRows()); }
TEST_F(InteractiveCompletion, BashWithTheBashCompletionPackage) { check(Shell::bashWithPackage, bashRows()); }
TEST_F(InteractiveCompletion, BashUnderSetU) { check(Shell::bashNounset, bashRows()); }
TEST_F(InteractiveCompletion, Zsh) { check(Shell::zsh, zshRows()); }
TEST_F(InteractiveCompletion, Fish) { check(Shell::fish, fishRows()); }

// The commands that run the command after them, as a person types them
// before morvessa. bash-completion completes the rest of the line as if it
// began with morvessa; bash alone completes file names there (none match),
// and fish has no completion for nohup. sudo is a stand-in that runs its
// command, so that fish, which completes for sudo only when there is one,
// completes after it and the command runs.
const Lines wrappers = {"time", "command", "nice", "nohup", "sudo", "xargs", "exec"};

class WrappedCompletion : public InteractiveCompletion {
protected:
    void SetUp() override {
        InteractiveCompletion::SetUp();
        std::ofstream(dir_ / "bin" / "sudo") << "#!/bin/sh\nexec \"$@\"\n";
        fs::permissions(dir_ / "bin" / "sudo", fs::perms::owner_all);
    }

    // Each wrapper before a line that completes an item; xargs would wait for
    // its input, so its line is not run. `completes` says which wrappers the
    // shell completes after.
    static std::vector<Row> rows(const std::function<bool(const std::string&)>& completes) {
        std::vector<Row> out;
        for (const std::string& w : wrappers) {
            std::optional<std::string> chosen;
            if (w != "xargs") chosen = "Room 101";
            if (completes(w))
                out.push_back({w + " morvessa item Ro", {"Tab"}, w + " morvessa item Room\\ 101 ", std::nullopt, chosen});
            else
                out.push_back({w + " morvessa item Ro", {"Tab"}, w + " morvessa item Ro"});
        }
        return out;
    }
};

TEST_F(WrappedCompletion, BashCompletionPackageCompletesAfterEachWrapperWithoutEscapingTwice) {
    std::vector<Row> more = rows([](const std::string&) { return true; });
    more.push_back({"time morvessa item \"Ro", {"Tab"}, "time morvessa item \"Room 101\" ", std::nullopt, "Room 101"});
    more.push_back({"sudo morvessa item 'Ro", {"Tab"}, "sudo morvessa item 'Room 101' ", std::nullopt, "Room 101"});
    more.push_back({"nice morvessa item AWS:", {"Tab"}, "nice morvessa item AWS:\\ prod\\=1 ", std::nullopt, "AWS: prod=1"});
    // File names behind a wrapper are still escaped by bash itself.
    more.push_back({"time morvessa run --env-file env.", {"Tab"}, "time morvessa run --env-file env.local "});
    check(Shell::bashWithPackage, more);
}

TEST_F(WrappedCompletion, BashAloneCompletesFileNamesAfterAWrapper) {
    check(Shell::bash, rows([](const std::string&) { return false; }));
}

TEST_F(WrappedCompletion, Zsh) { check(Shell::zsh, rows([](const std::string&) { return true; })); }

TEST_F(WrappedCompletion, Fish) { check(Shell::fish, rows([](const std::string& w) { return w != "nohup"; })); }

// The user's own shell options must not change what the script's pattern
// tests match: nocasematch made them match without regard to case, and the
// typed word was cut to what the candidates share.
TEST_F(InteractiveCompletion, BashUnderTheUsersShellOptions) {
    const std::vector<Row> rows = {
        {"morvessa item GitHub", {"Tab", "Tab"}, "morvessa item GitHub", Lines{"GitHub", "Github\\-Enterprise"}},
        {"morvessa get password git", {"Tab", "Tab"}, "morvessa get password git",
         Lines{"GitHub", "gitlab", "Github\\-Enterprise"}},
        {"morvessa item Ro", {"Tab"}, "morvessa item Room\\ 101 ", std::nullopt, "Room 101"},
        {"morvessa item \"Ro", {"Tab"}, "morvessa item \"Room 101\" ", std::nullopt, "Room 101"},
        {"morvessa list --kind l", {"Tab"}, "morvessa list --kind login "},
        {"morvessa ite", {"Tab"}, "morvessa item "},
    };
    const std::vector<std::string> settings = {"shopt -s nocasematch", "shopt -s extglob nullglob failglob",
                                               "bind 'set completion-ignore-case on'"};
    for (Shell shell : {Shell::bash, Shell::bashWithPackage}) {
        const fs::path rc = dir_ / ("bashrc-" + std::to_string(static_cast<int>(shell)));
        const std::string startup = testsupport::readFile(rc);
        for (const std::string& setting : settings) {
            SCOPED_TRACE(setting);
            std::ofstream(rc) << startup << setting << "\n";
            check(shell, rows);
        }
    }
}

TEST_F(InteractiveCompletion, ScriptOptionOffersTheShells) {
    const Lines shells = {"zsh", "bash", "fish"};
    check(Shell::bash, {{"morvessa --generate-completion-script ", {"Tab", "Tab"}, "morvessa --generate-completion-script ",
                         shells},
                        {"morvessa --generate-completion-script=", {"Tab", "Tab"},
                         "morvessa --generate-completion-script=", shells},
                        {"morvessa --generate-completion-script b", {"Tab"}, "morvessa --generate-completion-script bash "},
                        // The option is read, not offered.
                        {"morvessa --", {"Tab", "Tab"}, "morvessa --", Lines{"--version", "--help"}}});
    check(Shell::bashWithPackage,
          {{"morvessa --generate-completion-script ", {"Tab", "Tab"}, "morvessa --generate-completion-script ", shells}});
    check(Shell::zsh, {{"morvessa --generate-completion-script ", {"Tab"}, "morvessa --generate-completion-script ", shells},
                       {"morvessa --generate-completion-script b", {"Tab"}, "morvessa --generate-completion-script bash "}});
    check(Shell::fish, {{"morvessa --generate-completion-script ", {"Tab"}, "morvessa --generate-completion-script ",
                         shells},
                        {"morvessa --generate-completion-script b", {"Tab"}, "morvessa --generate-completion-script bash "}});
}

// Several candidates that share a "!" inside an open double quote: what they
// share goes onto the line with the quote still open, so the closing quote
// the user types ends the word.
TEST_F(InteractiveCompletion, BashKeepsTheDoubleQuoteOpenAfterWhatCandidatesShare) {
    e2e::AgentFixture agent({.vault = testsupport::namedItemsVault({"Bang!", "Bang!!", "Room 101"})});
    for (Shell shell : {Shell::bash, Shell::bashWithPackage})
        check(shell, agent,
              {{"morvessa item \"Bang", {"Tab", "\""}, "morvessa item \"Bang\"'!'\"\"", std::nullopt, "Bang!"},
               {"morvessa item \"Bang", {"Tab", "\"'!'"}, "morvessa item \"Bang\"'!'\"\"'!'", std::nullopt, "Bang!!"}});
}

// In a charset where the last byte of "€" takes the backslash after it into
// one character, the ">" of "€>clobbered" would reach the shell unquoted.
// There only names of ASCII characters are offered.
TEST_F(InteractiveCompletion, ACharsetThatJoinsBytesGetsOnlyASCIINames) {
    const fs::path locales = dir_ / "locales";
    fs::create_directories(locales);
    for (const auto& [input, charset, name] : {std::tuple{"zh_CN", "GBK", "zh_CN.GBK"}, {"zh_TW", "BIG5", "zh_TW.BIG5"}}) {
        testsupport::ProcessResult made =
            testsupport::runProcess("/usr/bin/localedef", {"-i", input, "-f", charset, (locales / name).string()});
        ASSERT_TRUE(fs::exists(locales / name / "LC_CTYPE")) << made.err;
    }
    const std::string euro = "\xE2\x82\xAC>clobbered";
    e2e::AgentFixture agent({.vault = testsupport::namedItemsVault({euro, "Room 101"})});
    e2e::AgentFixture alone({.vault = testsupport::namedItemsVault({euro})});
    for (const std::string locale : {"zh_CN.GBK", "zh_TW.BIG5"}) {
        environmentChanges_ = {{"LOCPATH", locales.string()}, {"LANG", locale}, {"LC_ALL", locale}};
        for (Shell shell : {Shell::bash, Shell::bashWithPackage, Shell::zsh, Shell::fish}) {
            check(shell, agent, {{"morvessa item ", {"Tab"}, "morvessa item Room\\ 101 ", std::nullopt, "Room 101"}});
            // The name alone, completed and run: the line is read back once
            // the command is over, and no file may have been written.
            SCOPED_TRACE(shellName(shell) + " in " + locale + ", the name alone");
            Outcome got = complete(shell, alone, {"morvessa item ", {"Tab", "Enter"}, ""});
            EXPECT_EQ(got.line, "") << got.screen;
            EXPECT_FALSE(fs::exists(dir_ / "work" / "clobbered")) << got.screen;
        }
    }
}

// fish puts a name on the line as it is: an escape would act on the
// terminal, a right-to-left override would show the line reversed.
TEST_F(InteractiveCompletion, FishIsOfferedNoNameWithControlOrFormatCharacters) {
    e2e::AgentFixture agent({.vault = testsupport::namedItemsVault(
                                 {"Rev\xE2\x80\xAE" "esrever", "Esc\x1B[31mred", "Room 101", "Rev plain"})});
    check(Shell::fish, agent,
          {{"morvessa item Rev", {"Tab"}, "morvessa item Rev\\ plain ", std::nullopt, "Rev plain"},
           {"morvessa item Es", {"Tab"}, "morvessa item Es", Lines{}}});
}

}  // namespace
