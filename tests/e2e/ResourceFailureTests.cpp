// The tool starved of resources, as shipped, against the project's agent,
// with the limits set in the child as `ulimit` sets them: without a
// descriptor for its connection the agent can't be reached, and memory that
// runs out anywhere is said in one sentence, never an abort and never a
// message that blames the agent or sends the user to the app's settings.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/resource.h>

#include "AgentFixture.hpp"
#include "NamedItemsVault.hpp"
#include "Sanitizer.hpp"
#include "Subprocess.hpp"
#include "TemporaryDirectory.hpp"
#include "ToolRun.hpp"

namespace {

using Strings = std::vector<std::string>;
using testsupport::ProcessOptions;
using testsupport::ProcessResult;
using testsupport::underSanitizer;

const std::string messageA =
    "morvessa: Morvessa's command-line access is off. Turn on Settings > Developer > Allow command-line access "
    "in Morvessa.\n";
const std::string gitCredentialUnreachable =
    "morvessa: Morvessa's command-line access is off or its agent doesn't answer.\n";
const std::string gitDescription = "protocol=https\nhost=github.com\n\n";
const Strings completeItemNames = {"---completion", "item", "--", "positional@0", "2", "0", "morvessa", "item", ""};

// Standard input, output and error take the three descriptors that the limit
// allows: the connection gets none, whichever path asks the agent.
TEST(ResourceFailure, WithoutADescriptorForTheConnectionTheAgentIsUnavailable) {
    // A sanitized build is linked dynamically: the loader itself needs a descriptor.
    if (underSanitizer) GTEST_SKIP() << "a sanitized build can't load its libraries without a spare descriptor";
    e2e::AgentFixture agent;
    struct Case {
        Strings arguments;
        std::string input, out, err;
        int status;
    };
    const Case cases[] = {
        {{"status"}, "", "", messageA, 6},                          // the request itself, without a probe
        {{"read", "morvessa://GitHub/password"}, "", "", messageA, 6},  // its status probe
        {{"lock"}, "", "", messageA, 6},
        {{"git-credential", "get"}, gitDescription, "", gitCredentialUnreachable, 0},
        {completeItemNames, "", "", "", 0},  // nothing offered
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments[0]);
        const ProcessResult r =
            e2e::runTool(agent, c.arguments, {.input = c.input, .limits = {{RLIMIT_NOFILE, 3}}});
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.status, c.status);
    }
    EXPECT_TRUE(agent.requests().empty());
}

// A limit on the user's processes leaves the tool no thread for its
// connection; run as a user of its own, against an agent of that user, the
// same command works without the limit.
TEST(ResourceFailure, WithoutAThreadForTheConnectionTheAgentIsUnavailable) {
    if (::geteuid() != 0) GTEST_SKIP() << "running as another user needs root";
    // LeakSanitizer needs a thread of its own to check at exit.
    if (underSanitizer) GTEST_SKIP() << "a sanitizer can't end its checks without a thread";
    e2e::AgentFixture agent({.asUser = "nobody"});
    namespace fs = std::filesystem;
    fs::permissions(agent.runtimeDir(), fs::perms::others_exec, fs::perm_options::add);
    fs::permissions(agent.socketPath(), fs::perms::all, fs::perm_options::add);
    // The build may sit below a folder that only its owner may enter (a
    // clone in a folder from mktemp -d): the other user runs a copy.
    const testsupport::TemporaryDirectory copies("morvessa-as-nobody");
    fs::permissions(copies.path(), fs::perms::others_exec, fs::perm_options::add);
    const fs::path tool = copies.path() / "morvessa";
    fs::copy_file(MORVESSA_BIN, tool);
    const auto read = [&](bool limited) {
        ProcessOptions options{.user = "nobody"};
        if (limited) options.limits = {{RLIMIT_NPROC, 1}};
        options.environment["XDG_RUNTIME_DIR"] = agent.runtimeDir();
        return testsupport::runProcess(tool.string(), {"read", "morvessa://GitHub/password"}, options);
    };
    const ProcessResult limited = read(true);
    EXPECT_EQ(limited.out, "");
    EXPECT_EQ(limited.err, messageA);
    EXPECT_EQ(limited.status, 6);
    EXPECT_TRUE(agent.requests().empty());
    const ProcessResult unlimited = read(false);
    EXPECT_EQ(unlimited.out, "correct-horse-battery-staple");
    EXPECT_EQ(unlimited.status, 0);
}

