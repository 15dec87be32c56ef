// `morvessa run` against the project's agent, with real programs: the
// environment it builds, the reads it sends, how it fails, and what the started
// program inherits.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "AgentFixture.hpp"
#include "Subprocess.hpp"
#include "VaultBuilder.hpp"

namespace {

using testsupport::ProcessOptions;
using testsupport::ProcessResult;
using testsupport::runProcess;

const std::string token = "ghp-secret-token";
const std::string abValue = "value of a/b";
// The nul item's value is listed only up to its NUL, so any leak of its visible part into stderr
// is still caught.
const std::vector<std::string> secrets = {token, abValue, "x-nul-secret"};

std::string vault() {
    return testsupport::Vault{
        .authorizedForSeconds = 600,
        .items = {{.id = "6F1C2A4E-9B3D-4E27-8C15-2D7A0B9E4F31", .name = "GitHub", .fields = {{"token", token}}},
                  {.id = "0D8E5B71-3C4A-4F9E-A2B6-71E4C8D90A52", .name = "a", .fields = {{"b", abValue}}},
                  {.id = "B2A7C9D4-1E6F-4A83-9D5C-3F8E2B7A6C14",
                   .name = "nul",
                   .fields = {{"v", std::string("x-nul-secret\0tail", 17)}}}}}
        .text();
}

// The variables that `env` prints, one "NAME=value" per line.
std::map<std::string, std::string> variables(const std::string& envOutput) {
    std::map<std::string, std::string> out;
    std::istringstream lines(envOutput);
    for (std::string line; std::getline(lines, line);) {
        // Splits at the first '=' only, so a value holding '=' keeps it whole. A line with no '='
        // is dropped, such as the later lines of a value that holds a line feed. A name printed
        // twice keeps its last value.
        auto equals = line.find('=');
        if (equals != std::string::npos) out[line.substr(0, equals)] = line.substr(equals + 1);
    }
    return out;
}

// Each test gets its own agent fixture serving vault(). Its runtime directory is both where env
// files are written and the XDG_RUNTIME_DIR that the tool is pointed at.
class Run : public testing::Test {
protected:
    e2e::AgentFixture agent{{.vault = vault()}};

    // Writes an env file into the test's own directory; returns its path.
    std::string envFile(const std::string& name, const std::string& bytes) {
        std::string path = agent.runtimeDir() + "/" + name;
        // The temporary stream is flushed and closed at the end of the statement, so the file is
        // complete before its path is handed out.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    ProcessResult morvessa(const std::vector<std::string>& args, std::map<std::string, std::string> environment = {},
                           std::chrono::milliseconds limit = std::chrono::minutes(5)) {
        ProcessOptions options;
        options.environment = std::move(environment);
        // Set after the caller's variables are copied in, so a test's environment can't point the
        // tool at a different agent.
        options.environment["XDG_RUNTIME_DIR"] = agent.runtimeDir();
        options.timeLimit = limit;
        return runProcess(MORVESSA_BIN, args, options);
    }

    size_t reads() const {
        size_t n = 0;
        // Only "read" requests count, so status or other requests never change the totals the
        // tests assert. The bool adds as 0 or 1.
        for (const auto& name : agent.requests()) n += name == "read";
        return n;
    }

