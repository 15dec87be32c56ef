// Installing: `cmake --install` of this build into a fresh prefix puts the
// tool and its three completion scripts where each shell looks under that
// prefix, and nothing else. Real bash (bash-completion's loader), zsh
// (compinit over $fpath) and fish (vendor completions) then find the
// installed completion for `morvessa` there, and it completes subcommands and,
// through the installed tool, item names from the project's agent. An
// install to /usr/local is tried as a console login's shells find it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "AgentFixture.hpp"
#include "MountNamespace.hpp"
#include "ReadmeText.hpp"
#include "Subprocess.hpp"
#include "TemporaryDirectory.hpp"

namespace {

namespace fs = std::filesystem;
using testsupport::ProcessOptions;
using testsupport::ProcessResult;
using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::IsSupersetOf;
using ::testing::Not;
using Lines = std::vector<std::string>;

const Lines subcommands = {"read", "get", "list", "item", "run", "git-credential", "ssh-agent", "status", "lock"};

// Where each file goes under the prefix.
const std::string installedTool = "bin/morvessa";
const std::string bashScript = "share/bash-completion/completions/morvessa";
const std::string zshScript = "share/zsh/site-functions/_morvessa";
const std::string fishScript = "share/fish/vendor_completions.d/morvessa.fish";

Lines lines(const std::string& text) {
    Lines out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// The lines that begin with `label`, without it.
Lines labelled(const std::string& text, const std::string& label) {
    Lines out;
    for (const std::string& line : lines(text))
        if (line.rfind(label, 0) == 0) out.push_back(line.substr(label.size()));
    return out;
}

// The "offered: " words of each answer, answers ending in a line "--".
std::vector<Lines> offeredPerLine(const std::string& text) {
    std::vector<Lines> all(1);
    for (const std::string& line : lines(text)) {
        if (line == "--")
            all.emplace_back();
        else if (line.rfind("offered: ", 0) == 0)
            all.back().push_back(line.substr(9));
    }
    all.pop_back();
    return all;
}


class Installed : public ::testing::Test {
protected:
    // One installation for the tests of this process.
    static void SetUpTestSuite() {
        root_ = new testsupport::TemporaryDirectory("morvessa-install");
        fs::create_directories(root_->path() / "home");
        fs::create_directories(root_->path() / "elsewhere");
        *install_ = testsupport::runProcess(MORVESSA_CMAKE, {"--install", MORVESSA_BUILD_DIR, "--prefix", prefix().string()});
    }

    static void TearDownTestSuite() {
        delete root_;
        root_ = nullptr;
    }

    void SetUp() override { ASSERT_EQ(install_->status, 0) << install_->out << install_->err; }

    static fs::path prefix() { return root_->path() / "prefix"; }

    // The environment of a user's shell: the installed tool first on PATH,
    // the agent's runtime directory, a home of its own, a UTF-8 locale, and
    // XDG_DATA_DIRS naming the prefix's data (or a folder without completions).
    ProcessOptions shellOptions(const e2e::AgentFixture& agent, bool withPrefix) const {
        ProcessOptions options;
        options.environment["PATH"] = (prefix() / "bin").string() + ":/usr/bin:/bin";
        options.environment["XDG_RUNTIME_DIR"] = agent.runtimeDir();
        options.environment["HOME"] = (root_->path() / "home").string();
        options.environment["XDG_CONFIG_HOME"] = (root_->path() / "home" / ".config").string();
        options.environment["XDG_DATA_HOME"] = (root_->path() / "home" / ".local" / "share").string();
        options.environment["XDG_DATA_DIRS"] = withPrefix ? (prefix() / "share").string() : (root_->path() / "elsewhere").string();
        options.environment["LC_ALL"] = "C.UTF-8";
        options.unset = {"BASH_COMPLETION_USER_DIR", "FPATH", "fish_complete_path"};
        options.workingDirectory = (root_->path() / "home").string();
        return options;
    }

    static inline testsupport::TemporaryDirectory* root_ = nullptr;
    static inline ProcessResult* install_ = new ProcessResult;
};

TEST_F(Installed, PutsTheToolAndTheScriptsUnderThePrefixAndNothingElse) {
    std::set<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(prefix()))
        if (!entry.is_directory()) files.insert(fs::relative(entry.path(), prefix()).string());
    EXPECT_EQ(files, (std::set<std::string>{installedTool, bashScript, zshScript, fishScript}));

    const fs::perms executable = fs::status(prefix() / installedTool).permissions() & fs::perms::owner_exec;
    EXPECT_NE(executable, fs::perms::none);

    // The installed tool runs, and each script is what it prints for its shell.
    ProcessResult built = testsupport::runProcess(MORVESSA_BIN, {"--version"});
    ProcessResult installed = testsupport::runProcess((prefix() / installedTool).string(), {"--version"});
    EXPECT_EQ(installed.status, 0) << installed.err;
    EXPECT_EQ(installed.out, built.out);
    for (const auto& [shell, script] : {std::pair{"bash", bashScript}, {"zsh", zshScript}, {"fish", fishScript}}) {
        ProcessResult generated =
            testsupport::runProcess((prefix() / installedTool).string(), {"--generate-completion-script", shell});
        ASSERT_EQ(generated.status, 0) << generated.err;
        EXPECT_EQ(testsupport::readFile(prefix() / script), generated.out) << shell;
    }
}

// bash with bash-completion: its loader, as on the first Tab after "morvessa",
// finds the script in <dir>/bash-completion/completions of XDG_DATA_DIRS.
// Prints the completion that is then set for morvessa, the file its function
// came from, and what the function offers for each line's last word.
// With `mounts`, bash runs where they are mounted (testsupport::runWithMountedOver).
ProcessResult bashAfterLoader(const ProcessOptions& options, const Lines& commandLines,
                              const testsupport::Mounts& mounts = {}) {
    const std::string program = R"sh(
        source /usr/share/bash-completion/bash_completion
        declare -F _completion_loader >/dev/null || { echo "no bash-completion loader" >&2; exit 3; }
        _completion_loader morvessa
        spec=$(complete -p morvessa) || exit 4
        printf 'complete: %s\n' "$spec"
        function=${spec##* -F }
        function=${function%% *}
        shopt -s extdebug
        printf 'from: %s\n' "$(declare -F "$function" | cut -d' ' -f3-)"
        shopt -u extdebug
        for line in "$@"; do
            read -ra COMP_WORDS <<<"$line"
            [[ $line == *' ' ]] && COMP_WORDS+=("")
            COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
            COMP_LINE=$line
            COMP_POINT=${#COMP_LINE}
            COMPREPLY=()
            "$function" morvessa "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
            printf 'offered: %s\n' "${COMPREPLY[@]}"
            printf -- '--\n'
        done
    )sh";
    Lines arguments = {"--norc", "--noprofile", "-c", program, "bash"};
    arguments.insert(arguments.end(), commandLines.begin(), commandLines.end());
    if (mounts.empty()) return testsupport::runProcess("/bin/bash", arguments, options);
    arguments.insert(arguments.begin(), "/bin/bash");
    return testsupport::runWithMountedOver(mounts, arguments, options);
}

TEST_F(Installed, BashCompletionLoaderFindsTheScriptInThePrefix) {
    e2e::AgentFixture agent;
    ProcessResult found = bashAfterLoader(shellOptions(agent, true), {"morvessa ", "morvessa item Gi"});
    ASSERT_EQ(found.status, 0) << found.err;
    EXPECT_EQ(labelled(found.out, "complete: "), Lines{"complete -o filenames -F _morvessa morvessa"}) << found.out;
    EXPECT_EQ(labelled(found.out, "from: "), Lines{(prefix() / bashScript).string()});
    std::vector<Lines> offered = offeredPerLine(found.out);
    ASSERT_EQ(offered.size(), 2u) << found.out;
    EXPECT_THAT(offered[0], IsSupersetOf(subcommands));
    EXPECT_EQ(offered[1], Lines{"GitHub"});

    // Control: without the prefix the loader has nothing of morvessa's.
    ProcessResult missing = bashAfterLoader(shellOptions(agent, false), {});
    EXPECT_THAT(labelled(missing.out, "complete: "), Not(Contains(HasSubstr("_morvessa")))) << missing.out;
}

// zsh with the prefix's site-functions on $fpath: compinit registers the
// installed _morvessa for morvessa; then Tab in an interactive zsh, which
// starts from the dump that this compinit wrote.
TEST_F(Installed, ZshCompinitFindsTheScriptInThePrefixSiteFunctions) {
    e2e::AgentFixture agent;
    const std::string siteFunctions = (prefix() / "share/zsh/site-functions").string();
    const std::string dump = (root_->path() / "site-functions.zcompdump").string();
    const std::string program = R"sh(
        fpath=($1 $fpath)
        autoload -Uz compinit && compinit -u -d $2
        zmodload zsh/parameter
        print -r -- "handler: $_comps[morvessa]"
        autoload +X $_comps[morvessa] && print -r -- "from: $functions_source[$_comps[morvessa]]"
    )sh";
    ProcessResult found =
        testsupport::runProcess("/usr/bin/zsh", {"-f", "-c", program, "zsh", siteFunctions, dump}, shellOptions(agent, true));
    ASSERT_EQ(found.status, 0) << found.err;
    EXPECT_EQ(labelled(found.out, "handler: "), Lines{"_morvessa"}) << found.out;
    EXPECT_EQ(labelled(found.out, "from: "), Lines{(prefix() / zshScript).string()});

    // Tab, as a user presses it, with the same $fpath.
    ProcessResult tab = testsupport::runProcess(
        "/usr/bin/zsh",
        {"-f", std::string(MORVESSA_SOURCE_DIR) + "/tests/support/complete-in-zsh.zsh", dump, siteFunctions,
         "morvessa ", "morvessa item Gi"},
        shellOptions(agent, true));
    ASSERT_EQ(tab.status, 0) << tab.err;
    std::vector<Lines> offered = offeredPerLine(tab.out);
    ASSERT_EQ(offered.size(), 2u) << tab.out;
    EXPECT_THAT(offered[0], IsSupersetOf(subcommands));
    EXPECT_EQ(labelled(tab.out, "line: "), (Lines{"morvessa ", "morvessa item GitHub "})) << tab.out;
}

// fish: its vendor completion folders are <dir>/fish/vendor_completions.d for
// each dir of XDG_DATA_DIRS; `complete -C` loads morvessa's from there.
// What fish's `complete -C` offers for each line given after the program.
const std::string fishOffers = R"sh(
    for line in $argv
        complete -C $line | string replace -r '\t.*' '' | string replace -r '^' 'offered: '
        printf '%s\n' --
    end
)sh";