// ---- Memory ---------------------------------------------------------------

constexpr rlim_t KiB = 1024;
constexpr rlim_t MiB = 1024 * KiB;

// The limits of one run: the address space, and the stack when not as inherited.
struct Limits {
    rlim_t addressSpace;
    rlim_t stack = 0;
};

ProcessResult underLimits(const std::string& runtimeDir, const Strings& arguments, Limits limits,
                          const std::string& input = "") {
    ProcessOptions options;
    options.environment["XDG_RUNTIME_DIR"] = runtimeDir;
    options.environment["SECRET"] = "morvessa://GitHub/password";
    options.input = input;
    options.timeLimit = std::chrono::minutes(2);
    options.limits = {{RLIMIT_AS, limits.addressSpace}};
    if (limits.stack != 0) options.limits[RLIMIT_STACK] = limits.stack;
    return testsupport::runProcess(MORVESSA_BIN, arguments, options);
}

// The lowest address-space limit under which the executable starts and
// answers `--version`: below it the kernel can't even map it (a static
// executable with the ICU data inside), and nothing the tool does can help.
rlim_t startingFloor() {
    static const rlim_t floor = [] {
        rlim_t low = 1 * MiB, high = 1024 * MiB;  // fails at low, starts at high
        while (high - low > 8 * KiB) {
            const rlim_t middle = low + (high - low) / 2;
            (underLimits("/nonexistent", {"--version"}, {middle}).status == 0 ? high : low) = middle;
        }
        return high;
    }();
    return floor;
}

struct MemorySweep {
    const char* name;
    Strings arguments;
    std::string input;
    // What memory running out may look like: the one sentence, and where a
    // command answers every failure with silence, silence.
    std::vector<std::pair<std::string, int>> outOfMemory;
    rlim_t step;
    // A thread's stack is as large as the stack limit (8 MiB by default), and
    // making room for it is most of what a small command needs: under a small
    // stack limit the sweep reaches the places that come after it.
    rlim_t stack = 0;
    // Makes the agent's vault; the sample vault when null.
    std::string (*vault)() = nullptr;
};

void PrintTo(const MemorySweep& sweep, std::ostream* out) { *out << sweep.name; }

const std::pair<std::string, int> reported = {"Error: Out of memory.\n", 1};

class OutOfMemory : public ::testing::TestWithParam<MemorySweep> {};

// From the lowest limit under which the tool starts up to past the one under
// which the command succeeds: every place where memory can run out along the
// way is hit, and each ends in the sentence (or silence), or in success.
TEST_P(OutOfMemory, EveryLimitEndsInSuccessOrTheOneSentence) {
    // A sanitizer reserves terabytes of address space for itself.
    if (underSanitizer) GTEST_SKIP() << "an address-space limit leaves a sanitizer no room";
    const MemorySweep& sweep = GetParam();
    e2e::AgentFixture agent({.vault = sweep.vault ? sweep.vault() : ""});
    // What the command prints when memory is plenty: a run that fails must
    // not print something else instead.
    const ProcessResult plenty = underLimits(agent.runtimeDir(), sweep.arguments, {RLIM_INFINITY}, sweep.input);
    ASSERT_EQ(plenty.status, 0) << plenty.err;
    ASSERT_NE(plenty.out, "");
    const rlim_t floor = startingFloor();
    int failures = 0;
    rlim_t firstSuccess = 0;
    for (rlim_t limit = floor; limit < floor + 512 * MiB; limit += sweep.step) {
        const ProcessResult r = underLimits(agent.runtimeDir(), sweep.arguments, {limit, sweep.stack}, sweep.input);
        SCOPED_TRACE(std::string(sweep.name) + " under a limit of " + std::to_string(limit / KiB) + " KiB");
        ASSERT_FALSE(r.signaled) << "ended by signal " << r.status - 128 << "; " << r.err;
        if (r.status == 0 && r.err.empty() && r.out == plenty.out) {
            if (firstSuccess == 0) firstSuccess = limit;
            if (limit >= firstSuccess + 2 * MiB) break;
            continue;
        }
        ++failures;
        const std::pair<std::string, int> seen = {r.err, r.status};
        EXPECT_NE(std::find(sweep.outOfMemory.begin(), sweep.outOfMemory.end(), seen), sweep.outOfMemory.end())
            << "status " << r.status << ", " << r.err;
        EXPECT_EQ(r.out, "") << "what memory that ran out printed in place of " << plenty.out;
        if (HasFailure()) return;
    }
    EXPECT_NE(firstSuccess, 0u) << "never succeeded";
    EXPECT_GT(failures, 0) << "memory never ran out";
    std::printf("[  sweep   ] %s: %d failures from %lu KiB, first success at %lu KiB\n", sweep.name, failures,
                static_cast<unsigned long>(floor / KiB), static_cast<unsigned long>(firstSuccess / KiB));
}