    // Only stderr is checked: the started program's stdout is where resolved values are supposed
    // to appear.
    static void expectNoSecret(const ProcessResult& r) {
        for (const auto& secret : secrets) EXPECT_EQ(r.err.find(secret), std::string::npos) << r.err;
    }
};

TEST_F(Run, EnvironmentOfInheritedFileAndResolvedValues) {
    // a.env covers a quoted reference, a quoted reference followed by an inline comment, and an
    // export line with blanks around '=' and a single-quoted value.
    std::string a = envFile("a.env",
                            "OVERRIDDEN=from-a\n"
                            "BOTH=from-a\n"
                            "QUOTED=\"morvessa://GitHub/token\"\n"
                            "COMMENTED=\"morvessa://GitHub/token\" # note\n"
                            "export SPACED = ' two  words '\n");
    std::string empty = envFile("empty.env", "");
    // b.env uses CRLF line ends and puts a comment after an unquoted reference; empty.env checks
    // that a zero-length file is accepted.
    std::string b = envFile("b.env", "BOTH=from-b\r\nFILE_REF=morvessa://a/b # the a item\r\n");
    // Both spellings of --env-file are used. Because b comes after a, BOTH ends up as from-b, and
    // a file's OVERRIDDEN beats the inherited one.
    auto r = morvessa({"run", "--env-file", a, "--env-file=" + empty, "--env-file", b, "--", "env"},
                      {{"INHERITED", "plain"},
                       {"OVERRIDDEN", "from-shell"},
                       {"BLANKS", " \t morvessa://GitHub/token\t "},
                       {"UPPER", "MORVESSA://GitHub/token"},
                       {"TEXT", "see morvessa://GitHub/token"},
                       {"PREFIXED", "xmorvessa://a/b"}});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    auto got = variables(r.out);
    // TEXT and PREFIXED are passed on untouched because a reference has to be the whole value,
    // apart from surrounding blanks. COMMENTED keeps its quotation marks and is not resolved.
    // SPACED loses its export prefix and the blanks around '=' but keeps the blanks inside its
    // quotes.
    std::map<std::string, std::string> want = {
        {"INHERITED", "plain"},
        {"OVERRIDDEN", "from-a"},
        {"BOTH", "from-b"},
        {"BLANKS", token},
        {"UPPER", token},
        {"TEXT", "see morvessa://GitHub/token"},
        {"PREFIXED", "xmorvessa://a/b"},
        {"QUOTED", token},
        {"COMMENTED", "\"morvessa://GitHub/token\""},
        {"SPACED", " two  words "},
        {"FILE_REF", abValue},
    };
    // got[name] yields "" for a name env never printed, so a dropped variable fails here as a
    // mismatch.
    for (const auto& [name, value] : want) EXPECT_EQ(got[name], value) << name;
    // The four reads are one each for BLANKS, UPPER, QUOTED and FILE_REF: the same reference is
    // read once for each distinct raw text.
    EXPECT_EQ(got["XDG_RUNTIME_DIR"], agent.runtimeDir());
    // BLANKS, UPPER and QUOTED are three raw texts of one reference.
    EXPECT_EQ(reads(), 4u);
}

TEST_F(Run, OneReadPerDistinctRawValue) {
    // X1 and X2 have the same raw text and share one read. X3 differs only by a leading blank,
    // which costs a second read even though all three resolve to the same value.
    auto r = morvessa({"run", "--", "sh", "-c", "printf '%s|%s|%s' \"$X1\" \"$X2\" \"$X3\""},
                      {{"X1", "morvessa://a/b"}, {"X2", "morvessa://a/b"}, {"X3", " morvessa://a/b"}});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, abValue + "|" + abValue + "|" + abValue);
    EXPECT_EQ(reads(), 2u);
    // The leading blank never reaches the agent: every read names item "a" and field "b".
    for (const auto& request : agent.events("request")) {
        if (request["request"] != "read") continue;
        EXPECT_EQ(request["body"], nlohmann::json::parse(R"({"read":{"item":"a","field":"b"}})"));
    }
}

