// Shell completion end to end: the scripts that the real binary generates,
// loaded into real bash (with and without the bash-completion package), zsh
// (its completion system driven on a pseudo-terminal) and fish, completing
// item names from the project's own agent.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>


#include "AgentFixture.hpp"
#include "CompletionScripts.hpp"
#include "FileText.hpp"
#include "HostileItemNames.hpp"
#include "NamedItemsVault.hpp"
#include "Subprocess.hpp"
#include "TemporaryDirectory.hpp"
#include "ZshCompletionDump.hpp"

namespace {

namespace fs = std::filesystem;
using testsupport::ProcessOptions;
using testsupport::ProcessResult;
using Lines = std::vector<std::string>;

const Lines fields = {"username", "password", "totp",  "uri",         "notes",      "number",     "code",
                      "expiry",   "cardholder", "email", "phone", "private-key", "public-key", "fingerprint"};
const Lines subcommands = {"read", "get", "list", "item", "run", "git-credential", "ssh-agent", "status", "lock", "help"};
const Lines kinds = {"login", "note", "card", "identity", "ssh-key"};

using testsupport::hostileItemNames;

Lines lines(const std::string& text) {
    Lines out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

class Completion : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(dir_ / "home");
        fs::create_directories(dir_ / "fpath");
        fs::create_directories(dir_ / "no-agent");
        ASSERT_NO_FATAL_FAILURE(testsupport::writeCompletionScripts(dir_));
        fs::copy_file(dir_ / "morvessa.zsh", dir_ / "fpath" / "_morvessa");
    }

    // The environment of a shell: the tool on PATH, this test's agent, a home
    // of its own and a UTF-8 locale.
    ProcessOptions shellOptions(const std::string& runtimeDir) const {
        ProcessOptions options;
        const char* path = std::getenv("PATH");
        options.environment["PATH"] = fs::path(MORVESSA_BIN).parent_path().string() + ":" + (path ? path : "/usr/bin:/bin");
        options.environment["XDG_RUNTIME_DIR"] = runtimeDir;
        options.environment["HOME"] = (dir_ / "home").string();
        options.environment["XDG_CONFIG_HOME"] = (dir_ / "home").string();
        options.environment["LC_ALL"] = "C.UTF-8";
        options.workingDirectory = dir_.string();
        return options;
    }

    // COMPREPLY after the completion function ran on these words (cursor at
    // the end of the last one); with `evaluate`, each entry as bash reads it
    // back as a word.
    ProcessResult bash(const std::string& runtimeDir, const Lines& words, bool withPackage, bool evaluate = false) const {
        const std::string program = R"(
            if [[ $1 == with ]]; then
                source /usr/share/bash-completion/bash_completion
                declare -F _init_completion >/dev/null || { echo "no bash-completion" >&2; exit 3; }
            fi
            source "$2"
            evaluate=$3
            shift 3
            COMP_WORDS=("$@")
            COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
            COMP_LINE="${COMP_WORDS[*]}"
            COMP_POINT=${#COMP_LINE}
            _morvessa morvessa "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
            for word in "${COMPREPLY[@]}"; do
                if [[ -n $evaluate ]]; then eval "printf '%s\n' $word"; else printf '%s\n' "$word"; fi
            done
        )";
        Lines arguments = {"--norc", "--noprofile", "-c", program, "bash", withPackage ? "with" : "without",
                           (dir_ / "morvessa.bash").string(), evaluate ? "1" : ""};
        arguments.insert(arguments.end(), words.begin(), words.end());
        return testsupport::runProcess("/bin/bash", arguments, shellOptions(runtimeDir));
    }

