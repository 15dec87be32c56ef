// Memory in proportion to the input: hostile agent replies, a long git
// description and large or endless env files, run through the real binary,
// with the peak read back from the kernel (ru_maxrss of the ended child).
//
// The child's figure also counts what it was before exec: a copy of this test
// process. Each test therefore measures `--version` the same way and allows
// that much on top of its bound.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "AgentFixture.hpp"
#include "Subprocess.hpp"
#include "ToolRun.hpp"

namespace {

using testsupport::ProcessOptions;
using testsupport::ProcessResult;

constexpr long MiB = 1024 * 1024;

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool underSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool underSanitizer = true;
#else
constexpr bool underSanitizer = false;
#endif
#else
constexpr bool underSanitizer = false;
#endif

class PeakMemory : public ::testing::Test {
protected:
    void SetUp() override {
        // A sanitizer's allocator keeps freed memory aside and pads every
        // block: its peak says nothing of the tool's.
        if (underSanitizer) GTEST_SKIP() << "peak memory under a sanitizer is the sanitizer's";
        char pattern[] = "/tmp/morvessa-memory-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override {
        if (!dir_.empty()) std::filesystem::remove_all(dir_);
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

    // `read` against an agent that answers it with the bytes of `replyFile`.
    static ProcessResult readWithReply(const std::string& replyFile) {
        e2e::AgentFixture agent({.misbehaviours = {"read=reply-file:" + replyFile}});
        return e2e::runTool(agent, {"read", "morvessa://GitHub/password"});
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

    std::string dir_;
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
        {"unclosed-brackets", "", "["},
        {"closed-brackets", std::string(size / 2, '['), "]"},
        {"unclosed-objects", "", "{\"a\":"},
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

// Replies that nest no deeper than messages do but are wide: the tree that
// gives the exact error holds them, within a bounded multiple of their size.
TEST_F(PeakMemory, AWideReplyOfSixteenMiBDecodesOrFailsWithinABoundedMultipleOfItsSize) {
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
        const long bound = baseline + 40 * size / 1024;
        report(c.name, r.peakMemoryKiB, bound);
        EXPECT_LT(r.peakMemoryKiB, bound) << c.name;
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

// Env files of 16 MiB in the same shapes. A value longer than exec takes
// (128 KiB) ends in "Argument list too long" once the file is read.
TEST_F(PeakMemory, AnEnvFileHoldsAtMostFourTimesItsSize) {
    const long size = 16 * MiB;
    struct Case {
        const char* name;
        std::string head, unit;
        int status;
    };
    const std::vector<Case> cases = {
        {"one-long-value", "LONG=", "a", 126},
        {"beyond-ascii", "LONG=", "\xC3\xA9 #\xCC\x81=\"", 126},
        {"comments", "", "# a comment that runs on\n", 0},
        {"one-name-again-and-again", "", "SAME=a value\n", 0},
        // A reference longer than one frame of the agent's transport holds.
        {"long-reference", "LONG=morvessa://item/", "a", 1},
    };
    const long baseline = baselineKiB();
    for (const Case& c : cases) {
        e2e::AgentFixture agent;
        const std::string file = writeFile(c.name, size, c.head, c.unit);
        ProcessResult r = e2e::runTool(agent, {"run", "--env-file", file, "--", "true"});
        EXPECT_EQ(r.status, c.status) << c.name << ": " << r.err.substr(0, 200);
        report(c.name, r.peakMemoryKiB, boundKiB(size, baseline));
        EXPECT_LT(r.peakMemoryKiB, boundKiB(size, baseline)) << c.name;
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