TEST_F(Run, FailuresEndTheCommandAndStartNothing) {
    std::string good = envFile("good.env", "GOOD=morvessa://GitHub/token\n");
    // A lone 0xE9 byte is not valid UTF-8, so the whole file is refused as text.
    std::string latin1 = envFile("latin1.env", "A=caf\xE9\n");
    std::filesystem::create_directory(agent.runtimeDir() + "/dir.env");
    std::string dir = agent.runtimeDir() + "/dir.env";
    std::string missing = agent.runtimeDir() + "/missing.env";
    // Well within one frame as text, six times as long once written as JSON
    // (each U+0001 as "\u0001"): longer than one frame as sent.
    std::string escaped = envFile("escaped.env", "LONG=morvessa://item/" + std::string(3 << 20, '\x01') + "\n");
    struct Case {
        std::vector<std::string> files;
        std::map<std::string, std::string> environment;
        std::vector<std::string> misbehaviours;
        int status;
        std::string err;
        size_t reads;
    };
    // The first case pairs a good file with a missing one and expects 0 reads, so every file is
    // read before any reference is resolved. The Nope case expects 2 reads, so both references are
    // sent before the failure ends the command. The cases also show the exit statuses: 64 for a
    // malformed reference, 3 for an unknown item or field, and 6 when the connection is closed.
    const Case cases[] = {
        {{good, missing}, {}, {}, 1, "morvessa: Can't read " + missing + ": No such file or directory\n", 0},
        {{dir}, {}, {}, 1, "morvessa: Can't read " + dir + ": Is a directory\n", 0},
        {{latin1}, {}, {}, 1, "morvessa: Can't read " + latin1 + ": Invalid or incomplete multibyte or wide character\n", 0},
        {{}, {{"FOO", "morvessa://GitHub"}}, {}, 64, "morvessa: FOO isn't a valid reference: morvessa://GitHub\n", 0},
        {{}, {{"FOO", " MORVESSA:///token "}}, {}, 64, "morvessa: FOO isn't a valid reference:  MORVESSA:///token \n", 0},
        {{}, {{"A", "morvessa://GitHub/token"}, {"B", "morvessa://Nope/token"}}, {}, 3,
         "morvessa: No item named \"Nope\".\n", 2},
        {{}, {{"A", "morvessa://GitHub/nope"}}, {}, 3, "morvessa: The item has no \"nope\". It has: token.\n", 1},
        // An inherited value that is not UTF-8 is asked for as text.
        {{}, {{"A", "morvessa://GitHub/\xFF"}}, {}, 3, "morvessa: The item has no \"\uFFFD\". It has: token.\n", 1},
        {{}, {{"A", "morvessa://GitHub/token"}}, {"read=reply:{\"done\":{}}"}, 1, "Error: invalidResponse\n", 1},
        {{}, {{"A", "morvessa://GitHub/token"}}, {"*=close"}, 6,
         "morvessa: Morvessa's command-line access is off. Turn on Settings > Developer > Allow command-line access "
         "in Morvessa.\n",
         0},
        {{}, {{"NUL", "morvessa://nul/v"}}, {}, 1,
         "morvessa: NUL's value holds a NUL character, which an environment variable can't carry.\n", 1},
        {{escaped}, {}, {}, 1, "morvessa: LONG's reference is too long to ask Morvessa about.\n", 0},
    };
    for (const auto& c : cases) {
        // A fresh agent per case, because each case has its own misbehaviours and the request
        // count has to start from zero.
        e2e::AgentFixture own({.vault = vault(), .misbehaviours = c.misbehaviours});
        std::vector<std::string> args = {"run"};
        for (const auto& file : c.files) args.insert(args.end(), {"--env-file", file});
        // "echo started" would write to stdout, so the empty stdout checked below shows the
        // program never ran.
        args.insert(args.end(), {"--", "sh", "-c", "echo started"});
        ProcessOptions options;
        options.environment = c.environment;
        // runProcess is called directly here because the tool must reach this case's agent, not
        // the fixture's.
        options.environment["XDG_RUNTIME_DIR"] = own.runtimeDir();
        auto r = runProcess(MORVESSA_BIN, args, options);
        EXPECT_EQ(r.status, c.status) << c.err;
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.out, "");
        size_t ownReads = 0;
        for (const auto& name : own.requests()) ownReads += name == "read";
        EXPECT_EQ(ownReads, c.reads) << c.err;
        expectNoSecret(r);
    }
}

