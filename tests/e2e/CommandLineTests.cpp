// The command line of the real binary: help screens, version, parse errors,
// the tool-info dump and hostile command lines.
#include <gtest/gtest.h>

#include "Subprocess.hpp"

namespace {

using testsupport::ProcessOptions;
using testsupport::runProcess;

ProcessOptions width80() {
    ProcessOptions o;
    o.environment["COLUMNS"] = "80";
    return o;
}

TEST(CommandLine, VersionOnRootAndSubcommand) {
    for (std::vector<std::string> args : {std::vector<std::string>{"--version"}, {"read", "--version"}}) {
        auto r = runProcess(MORVESSA_BIN, args, width80());
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, "2.98.0 (190)\n");
        EXPECT_EQ(r.err, "");
    }
}

}  // namespace
