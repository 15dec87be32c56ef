// Memory in proportion to the input: hostile agent replies, a long git
// description and large or endless env files, run through the real binary,
// with the peak read back from the kernel (ru_maxrss of the ended child).
//
// The child's figure also counts what it was before exec: a copy of this test
// process. Each test therefore measures `--version` the same way and allows
// that much on top of its bound.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <unistd.h>

#include "AgentFixture.hpp"
#include "Sanitizer.hpp"
#include "Subprocess.hpp"
#include "TemporaryDirectory.hpp"
#include "ToolRun.hpp"

namespace {

using testsupport::ProcessOptions;
using testsupport::ProcessResult;
using testsupport::underSanitizer;

constexpr long MiB = 1024 * 1024;

class PeakMemory : public ::testing::Test {
protected:
    void SetUp() override {
        // A sanitizer's allocator keeps freed memory aside and pads every
        // block: its peak says nothing of the tool's.
        if (underSanitizer) GTEST_SKIP() << "peak memory under a sanitizer is the sanitizer's";
    }

    // Writes `head`, then `unit` as often as fits in `size` bytes with
    // `tail`, then `tail`, to a file of this test; returns its path.
    std::string writeFile(const std::string& name, long size, const std::string& head, const std::string& unit,
                          const std::string& tail = "") {
        const std::string path = dir_ + "/" + name;
        std::ofstream file(path, std::ios::binary);
        file << head;
        long left = size - static_cast<long>(head.size() + tail.size());
        std::string chunk;
        while (static_cast<long>(chunk.size() + unit.size()) <= std::min(left, 1L << 20)) chunk += unit;
        while (left >= static_cast<long>(unit.size())) {
            const long units = std::min(left, static_cast<long>(chunk.size())) / static_cast<long>(unit.size());
            file.write(chunk.data(), units * static_cast<long>(unit.size()));
            left -= units * static_cast<long>(unit.size());
        }
        file << tail;
        return path;
    }

    // Writes `head`, then `unit(0)`, `unit(1)`, … as many as fit in `size`
    // bytes with `tail`, then `tail`: for texts whose units differ, such as
    // keys that must not repeat.
    std::string writeNumberedFile(const std::string& name, long size, const std::string& head,
                                  const std::function<std::string(long)>& unit, const std::string& tail) {
        const std::string path = dir_ + "/" + name;
        std::ofstream file(path, std::ios::binary);
        file << head;
        long left = size - static_cast<long>(head.size() + tail.size());
        std::string chunk;
        for (long i = 0;; ++i) {
            const std::string next = unit(i);
            if (static_cast<long>(next.size()) > left) break;
            chunk += next;
            left -= static_cast<long>(next.size());
            if (chunk.size() > (1u << 20)) file << chunk, chunk.clear();
        }
        file << chunk << tail;
        return path;
    }

    // `command` against an agent that answers its request `answered` with
    // the bytes of `replyFile`.
    static ProcessResult runWithReply(const std::vector<std::string>& command, const std::string& answered,
                                      const std::string& replyFile) {
        e2e::AgentFixture agent({.misbehaviours = {answered + "=reply-file:" + replyFile}});
        return e2e::runTool(agent, command);
    }

    // `read` against an agent that answers it with the bytes of `replyFile`.
    static ProcessResult readWithReply(const std::string& replyFile) {
        return runWithReply({"read", "morvessa://GitHub/password"}, "read", replyFile);
    }

    // Reports a figure with the test's output, for the record.
    static void report(const std::string& what, long peakKiB, long boundKiB) {
        std::printf("[   peak   ] %s: %ld KiB (bound %ld KiB)\n", what.c_str(), peakKiB, boundKiB);
    }

    // The peak (KiB) of a run that does nearly nothing, as this process forks it.
    static long baselineKiB() {
        ProcessResult r = testsupport::runProcess(MORVESSA_BIN, {"--version"});
        return r.peakMemoryKiB;
    }

    // At most four times the input plus 8 MiB, above the baseline.
    static long boundKiB(long inputBytes, long baseline) { return baseline + (4 * inputBytes + 8 * MiB) / 1024; }