TEST_F(Run, WordsAfterTheFirstTerminatorBelongToTheCommand) {
    // The lone "sh" after the script becomes $0, so "$@" begins at the second "--". That "--" and
    // every option-like word after it reach the program unchanged.
    auto r = morvessa({"run", "--", "sh", "-c", "printf '%s|' \"$@\"", "sh", "--", "b", "--help", "-h", "--version",
                       "--generate-completion-script", "--env-file", "x"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "--|b|--help|-h|--version|--generate-completion-script|--env-file|x|");
    EXPECT_EQ(r.err, "");
}

TEST_F(Run, TheProgramsExitStatusAndSignalAreTheTools) {
    auto r = morvessa({"run", "--", "sh", "-c", "exit 9"}, {{"T", "morvessa://GitHub/token"}});
    EXPECT_EQ(r.status, 9);
    EXPECT_EQ(r.err, "");
    // Replaced, not waited for: the program's own death by signal is the tool's.
    r = morvessa({"run", "--", "sh", "-c", "kill -TERM $$"});
    EXPECT_TRUE(r.signaled);
    EXPECT_EQ(r.status, 128 + SIGTERM);
}

TEST_F(Run, ProgramThatCannotStart) {
    std::string plain = envFile("not-executable", "#!/bin/sh\necho hi\n");
    ::chmod(plain.c_str(), 0644);
    struct Case {
        std::string word;
        int status;
        std::string description;
    };
    // A missing program gives 127, whether it was looked up on the search path or named by an
    // absolute path. A program that exists but can't be executed gives 126: a mode-0644 script or
    // a directory.
    const Case cases[] = {
        {"no-such-program-for-morvessa", 127, "No such file or directory"},
        {agent.runtimeDir() + "/absent", 127, "No such file or directory"},
        {plain, 126, "Permission denied"},
        {agent.runtimeDir(), 126, "Permission denied"},
    };
    for (const auto& c : cases) {
        // T holds a valid reference, and expectNoSecret then checks that the resolved token never
        // appears in the "Can't run" message.
        auto r = morvessa({"run", "--", c.word, "arg"}, {{"T", "morvessa://GitHub/token"}});
        EXPECT_EQ(r.status, c.status) << c.word;
        EXPECT_EQ(r.err, "morvessa: Can't run " + c.word + ": " + c.description + "\n");
        expectNoSecret(r);
    }
}

TEST_F(Run, NothingIsStartedOrReadWithoutACommand) {
    // None of these gives a command after "--": no words at all, a bare terminator, and a command
    // word with no terminator in front of it.
    for (std::vector<std::string> args : {std::vector<std::string>{"run"}, {"run", "--"}, {"run", "env"}}) {
        // BAD is a malformed reference. Getting the usage error (64) rather than the
        // invalid-reference message shows the arguments are checked before the environment.
        auto r = morvessa(args, {{"T", "morvessa://GitHub/token"}, {"BAD", "morvessa://x"}});
        EXPECT_EQ(r.status, 64);
        EXPECT_EQ(r.out, "");
        EXPECT_TRUE(r.err.starts_with("Error: Give the command to run after --.\n")) << r.err;
    }
    auto r = morvessa({"run", "-h"}, {{"BAD", "morvessa://x"}});
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.out.starts_with("OVERVIEW: Run a command with secrets from the vault in its environment.")) << r.out;
    // Counted over all four runs: neither the usage errors nor -h ever contacted the agent.
    EXPECT_EQ(agent.connectionCount(), 0u);
}

// Lists the shell's own descriptors from a child of it, and its ignored signals.
const std::vector<std::string> inspectSelf = {
    "sh", "-c", "ls /proc/$$/fd; grep SigIgn /proc/$$/status; true"};

TEST_F(Run, ProgramInheritsNoDescriptorOfTheToolAndDefaultSignals) {
    // The same shell started directly shows what the test itself passes on.
    auto direct = runProcess("/bin/sh", {inspectSelf.begin() + 1, inspectSelf.end()});
    ASSERT_EQ(direct.status, 0) << direct.err;
    std::vector<std::string> args = {"run", "--"};
    args.insert(args.end(), inspectSelf.begin(), inspectSelf.end());
    auto r = morvessa(args, {{"T", "morvessa://GitHub/token"}, {"U", " morvessa://a/b"}});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(reads(), 2u);  // connections were opened, and closed or closed on exec
    // An exact match means the program sees the same descriptors as a directly started shell, so
    // none of the tool's two agent connections is carried into it.
    EXPECT_EQ(r.out, direct.out);
    auto at = r.out.find("SigIgn:");
    ASSERT_NE(at, std::string::npos);
    // The SigIgn mask is hexadecimal, with bit n-1 standing for signal n. The offset 7 skips
    // "SigIgn:", and stoull skips the tab that follows.
    unsigned long long ignored = std::stoull(r.out.substr(at + 7), nullptr, 16);
    EXPECT_EQ(ignored & (1ull << (SIGPIPE - 1)), 0u) << r.out;
}