TEST_F(Installed, FishFindsTheScriptInThePrefixVendorCompletions) {
    e2e::AgentFixture agent;
    const std::string& program = fishOffers;
    ProcessResult found = testsupport::runProcess("/usr/bin/fish", {"-c", program, "morvessa ", "morvessa item Gi"},
                                                  shellOptions(agent, true));
    ASSERT_EQ(found.status, 0) << found.err;
    std::vector<Lines> offered = offeredPerLine(found.out);
    ASSERT_EQ(offered.size(), 2u) << found.out;
    EXPECT_THAT(offered[0], IsSupersetOf(subcommands));
    EXPECT_EQ(offered[1], Lines{"GitHub"});

    // Control: without the prefix fish has no completion for morvessa.
    ProcessResult missing = testsupport::runProcess("/usr/bin/fish", {"-c", program, "morvessa "}, shellOptions(agent, false));
    ASSERT_EQ(missing.status, 0) << missing.err;
    ASSERT_EQ(offeredPerLine(missing.out).size(), 1u) << missing.out;
    EXPECT_THAT(offeredPerLine(missing.out)[0], Not(Contains("read"))) << missing.out;
}

// An install to /usr/local, the README's choice for root, as each shell
// starts on Debian when nothing names /usr/local/share in XDG_DATA_DIRS (a
// console or ssh login): bash-completion and zsh look there anyway; fish
// doesn't until the README's one step. /usr/local and fish's system
// completion folder are empty folders of the test's own, mounted over the
// real ones in a mount namespace that only the test's processes see.
class InstalledToUsrLocal : public ::testing::Test {
protected:
    void SetUp() override {
        if (!testsupport::mountNamespacesAvailable()) GTEST_SKIP() << "mounting over /usr/local needs root and a mount namespace";
        for (const char* folder : {"usr-local", "fish-completions", "home"}) fs::create_directories(root_.path() / folder);
    }

