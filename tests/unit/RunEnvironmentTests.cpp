/*
 * Tests how the run command builds a child environment. Values that look like references are
 * resolved through an agent callback. Env files are layered over inherited variables. Sizes that
 * exec would reject are refused, and the process environment is read and installed. failureOf
 * captures standard error and turns the argparse::ExitCode that ends a command into a status.
 * Tests that touch environ swap in a fake array and restore the real one before they assert. The
 * file-based tests run in a fresh temporary directory from the TempDir fixture.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "ArgumentParser/ExitCode.hpp"
#include "CLIProtocol/MessageCoding.hpp"
#include "MorvessaCLI/RunEnvironment.hpp"
#include "TemporaryDirectory.hpp"

// Declared here so tests can replace the process environment array with a fake one.
extern char** environ;

namespace {

using morvessa::AgentRequest;
using morvessa::EnvironmentMap;
using morvessa::ItemReference::Parsed;

// The status and standard-error text with which `body` ends the command.
template <typename Body>
std::pair<int, std::string> failureOf(Body body) {
    // A status of -1 means body returned without ending the command. Other exceptions are not
    // caught.
    testing::internal::CaptureStderr();
    int status = -1;
    try {
        body();
    } catch (const argparse::ExitCode& exit) {
        status = exit.status;
    }
    return {status, testing::internal::GetCapturedStderr()};
}

class TempDir : public testing::Test {
protected:
    // TearDown runs before the fixture's members are destroyed, so restoring permissions here lets
    // the temporary directory be removed.
    void TearDown() override {
        // A file without permissions would stop the directory's removal.
        std::error_code ignored;
        std::filesystem::permissions(dir_ / "locked.env", std::filesystem::perms::owner_all, ignored);
    }
    // Written in binary mode so that bytes such as "\r\n" reach the file unchanged.
    std::string write(const std::string& name, const std::string& bytes) {
        std::ofstream(dir_ / name, std::ios::binary) << bytes;
        return (dir_ / name).string();
    }
    // Declared before dir_, so it is constructed first and dir_ can take its path.
    testsupport::TemporaryDirectory temporary_{"morvessa-run", std::filesystem::temp_directory_path()};
    const std::filesystem::path dir_ = temporary_.path();
};

TEST(RunEnvironment, ReferenceTest) {
    struct Case {
        std::string value;
        bool reference;
    };
    // The scheme is matched without regard to case. Leading and trailing blanks are allowed,
    // including the no-break and ideographic spaces. A line feed, a zero-width space or any
    // leading text stops a value from counting as a reference.
    const Case cases[] = {
        {"morvessa://GitHub/token", true},
        {"MORVESSA://GitHub/token", true},
        {"MorVessa://a/b", true},
        {"  morvessa://a/b \t", true},
        {"\u00A0\u3000morvessa://a/b", true},
        {"morvessa://", true},  // passes the test, fails the parse
        {"morvessa://GitHub", true},
        {"see morvessa://GitHub/token", false},
        {"xmorvessa://a/b", false},
        {"morvessa:/a/b", false},
        {"morvessa:a/b", false},
        {"\nmorvessa://a/b", false},  // a line feed is not a blank
        {"\u200Bmorvessa://a/b", false},
        {"morvessa://\u0301a/b", false},  // the mark joins the "/"
        {"", false},
        {"plain", false},
    };
    for (const auto& c : cases) EXPECT_EQ(morvessa::looksLikeReference(c.value), c.reference) << c.value;
}

TEST(RunEnvironment, ResolvesEachDistinctRawValueOnce) {
    EnvironmentMap environment = {
        {"A", "morvessa://a/b"},          {"B", "morvessa://a/b"},
        {"C", " morvessa://a/b"},         {"D", "plain"},
        {"E", "\tMORVESSA://GitHub/Token "}, {"F", "see morvessa://a/b"},
        {"G", "morvessa://My%20Bank/pin"},  {"H", "morvessa://\xFF" "a/b\xC3"},
        {"I", "\xFF morvessa://a/b"},
    };
    std::vector<Parsed> reads;
    // The callback gets the request and the text to send, and returns the secret that replaces the
    // variable's value.
    morvessa::resolveReferences(environment, [&](const AgentRequest& request, std::string encoded) {
        const auto& read = *request.getIf<AgentRequest::Read>();
        // What is sent is the request's own text.
        EXPECT_EQ(encoded, morvessa::encode(request));
        reads.push_back({read.item, read.field});
        return "[" + read.item + "|" + read.field + "]";
    });
    // Five distinct raw reference values, so five reads.
    EXPECT_EQ(reads.size(), 5u);
    // Bytes that are not UTF-8 reach the agent as U+FFFD, and stay as they are
    // in a value that is no reference.
    EnvironmentMap want = {
        {"A", "[a|b]"}, {"B", "[a|b]"}, {"C", "[a|b]"}, {"D", "plain"},
        {"E", "[GitHub|Token]"}, {"F", "see morvessa://a/b"}, {"G", "[My Bank|pin]"},
        {"H", "[\uFFFDa|b\uFFFD]"}, {"I", "\xFF morvessa://a/b"},
    };
    EXPECT_EQ(environment, want);
}

// The whole raw value, surrounding blanks included, is replaced by the agent's value, whose own
// whitespace and line feeds are kept.
TEST(RunEnvironment, ValueFromAgentIsUsedExactly) {
    EnvironmentMap environment = {{"A", " morvessa://a/b "}};
    morvessa::resolveReferences(environment, [](const AgentRequest&, std::string) { return std::string("  x\ny\t"); });
    EXPECT_EQ(environment.at("A"), "  x\ny\t");
}

TEST(RunEnvironment, FailuresNameTheVariableAndShowNoSecret) {
    struct Case {
        EnvironmentMap environment;
        std::string secret;
        int status;
        std::string message;
    };
    // An invalid reference ends with status 64 before any read. A secret holding NUL ends with
    // status 1 after its one read, and the message names the variable without the secret.
    const Case cases[] = {
        {{{"FOO", "morvessa://GitHub"}}, "", 64, "morvessa: FOO isn't a valid reference: morvessa://GitHub\n"},
        {{{"FOO", " MORVESSA:///x "}}, "", 64, "morvessa: FOO isn't a valid reference:  MORVESSA:///x \n"},
        {{{"TOKEN", "morvessa://a/b"}},
         std::string("se\0cret", 7),
         1,
         "morvessa: TOKEN's value holds a NUL character, which an environment variable can't carry.\n"},
    };
    for (const auto& c : cases) {
        EnvironmentMap environment = c.environment;
        int reads = 0;
        auto [status, message] = failureOf([&] {
            morvessa::resolveReferences(environment, [&](const AgentRequest&, std::string) {
                ++reads;
                return c.secret;
            });
        });
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(message, c.message);
        // The invalid-reference cases have empty secrets, so an empty secret stands for "no read
        // expected".
        EXPECT_EQ(reads, c.secret.empty() ? 0 : 1);
    }
}

using EnvFiles = TempDir;

// A later line overrides an earlier one, and a later file overrides earlier files and inherited
// values. The byte order mark, CRLF endings and surrounding quotes are stripped, an empty file
// changes nothing, and Z, set by no file, is kept.
TEST_F(EnvFiles, LaterLinesAndFilesWinOverInheritedValues) {
    std::string a = write("a.env", "A=1\nB=1\nA=2\n");
    std::string b = write("b.env", "\xEF\xBB\xBF" "B=2\r\nC=\"morvessa://x/y\"\r\n");
    std::string empty = write("empty.env", "");
    EnvironmentMap environment = {{"A", "0"}, {"Z", "z"}};
    morvessa::applyEnvFiles(environment, {a, empty, b});
    EnvironmentMap want = {{"A", "2"}, {"B", "2"}, {"C", "morvessa://x/y"}, {"Z", "z"}};
    EXPECT_EQ(environment, want);
}

TEST_F(EnvFiles, PipeIsReadToItsEnd) {
    // As with --env-file <(command): no size to go by, read until the writer closes.
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    std::string text = "A=" + std::string(200000, 'x') + "\nB=2\n";
    // The writer runs on its own thread so that it can block on a full pipe while applyEnvFiles
    // drains the other end.
    std::thread writer([&] {
        for (size_t done = 0; done < text.size();) {
            ssize_t n = ::write(ends[1], text.data() + done, text.size() - done);
            if (n <= 0) break;
            done += static_cast<size_t>(n);
        }
        ::close(ends[1]);
    });
    EnvironmentMap environment;
    // The pipe is opened through its /dev/fd path, as a shell process substitution would pass it.
    morvessa::applyEnvFiles(environment, {"/dev/fd/" + std::to_string(ends[0])});
    writer.join();
    ::close(ends[0]);
    EXPECT_EQ(environment.at("A").size(), 200000u);
    EXPECT_EQ(environment.at("B"), "2");
}

// A good file comes first, so the failure comes from the second path. The message repeats that
// path as given, relative parts included, followed by the system's error text.
TEST_F(EnvFiles, UnreadableFileEndsWithTheSystemDescription) {
    std::string good = write("good.env", "A=1\n");
    std::filesystem::create_directory(dir_ / "dir.env");
    // A Latin-1 byte is not valid UTF-8 and is reported with the system's invalid multibyte
    // message.
    std::string latin1 = write("latin1.env", "A=caf\xE9\n");
    std::string locked = write("locked.env", "A=1\n");
    ::chmod(locked.c_str(), 0);
    struct Case {
        std::string path;
        std::string description;
    };
    std::vector<Case> cases = {
        {(dir_ / "missing.env").string(), "No such file or directory"},
        {(dir_ / "dir.env").string(), "Is a directory"},
        {latin1, "Invalid or incomplete multibyte or wide character"},
        {"relative/../missing.env", "No such file or directory"},
    };
    // Permission bits do not stop root.
    if (::geteuid() != 0) cases.push_back({locked, "Permission denied"});
    for (const auto& c : cases) {
        EnvironmentMap environment;
        auto [status, message] = failureOf([&] { morvessa::applyEnvFiles(environment, {good, c.path}); });
        EXPECT_EQ(status, 1) << c.path;
        EXPECT_EQ(message, "morvessa: Can't read " + c.path + ": " + c.description + "\n");
    }
}

// exec's limits, counted as Linux counts them: one string with its NUL may
// take 32 pages, all strings with their NULs and pointers the argument and
// environment limit. A reference counts as empty until it is read.
TEST(RunEnvironment, WhatExecCannotTakeIsRefusedWithItsLimit) {
    // With 4096-byte pages, oneString is 131072. total is the system's ARG_MAX capped at 6 MiB.
    const std::size_t oneString = 32 * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    const std::size_t total = std::min<std::size_t>(::sysconf(_SC_ARG_MAX), std::size_t{6} << 20);
    const std::string tooLong = "morvessa: A's value is too long to start a program with: the system's limit for one "
                                "variable is " + std::to_string(oneString) + " bytes.\n";
    const std::string tooLarge = "morvessa: The variables and the command are too large to start a program with: the "
                                 "system's limit for arguments and environment is " + std::to_string(total) + " bytes.\n";
    // Variables of 4 KiB strings each, pointers included, as many as fill `room` bytes.
    const auto filling = [](std::size_t room) {
        EnvironmentMap environment;
        for (std::size_t i = 0; (i + 1) * 4096 <= room; ++i) {
            std::string name = 'V' + std::to_string(i);
            environment[name] = std::string(4096 - sizeof(char*) - 1 - name.size() - 1, 'v');
        }
        return environment;
    };
    struct Case {
        const char* name;
        EnvironmentMap environment;
        std::vector<std::string> command;
        std::string err;
    };
    // "A=" plus oneString - 3 letters plus NUL is exactly oneString. A reference counts as empty
    // however long it is. A name containing "=" is not counted.
    const std::vector<Case> cases = {
        {"longest variable", {{"A", std::string(oneString - 3, 'x')}}, {"true"}, ""},
        {"one byte longer", {{"A", std::string(oneString - 2, 'x')}}, {"true"}, tooLong},
        {"long reference", {{"A", "morvessa://item/" + std::string(oneString, 'x')}}, {"true"}, ""},
        {"name not set", {{"A=B", std::string(oneString, 'x')}}, {"true"}, ""},
        {"just fits", filling(total - 4096), {std::string(4096 - sizeof(char*) - 1, 'c')}, ""},
        {"command one byte over", filling(total - 4096), {std::string(4096 - sizeof(char*), 'c')}, tooLarge},
    };
    for (const auto& c : cases) {
        auto [status, message] = failureOf([&] { morvessa::refuseEnvironmentBeyondExec(c.environment, c.command); });
        // -1 means refuseEnvironmentBeyondExec returned without ending the command.
        EXPECT_EQ(status, c.err.empty() ? -1 : 1) << c.name;
        EXPECT_EQ(message, c.err) << c.name;
    }
}

// An env file of more names than exec can take is refused as its names
// pass the limit, with the same sentence.
TEST_F(EnvFiles, MoreNamesThanExecTakesAreRefusedWhileReading) {
    std::string text;
    // Each line holds a name with an empty value.
    for (int i = 0; i < 1'000'000; ++i) text += 'V' + std::to_string(i) + "=\n";
    const std::string path = write("names.env", text);
    EnvironmentMap environment;
    // With a command given, applyEnvFiles checks the exec limit as it reads. Fewer than a million
    // stored names shows it stopped before the end of the file.
    auto [status, message] = failureOf([&] { morvessa::applyEnvFiles(environment, {path}, {"true"}); });
    EXPECT_EQ(status, 1);
    EXPECT_TRUE(message.starts_with("morvessa: The variables and the command are too large")) << message;
    EXPECT_LT(environment.size(), 1'000'000u);
}

// An existing A is replaced in place and B keeps its place. The entry without "=" and the later
// duplicate A are left untouched, and C is appended. Names holding "=" or NUL are not installed.
TEST(RunEnvironment, InstallKeepsPlacesAndAddsNewNamesAtTheEnd) {
    char a[] = "A=1", b[] = "B=2", odd[] = "ODD", dup[] = "A=dup";
    char* fake[] = {a, b, odd, dup, nullptr};
    char** saved = environ;
    environ = fake;
    morvessa::installEnvironment({{"A", "x"}, {"B", "2"}, {"C", "3"}, {"BAD=NAME", "v"}, {std::string("N\0UL", 4), "v"}});
    std::vector<std::string> got;
    for (char** entry = environ; *entry; ++entry) got.emplace_back(*entry);
    // The fake array lives on the stack, so the real environment is put back before the assertions
    // run.
    environ = saved;
    EXPECT_EQ(got, (std::vector<std::string>{"A=x", "B=2", "ODD", "A=dup", "C=3"}));
}

// Each entry is split at its first "=" and the first entry of a name wins. Entries without "=" or
// with an empty name are skipped, and an empty value is kept.
TEST(RunEnvironment, ProcessEnvironmentCopiesFirstOfEachName) {
    char a[] = "A=1=2", dup[] = "A=3", odd[] = "ODD", empty[] = "=x", e[] = "E=";
    char* fake[] = {a, dup, odd, empty, e, nullptr};
    char** saved = environ;
    environ = fake;
    EnvironmentMap got = morvessa::processEnvironment();
    environ = saved;
    EXPECT_EQ(got, (EnvironmentMap{{"A", "1=2"}, {"E", ""}}));
}

}  // namespace