    // `complete -C` for each line: the candidates without their descriptions,
    // each line's ending with "--".
    ProcessResult fish(const std::string& runtimeDir, const Lines& commandLines) const {
        const std::string program = R"(
            source $argv[1]
            for line in $argv[2..-1]
                complete -C $line | string replace -r '\t.*' ''
                printf '%s\n' --
            end
        )";
        Lines arguments = {"--no-config", "-c", program, (dir_ / "morvessa.fish").string()};
        arguments.insert(arguments.end(), commandLines.begin(), commandLines.end());
        return testsupport::runProcess("/usr/bin/fish", arguments, shellOptions(runtimeDir));
    }

    // What zsh lists ("offered: <word>") and the line after Tab ("line: <line>"), each line's ending with "--".
    // Autoloaded, the script is found by compinit itself on $fpath, and the
    // dump of that $fpath is this test's own.
    ProcessResult zsh(const std::string& runtimeDir, const Lines& commandLines, bool autoloaded = false) const {
        Lines arguments = {"-f", std::string(MORVESSA_SOURCE_DIR) + "/tests/support/complete-in-zsh.zsh",
                           autoloaded ? (dir_ / "fpath.zcompdump").string() : testsupport::zshCompletionDump(),
                           (autoloaded ? dir_ / "fpath" : dir_ / "morvessa.zsh").string()};
        arguments.insert(arguments.end(), commandLines.begin(), commandLines.end());
        return testsupport::runProcess("/usr/bin/zsh", arguments, shellOptions(runtimeDir));
    }

    std::string noAgent() const { return (dir_ / "no-agent").string(); }

    // Files that a hostile name would have created.
    Lines pwned() const {
        Lines found;
        for (const auto& entry : fs::directory_iterator(dir_))
            if (entry.path().filename().string().rfind("pwned", 0) == 0) found.push_back(entry.path().filename());
        return found;
    }

    testsupport::TemporaryDirectory temporary_{"morvessa-completion"};
    const fs::path dir_ = temporary_.path();
};

// Splits the output of the fish and zsh helpers at their "--" lines.
std::vector<Lines> answers(const std::string& out) {
    std::vector<Lines> all(1);
    for (const std::string& line : lines(out)) {
        if (line == "--")
            all.emplace_back();
        else
            all.back().push_back(line);
    }
    all.pop_back();
    return all;
}

Lines offered(const Lines& zshAnswer) {
    Lines words;
    for (const std::string& line : zshAnswer)
        if (line.rfind("offered: ", 0) == 0) words.push_back(line.substr(9));
    return words;
}

std::string lineAfterTab(const Lines& zshAnswer) {
    for (const std::string& line : zshAnswer)
        if (line.rfind("line: ", 0) == 0) return line.substr(6);
    return "(none)";
}

// The command lines whose completions are the script's own words (subcommands,
// options, kinds, fields, operations), then `more`.
Lines withFixedWordLines(const Lines& more) {
    Lines all = {"morvessa ",     "morvessa list --",         "morvessa list --kind ",
                 "morvessa list --kind=", "morvessa get ", "morvessa git-credential "};
    all.insert(all.end(), more.begin(), more.end());
    return all;
}

Lines prefixed(const std::string& prefix, const Lines& words) {
    Lines out;
    for (const std::string& w : words) out.push_back(prefix + w);
    return out;
}

TEST_F(Completion, ScriptsHaveTheirFixedShape) {
    const std::string bashScript = testsupport::readFile(dir_ / "morvessa.bash");
    EXPECT_EQ(bashScript.rfind("#!/bin/bash\n", 0), 0u);
    EXPECT_EQ(lines(bashScript).back(), "complete -o filenames -F _morvessa morvessa");
    for (const std::string function :
         {"__morvessa_cursor_index_in_current_word", "__morvessa_offer_flags_options", "__morvessa_add_completions",
          "__morvessa_custom_complete", "_morvessa", "_morvessa_read", "_morvessa_get", "_morvessa_list",
          "_morvessa_item", "_morvessa_run", "_morvessa_git-credential", "_morvessa_ssh-agent", "_morvessa_status",
          "_morvessa_lock"})
        EXPECT_THAT(lines(bashScript), ::testing::Contains(function + "() {")) << function;

    const std::string zshScript = testsupport::readFile(dir_ / "morvessa.zsh");
    EXPECT_EQ(zshScript.rfind("#compdef morvessa\n", 0), 0u);
    EXPECT_THAT(zshScript, ::testing::HasSubstr("compdef _morvessa morvessa"));

    // fish: every line names the command in quotes, and the values of
    // --kind come without the option's description.
    const std::string fishScript = testsupport::readFile(dir_ / "morvessa.fish");
    for (const std::string& line : lines(fishScript)) {
        if (line.rfind("complete ", 0) == 0) {
            EXPECT_EQ(line.rfind("complete -c 'morvessa' ", 0), 0u) << line;
        }
        if (line.find("-a 'login note card identity ssh-key'") != std::string::npos) {
            EXPECT_EQ(line.find(" -d "), std::string::npos) << line;
        }
    }
    EXPECT_THAT(fishScript, ::testing::HasSubstr("-a 'login note card identity ssh-key'"));
}