    // The test's folders in place of /usr/local and /etc/fish/completions.
    testsupport::Mounts mounts() const {
        return {{(root_.path() / "usr-local").string(), "/usr/local"},
                {(root_.path() / "fish-completions").string(), "/etc/fish/completions"}};
    }

    ProcessResult run(const Lines& command, const ProcessOptions& options) const {
        return testsupport::runWithMountedOver(mounts(), command, options);
    }

    // A login's environment with nothing naming /usr/local/share.
    ProcessOptions loginOptions(const e2e::AgentFixture& agent) const {
        ProcessOptions options;
        options.environment["PATH"] = "/usr/local/bin:/usr/bin:/bin";
        options.environment["XDG_RUNTIME_DIR"] = agent.runtimeDir();
        options.environment["HOME"] = (root_.path() / "home").string();
        options.environment["LC_ALL"] = "C.UTF-8";
        options.unset = {"XDG_DATA_DIRS", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "BASH_COMPLETION_USER_DIR", "FPATH",
                         "fish_complete_path"};
        options.workingDirectory = (root_.path() / "home").string();
        return options;
    }

    testsupport::TemporaryDirectory root_{"morvessa-usr-local"};
};

// The README's line for fish after an install to /usr/local.
std::string readmeFishStep() {
    for (const auto& line : readme::section("Installing"))
        if (line.starts_with("    ") && line.find("/etc/fish/completions") != std::string::npos) return line.substr(4);
    throw std::runtime_error("README.md's Installing names no step for fish");
}