    testsupport::TemporaryDirectory temporary_{"morvessa-memory"};
    const std::string dir_ = temporary_.string();
};

// Replies of up to 16 MiB (the largest frame) that the direct reader leaves
// to the tree decoder: nesting with and without an end, and wide flat arrays.
TEST_F(PeakMemory, AHostileReplyOfSixteenMiBIsRefusedWithinASmallMultipleOfItsSize) {
    const long size = 16 * MiB;
    struct Case {
        const char* name;
        std::string head, unit, tail;
    };
    const std::vector<Case> cases = {
        {"unclosed-brackets", "", "[", ""},
        {"closed-brackets", std::string(size / 2, '['), "]", ""},
        {"unclosed-objects", "", "{\"a\":", ""},
        {"deep-under-an-unread-member", "{\"done\":{},\"x\":", "[", ""},
    };
    const long baseline = baselineKiB();
    for (const Case& c : cases) {
        ProcessResult r = readWithReply(writeFile(c.name, size, c.head, c.unit, c.tail));
        EXPECT_EQ(r.status, 1) << c.name << ": " << r.err;
        EXPECT_EQ(r.err, "Error: invalidResponse\n") << c.name;
        // The reply's bytes, read once into the frame, and a small multiple.
        const long bound = baseline + 4 * size / 1024;
        report(c.name, r.peakMemoryKiB, bound);
        EXPECT_LT(r.peakMemoryKiB, bound) << c.name;
    }
}

// Replies that nest no deeper than messages do but are wide: what the tool
// never reads is not held, so each takes at most four times its size.
TEST_F(PeakMemory, AWideReplyOfSixteenMiBDecodesOrFailsWithinFourTimesItsSize) {
    const long size = 16 * MiB;
    struct Case {
        const char* name;
        std::string head, unit, tail;
        int status;
    };
    const std::vector<Case> cases = {
        {"numbers", "{\"x\":[", "1,", "1]}", 1},
        {"empty-arrays", "{\"x\":[", "[],", "[]]}", 1},
        {"empty-objects", "{\"x\":[", "{},", "{}]}", 1},
        {"strings", "{\"x\":[", "\"\",", "\"\"]}", 1},
        {"one-long-value", "{\"value\":{\"_0\":\"", "\xC3\xA9", "\"}}", 0},
    };
    const long baseline = baselineKiB();
    for (const Case& c : cases) {
        ProcessResult r = readWithReply(writeFile(c.name, size, c.head, c.unit, c.tail));
        EXPECT_EQ(r.status, c.status) << c.name << ": " << r.err;
        report(c.name, r.peakMemoryKiB, boundKiB(size, baseline));
        EXPECT_LT(r.peakMemoryKiB, boundKiB(size, baseline)) << c.name;
    }
}

// Replies of 16 MiB to each kind of request, in the shapes that cost a JSON
// tree the most for each byte: members that the tool never reads, tiny
// values by the million, many keys, records that do not read. Each is read
// or refused within four times its size and 8 MiB.
TEST_F(PeakMemory, AHostileReplyToAnyRequestTakesAtMostFourTimesItsSize) {
    const long size = 16 * MiB;
    const std::string summary = "{\"id\":\"5A0C3E2B-7D14-4F86-9B21-C3E8D6A4F017\",\"name\":\"n\",\"kind\":\"login\"";
    const std::vector<std::string> read = {"read", "morvessa://GitHub/password"};
    const std::vector<std::string> list = {"list"};
    const std::vector<std::string> status = {"status"};
    struct Case {
        const char* name;
        std::vector<std::string> command;
        std::string answered, head;
        std::function<std::string(long)> unit;
        std::string tail, out;
        int status;
    };
    const auto same = [](std::string unit) { return [unit](long) { return unit; }; };
    const std::vector<Case> cases = {
        {"unread-arrays-of-zero", read, "read", "{\"value\":{\"_0\":\"x\"},\"junk\":[", same("[0],"), "[0]]}", "x", 0},
        {"array-of-empty-objects", list, "list", "[", same("{},"), "{}]", "", 1},
        {"distinct-keys", status, "status", "{", [](long i) { return "\"k" + std::to_string(i) + "\":0,"; },
         "\"k\":0}", "", 1},
        {"items-that-do-not-read", list, "list", "{\"items\":{\"_0\":[", same("{},"), "{}]}}", "", 1},
        {"items-with-an-unread-zero", list, "list", "{\"items\":{\"_0\":[", same(summary + ",\"x\":0},"),
         summary + "}]}}", "", 0},
        {"items-with-a-key-twice", list, "list", "{\"items\":{\"_0\":[", same(summary + ",\"name\":\"m\"},"),
         summary + "}]}}", "", 0},
        {"items-that-read-but-the-last", list, "list", "{\"items\":{\"_0\":[", same(summary + "},"), "{}]}}", "", 1},
        {"one-key-again-and-again", read, "read", "{\"value\":{\"_0\":\"x\"", same(",\"_0\":\"x\""), "}}", "x", 0},
        {"deep-unread-nesting", read, "read", "{\"value\":{\"_0\":\"x\"},\"junk\":[",
         same(std::string(400, '[') + std::string(400, ']') + ","), "0]}", "x", 0},
        {"case-keys-again-and-again", status, "status", "{", same("\"status\":{\"_0\":{\"account\":5}},"),
         "\"status\":{\"_0\":{}}}", "", 0},
    };
    const long baseline = baselineKiB();
    for (const Case& c : cases) {
        ProcessResult r = runWithReply(c.command, c.answered, writeNumberedFile(c.name, size, c.head, c.unit, c.tail));
        EXPECT_EQ(r.status, c.status) << c.name << ": " << r.err.substr(0, 200);
        if (c.status == 0 && !c.out.empty()) {
            EXPECT_EQ(r.out, c.out) << c.name;
        }
        if (c.status == 1) {
            EXPECT_EQ(r.err, "Error: invalidResponse\n") << c.name;
        }
        report(c.name, r.peakMemoryKiB, boundKiB(size, baseline));
        EXPECT_LT(r.peakMemoryKiB, boundKiB(size, baseline)) << c.name;
    }
}

// git's description, 64 MiB of it in several shapes: one line without a key
// that is read, many lines of keys that nothing reads, text beyond ASCII, and
// bytes that are no UTF-8. Each ends with status 0 within four times its size.
TEST_F(PeakMemory, GitCredentialHoldsAtMostFourTimesItsInput) {
    const long size = 64 * MiB;
    struct Case {
        const char* name;
        std::string unit;
        std::string head = "protocol=https\nhost=nowhere.example\nx=";
    };
    const std::vector<Case> cases = {
        {"one-long-line", "a"},
        {"many-keys", "k=v\nkey=value\nx=\n"},
        {"beyond-ascii", "\xC3\xA9=\xE2\x80\x8D\xCC\x81"},
        {"not-utf8", "\xFF"},
        // A path that would go into the request, longer than a frame holds.
        {"long-path", "p", "protocol=https\nhost=nowhere.example\npath="},
    };
    const long baseline = baselineKiB();
    for (const Case& c : cases) {
        e2e::AgentFixture agent;
        ProcessOptions options;
        options.inputFile = writeFile(c.name, size, c.head, c.unit);
        ProcessResult r = e2e::runTool(agent, {"git-credential", "get"}, options);
        EXPECT_EQ(r.status, 0) << c.name << ": " << r.err;
        EXPECT_EQ(r.out, "") << c.name;
        report(c.name, r.peakMemoryKiB, boundKiB(size, baseline));
        EXPECT_LT(r.peakMemoryKiB, boundKiB(size, baseline)) << c.name;
    }
}

// Env files of 16 MiB in the same shapes, and of 28 MiB of names that exec
// could never take. What exec can't take is refused before any request.
TEST_F(PeakMemory, AnEnvFileHoldsAtMostFourTimesItsSize) {
    const std::string tooLarge = "morvessa: The variables and the command are too large to start a program with: "
                                 "the system's limit for arguments and environment is " +
                                 std::to_string(std::min(::sysconf(_SC_ARG_MAX), 6 * MiB)) + " bytes.\n";
    const std::string tooLong = "morvessa: LONG's value is too long to start a program with: the system's limit for "
                                "one variable is " + std::to_string(32 * ::sysconf(_SC_PAGESIZE)) + " bytes.\n";
    struct Case {
        const char* name;
        long size;
        std::string head;
        std::function<std::string(long)> unit;
        int status;
        std::string err;
    };
    const auto same = [](std::string unit) { return [unit](long) { return unit; }; };
    const std::vector<Case> cases = {
        {"one-long-value", 16 * MiB, "LONG=", same("a"), 1, tooLong},
        {"beyond-ascii", 16 * MiB, "LONG=", same("\xC3\xA9 #\xCC\x81=\""), 1, tooLong},
        {"comments", 16 * MiB, "", same("# a comment that runs on\n"), 0, ""},
        {"one-name-again-and-again", 16 * MiB, "", same("SAME=a value\n"), 0, ""},
        // A reference longer than one frame of the agent's transport holds.
        {"long-reference", 16 * MiB, "LONG=morvessa://item/", same("a"), 1,
         "morvessa: LONG's reference is too long to ask Morvessa about.\n"},
        {"many-names", 28 * MiB, "", [](long i) { return "V" + std::to_string(i + 1) + "=\n"; }, 1, tooLarge},
        {"many-names-of-references", 28 * MiB, "",
         [](long i) { return "V" + std::to_string(i + 1) + "=morvessa://GitHub/password\n"; }, 1, tooLarge},
    };
    const long baseline = baselineKiB();
    for (const Case& c : cases) {
        e2e::AgentFixture agent;
        const std::string file = writeNumberedFile(c.name, c.size, c.head, c.unit, "");
        ProcessResult r = e2e::runTool(agent, {"run", "--env-file", file, "--", "true"});
        EXPECT_EQ(r.status, c.status) << c.name << ": " << r.err.substr(0, 200);
        EXPECT_EQ(r.err, c.err) << c.name;
        if (c.err != "" && c.name != std::string("long-reference")) {
            EXPECT_EQ(agent.requests(), std::vector<std::string>{}) << c.name;
        }
        report(c.name, r.peakMemoryKiB, boundKiB(c.size, baseline));
        EXPECT_LT(r.peakMemoryKiB, boundKiB(c.size, baseline)) << c.name;
    }
}

// An env file without end ends the command with a sentence and status 1,
// long before it holds 1 GiB.
TEST_F(PeakMemory, AnEndlessEnvFileEndsWithASentence) {
    e2e::AgentFixture agent;
    ProcessResult r = e2e::runTool(agent, {"run", "--env-file", "/dev/zero", "--", "true"});
    EXPECT_FALSE(r.timedOut);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "morvessa: Can't read /dev/zero: File too large\n");
    EXPECT_EQ(r.out, "");
    report("/dev/zero", r.peakMemoryKiB, 1024 * 1024);
    EXPECT_LT(r.peakMemoryKiB, 1024 * 1024);
    EXPECT_TRUE(agent.requests().empty());
}

}  // namespace