TEST_F(Completion, BashOffersSubcommandsOptionsValuesAndItemNames) {
    e2e::AgentFixture agent({.vault = testsupport::namedItemsVault({"GitHub", "gitlab", "Bank", "My Site", "My Sister", "Caf\xC3\xA9"})});
    struct Case { Lines words; Lines offered; };
    const Case cases[] = {
        {{"morvessa", ""}, subcommands},
        {{"morvessa", "l"}, {"list", "lock"}},
        {{"morvessa", "list", "--"}, {"--json", "--version", "--help", "--search", "--kind"}},
        {{"morvessa", "list", "--kind", ""}, kinds},
        {{"morvessa", "list", "--kind=i"}, {"identity"}},  // readline replaces only what follows "="
        {{"morvessa", "list", "--search", "morvessa.b"}, {"morvessa.bash"}},  // file names, the default
        {{"morvessa", "list", "--search", "x", "--j"}, {"--json"}},
        {{"morvessa", "get", ""}, fields},
        {{"morvessa", "get", "p"}, {"password", "phone", "private-key", "public-key"}},
        {{"morvessa", "git-credential", ""}, {"get", "store", "erase"}},
        {{"morvessa", "get", "password", "Gi"}, {"GitHub", "gitlab"}},
        {{"morvessa", "item", "gi"}, {"GitHub", "gitlab"}},
        {{"morvessa", "item", "--json", "gi"}, {"GitHub", "gitlab"}},
        {{"morvessa", "item", "My"}, {"My\\ Site", "My\\ Sister"}},
        {{"morvessa", "item", "My\\ Si"}, {"My\\ Site", "My\\ Sister"}},  // typed with a backslash
        {{"morvessa", "item", "\"my s"}, {"My Site", "My Sister"}},  // typed in quotes: quoted as inside them
        {{"morvessa", "item", "'My Sit"}, {"My Site"}},
        {{"morvessa", "item", "cafe\xCC\x81"}, {"Caf\xC3\xA9"}},
        {{"morvessa", "item", "GitHub", ""}, {}},
        {{"morvessa", "read", ""}, {}},
        {{"morvessa", "help", ""}, Lines(subcommands.begin(), subcommands.end() - 1)},
    };
    for (bool withPackage : {false, true}) {
        for (const auto& c : cases) {
            ProcessResult r = bash(agent.runtimeDir(), c.words, withPackage);
            EXPECT_EQ(r.status, 0) << r.err;
            EXPECT_EQ(r.err, "") << ::testing::PrintToString(c.words);
            EXPECT_EQ(lines(r.out), c.offered) << ::testing::PrintToString(c.words) << (withPackage ? " with" : " without")
                                               << " bash-completion";
        }
    }
    // Item names come from one completeItems request per completion, without a status probe.
    for (const std::string& request : agent.requests()) EXPECT_EQ(request, "completeItems");
    EXPECT_EQ(agent.connectionCount(), agent.requests().size());
}

TEST_F(Completion, ZshOffersSubcommandsOptionsValuesAndItemNames) {
    e2e::AgentFixture agent({.vault = testsupport::namedItemsVault({"GitHub", "gitlab", "Bank", "My Site"})});
    const Lines commandLines = withFixedWordLines(
        {"morvessa get password Gi", "morvessa item gi", "morvessa item My", "morvessa item \"My S", "morvessa item ba"});
    for (bool autoloaded : {false, true}) {
        ProcessResult r = zsh(agent.runtimeDir(), commandLines, autoloaded);
        ASSERT_EQ(r.status, 0) << r.err;
        std::vector<Lines> got = answers(r.out);
        ASSERT_EQ(got.size(), commandLines.size()) << r.out;
        EXPECT_EQ(offered(got[0]), subcommands);
        EXPECT_THAT(offered(got[1]), ::testing::UnorderedElementsAre("--search", "--kind", "--json", "--version", "--help"));
        EXPECT_EQ(offered(got[2]), kinds);
        EXPECT_EQ(offered(got[3]), kinds);
        EXPECT_EQ(offered(got[4]), fields);
        EXPECT_EQ(offered(got[5]), (Lines{"get", "store", "erase"}));
        EXPECT_EQ(offered(got[6]), (Lines{"GitHub", "gitlab"}));
        EXPECT_EQ(offered(got[7]), (Lines{"GitHub", "gitlab"}));
        // A single candidate is put on the line, quoted by zsh.
        EXPECT_EQ(lineAfterTab(got[8]), "morvessa item My\\ Site ");
        EXPECT_EQ(lineAfterTab(got[9]), "morvessa item \"My Site\" ");
        EXPECT_EQ(lineAfterTab(got[10]), "morvessa item Bank ");
    }
}