TEST_F(InstalledToUsrLocal, EveryShellCompletesAfterTheReadmeSteps) {
    const e2e::AgentFixture agent;
    const ProcessOptions options = loginOptions(agent);
    const ProcessResult install = run({MORVESSA_CMAKE, "--install", MORVESSA_BUILD_DIR, "--prefix", "/usr/local"}, options);
    ASSERT_EQ(install.status, 0) << install.out << install.err;
    EXPECT_TRUE(fs::exists(root_.path() / "usr-local" / installedTool));

    // bash-completion's loader reads /usr/local/share when XDG_DATA_DIRS is unset.
    const ProcessResult bash = bashAfterLoader(options, {"morvessa item Gi"}, mounts());
    ASSERT_EQ(bash.status, 0) << bash.err;
    EXPECT_EQ(labelled(bash.out, "from: "), Lines{"/usr/local/" + bashScript}) << bash.out;
    EXPECT_EQ(offeredPerLine(bash.out), std::vector<Lines>{Lines{"GitHub"}}) << bash.out;

    // zsh's own $fpath names /usr/local/share/zsh/site-functions.
    const std::string zshProgram = R"sh(
        autoload -Uz compinit && compinit -u -d $1
        print -r -- "handler: $_comps[morvessa]"
    )sh";
    const ProcessResult zsh =
        run({"/usr/bin/zsh", "-f", "-c", zshProgram, "zsh", (root_.path() / "home" / ".zcompdump").string()}, options);
    ASSERT_EQ(zsh.status, 0) << zsh.err;
    EXPECT_EQ(labelled(zsh.out, "handler: "), Lines{"_morvessa"}) << zsh.out;

    // fish finds nothing of morvessa's until the README's step...
    const Lines fishLines = {"/usr/bin/fish", "-c", fishOffers, "morvessa ", "morvessa item Gi"};
    const ProcessResult before = run(fishLines, options);
    ASSERT_EQ(before.status, 0) << before.err;
    ASSERT_EQ(offeredPerLine(before.out).size(), 2u) << before.out;
    EXPECT_THAT(offeredPerLine(before.out)[0], Not(Contains("read"))) << before.out;

    const ProcessResult step = run({"/bin/sh", "-e", "-c", readmeFishStep()}, options);
    ASSERT_EQ(step.status, 0) << step.err;

    // ...and then, in a new fish, subcommands and item names.
    const ProcessResult after = run(fishLines, options);
    ASSERT_EQ(after.status, 0) << after.err;
    const std::vector<Lines> offered = offeredPerLine(after.out);
    ASSERT_EQ(offered.size(), 2u) << after.out;
    EXPECT_THAT(offered[0], IsSupersetOf(subcommands));
    EXPECT_EQ(offered[1], Lines{"GitHub"});
}

}  // namespace