TEST_F(Run, SignalsIgnoredByTheToolsParentStayIgnored) {
    // As under nohup: what the tool inherited, the program inherits.
    std::string inner = "grep SigIgn /proc/$$/status";
    ProcessOptions options;
    options.environment["XDG_RUNTIME_DIR"] = agent.runtimeDir();
    // $0 is the tool's path and $1 the inner script. The shell ignores HUP and then execs the
    // tool, so the tool inherits that disposition.
    auto r = runProcess("/bin/sh", {"-c", "trap '' HUP; exec \"$0\" run -- sh -c \"$1\"", MORVESSA_BIN, inner}, options);
    ASSERT_EQ(r.status, 0) << r.err;
    // The output is the single SigIgn line, so the number starts after its ':'.
    unsigned long long ignored = std::stoull(r.out.substr(r.out.find(':') + 1), nullptr, 16);
    EXPECT_NE(ignored & (1ull << (SIGHUP - 1)), 0u) << r.out;
    EXPECT_EQ(ignored & (1ull << (SIGPIPE - 1)), 0u) << r.out;
}

TEST_F(Run, HundredMegabyteEnvFile) {
    std::string path = agent.runtimeDir() + "/big.env";
    {
        std::ofstream file(path, std::ios::binary);
        std::string chunk;
        size_t written = 0;
        // The file grows until 100u << 20 = 104,857,600 bytes have been written, flushed in chunks
        // just over 1 MiB each.
        for (size_t i = 0; written < (100u << 20); ++i) {
            // Every fourth line is a comment. The others reuse NAME_0 through NAME_999 with a
            // quoted value, a trailing comment and CRLF, so each name is assigned many times and
            // the last assignment wins.
            chunk += i % 4 == 0 ? "# comment line " + std::to_string(i) + "\n"
                                : "export NAME_" + std::to_string(i % 1000) + "=\"value " + std::to_string(i) +
                                      "\" # c\r\n";
            if (chunk.size() > (1u << 20)) {
                written += chunk.size();
                file << chunk;
                chunk.clear();
            }
        }
        // The final NAME_7 overrides all its earlier values, and REF is the file's only reference,
        // which is why exactly one read is expected.
        file << chunk << "NAME_7=last\nREF=morvessa://a/b\n";
    }
    auto r = morvessa({"run", "--env-file", path, "--", "sh", "-c", "printf '%s|%s|%s' \"$NAME_7\" \"$NAME_999\" \"$REF\""},
                      {}, std::chrono::minutes(15));
    ASSERT_EQ(r.status, 0) << r.err;
    // NAME_999 keeps the quotation mark of its last quoted-and-commented value, the same way
    // COMMENTED does.
    EXPECT_TRUE(r.out.starts_with("last|\"value ")) << r.out.substr(0, 100);
    EXPECT_TRUE(r.out.ends_with("|" + abValue)) << r.out.substr(0, 100);
    EXPECT_EQ(reads(), 1u);
}

TEST_F(Run, TenThousandReferences) {
    // 1200 distinct raw values (scheme letter cases times leading blanks), each
    // read once, over more connections than a process may hold open at once.
    constexpr int distinct = 1200;
    std::map<std::string, std::string> environment;
    for (int i = 0; i < 10000; ++i) {
        // k runs from 0 to 1199. Its low 8 bits choose which letters of "morvessa" become upper
        // case, and k >> 8 gives 0 to 4 leading blanks. For example, k = 261 gives one blank and
        // "MoRvessa".
        int k = i % distinct;
        std::string scheme = "morvessa";
        for (int bit = 0; bit < 8; ++bit)
            if (k & (1 << bit)) scheme[bit] = static_cast<char>(scheme[bit] - 'a' + 'A');
        environment["REF_" + std::to_string(i)] = std::string(k >> 8, ' ') + scheme + "://a/b";
    }
    // Both SAME values share one raw text, so they add one read: 1200 + 1 in total.
    environment["SAME_1"] = environment["SAME_2"] = "morvessa://GitHub/token";
    auto r = morvessa({"run", "--", "env"}, environment, std::chrono::minutes(15));
    ASSERT_EQ(r.status, 0) << r.err;
    auto got = variables(r.out);
    // ASSERT stops at the first wrong value rather than reporting up to 10000 failures.
    for (int i = 0; i < 10000; ++i) ASSERT_EQ(got["REF_" + std::to_string(i)], abValue) << i;
    EXPECT_EQ(got["SAME_1"], token);
    EXPECT_EQ(got["SAME_2"], token);
    EXPECT_EQ(reads(), distinct + 1u);
}

}  // namespace