TEST_F(Completion, FishOffersSubcommandsOptionsValuesAndItemNames) {
    e2e::AgentFixture agent({.vault = testsupport::namedItemsVault({"GitHub", "gitlab", "Bank", "My Site"})});
    const Lines commandLines = withFixedWordLines(
        {"morvessa item gi", "morvessa item \"My S", "morvessa item GitHub ", "morvessa get password ",
         "morvessa list --search "});
    ProcessResult r = fish(agent.runtimeDir(), commandLines);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    std::vector<Lines> got = answers(r.out);
    ASSERT_EQ(got.size(), commandLines.size()) << r.out;
    EXPECT_EQ(got[0], subcommands);
    EXPECT_THAT(got[1], ::testing::UnorderedElementsAre("--search", "--kind", "--json", "--version", "--help"));
    EXPECT_EQ(got[2], kinds);
    EXPECT_EQ(got[3], prefixed("--kind=", kinds));
    EXPECT_EQ(got[4], fields);
    EXPECT_EQ(got[5], (Lines{"get", "store", "erase"}));
    EXPECT_THAT(got[6], ::testing::UnorderedElementsAre("GitHub", "gitlab"));
    EXPECT_EQ(got[7], (Lines{"My Site"}));
    EXPECT_EQ(got[8], Lines{});
    EXPECT_EQ(got[9], (Lines{"GitHub", "gitlab", "Bank", "My Site"}));
    // An option that declares no completion takes file names.
    EXPECT_EQ(got[10], (Lines{"fpath/", "home/", "morvessa.bash", "morvessa.fish", "morvessa.zsh", "no-agent/"}));
}

TEST_F(Completion, HostileItemNamesNeverRunAnything) {
    e2e::AgentFixture agent({.vault = testsupport::namedItemsVault(hostileItemNames)});
    // No shell is offered a name with a line feed, bash and fish none with a tab.
    Lines forBashAndFish, forZsh;
    for (const std::string& name : hostileItemNames) {
        if (testsupport::holdsLineFeed(name)) continue;
        forZsh.push_back(name);
        if (!testsupport::holdsTab(name)) forBashAndFish.push_back(name);
    }

    // bash: every word reads back as the name it stands for.
    for (bool withPackage : {false, true}) {
        ProcessResult r = bash(agent.runtimeDir(), {"morvessa", "item", ""}, withPackage, true);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(lines(r.out), forBashAndFish);
    }

    // zsh: each name alone, as zsh puts it on the line.
    Lines commandLines;
    for (const std::string& name : forZsh) commandLines.push_back("morvessa item " + name.substr(0, 1));
    ProcessResult z = zsh(agent.runtimeDir(), commandLines);
    ASSERT_EQ(z.status, 0) << z.err;
    std::vector<Lines> got = answers(z.out);
    ASSERT_EQ(got.size(), commandLines.size()) << z.out;
    for (size_t i = 0; i < forZsh.size(); ++i) {
        std::string line = lineAfterTab(got[i]);
        ASSERT_EQ(line.rfind("morvessa item ", 0), 0u) << line;
        std::string word = line.substr(14);
        if (!word.empty() && word.back() == ' ') word.pop_back();
        ProcessResult back = testsupport::runProcess("/usr/bin/zsh", {"-f", "-c", "eval \"print -r -- $1\"", "zsh", word},
                                                     shellOptions(agent.runtimeDir()));
        EXPECT_EQ(back.out, forZsh[i] + "\n") << word;
    }

    // fish: the names as they are; fish quotes what it puts on the line.
    ProcessResult f = fish(agent.runtimeDir(), {"morvessa item "});
    EXPECT_EQ(f.status, 0) << f.err;
    for (const std::string& name : forBashAndFish) EXPECT_THAT(lines(f.out), ::testing::Contains(name));

    EXPECT_EQ(pwned(), Lines{});
}

TEST_F(Completion, AShellGetsNoCandidatesAndNoErrorWithoutAnAgent) {
    ProcessResult b = bash(noAgent(), {"morvessa", "item", "g"}, true);
    EXPECT_EQ(b.status, 0);
    EXPECT_EQ(b.out, "");
    EXPECT_EQ(b.err, "");

    ProcessResult f = fish(noAgent(), {"morvessa item g"});
    EXPECT_EQ(f.status, 0);
    EXPECT_EQ(f.out, "--\n");
    EXPECT_EQ(f.err, "");

    ProcessResult z = zsh(noAgent(), {"morvessa item g"});
    ASSERT_EQ(z.status, 0) << z.err;
    std::vector<Lines> got = answers(z.out);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(offered(got[0]), Lines{});
    EXPECT_EQ(lineAfterTab(got[0]), "morvessa item g");
}

}  // namespace