std::string manyItems() { return testsupport::namedItemsVault(Strings(100000, "An item of the vault")); }
// Names whose lower case, and whose prefix, need ICU.
std::string accentedNames() { return testsupport::namedItemsVault({"\u00C9clair", "\u00E9clat", "Eden", "Et\u00E9"}); }
const Strings completeAccented = {"---completion", "item", "--", "positional@0", "2", "1",
                                  "morvessa",      "item", "\u00E9"};

const std::pair<std::string, int> gitWarning = {"morvessa: Out of memory.\n", 0};
const Strings readGitHub = {"read", "morvessa://GitHub/password"};
const Strings itemGitHub = {"item", "GitHub", "--reveal", "--json"};
const Strings runWithSecret = {"run", "--", "/bin/sh", "-c", "printf %s \"$SECRET\""};

INSTANTIATE_TEST_SUITE_P(
    Commands, OutOfMemory,
    ::testing::Values(
        MemorySweep{"read", readGitHub, "", {reported}, 64 * KiB},
        MemorySweep{"read-small-stack", readGitHub, "", {reported}, 8 * KiB, 512 * KiB},
        MemorySweep{"status", {"status"}, "", {reported}, 32 * KiB},
        MemorySweep{"status-small-stack", {"status"}, "", {reported}, 8 * KiB, 512 * KiB},
        MemorySweep{"item", itemGitHub, "", {reported}, 64 * KiB},
        MemorySweep{"item-small-stack", itemGitHub, "", {reported}, 8 * KiB, 512 * KiB},
        MemorySweep{"run", runWithSecret, "", {reported}, 64 * KiB},
        MemorySweep{"run-small-stack", runWithSecret, "", {reported}, 8 * KiB, 512 * KiB},
        // A warning for the user and no answer for git, ending as git expects.
        MemorySweep{"git-credential", {"git-credential", "get"}, gitDescription, {gitWarning}, 64 * KiB},
        MemorySweep{"git-credential-small-stack", {"git-credential", "get"}, gitDescription, {gitWarning}, 8 * KiB,
                    512 * KiB},
        // The item names offer nothing; the parser's own work reports.
        MemorySweep{"completion", completeItemNames, "", {{"", 0}, reported}, 64 * KiB},
        MemorySweep{"completion-small-stack", completeItemNames, "", {{"", 0}, reported}, 8 * KiB, 512 * KiB},
        MemorySweep{"completion-accented", completeAccented, "", {{"", 0}, reported}, 64 * KiB, 0, accentedNames},
        MemorySweep{"completion-accented-small-stack", completeAccented, "", {{"", 0}, reported}, 4 * KiB, 512 * KiB,
                    accentedNames},
        MemorySweep{"list-json", {"list", "--json"}, "", {reported}, 1 * MiB, 0, manyItems},
        MemorySweep{"list-json-small-stack", {"list", "--json"}, "", {reported}, 1 * MiB, 512 * KiB, manyItems}),
    [](const ::testing::TestParamInfo<MemorySweep>& info) {
        std::string name = info.param.name;
        std::erase(name, '-');
        return name;
    });

}  // namespace
