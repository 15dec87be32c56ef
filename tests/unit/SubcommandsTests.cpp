/*
 * Checks that Subcommands::declared takes a list of names paired with builder functions and calls
 * a builder only when its subcommand is needed. Every builder goes through `command`, which counts
 * its calls per name in `builds`, so a test can see exactly which declarations exist. The second
 * test checks that the tool's own configuration has nine subcommands and that `named` finds each
 * one under the name it was built with.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "ArgumentParser/CommandDeclaration.hpp"
#include "ArgumentParser/CommandLineReader.hpp"
#include "MorvessaCLI/Morvessa.hpp"

namespace {

// Shared across tests, so a test that reads it must clear it first.
std::map<std::string, int> builds;

argparse::CommandDeclaration command(const char* name) {
    ++builds[name];
    argparse::CommandDeclaration c;
    c.name = name;
    // A no-op run action, so reading a command line that names this subcommand can end in the
    // `run` outcome.
    c.run = [](const argparse::ParsedValues&) {};
    return c;
}

argparse::CommandDeclaration alpha() { return command("alpha"); }
argparse::CommandDeclaration beta() { return command("beta"); }
argparse::CommandDeclaration gamma() { return command("gamma"); }

argparse::CommandDeclaration lazyTool() {
    argparse::CommandDeclaration root;
    root.name = "tool";
    root.subcommands = argparse::Subcommands::declared({{"alpha", alpha}, {"beta", beta}, {"gamma", gamma}});
    return root;
}

TEST(Subcommands, ACommandLineBuildsOnlyTheSubcommandItNames) {
    builds.clear();
    const argparse::CommandDeclaration root = lazyTool();
    // Declaring the list only stores the functions, so nothing has been built yet.
    EXPECT_TRUE(builds.empty());

    // The third argument answers nullopt for any string it is given.
    const auto outcome = argparse::readCommandLine(root, {"beta"}, [](const std::string&) { return std::nullopt; });
    ASSERT_EQ(outcome.kind, argparse::ParseOutcome::Kind::run);
    EXPECT_EQ(outcome.path.back()->name, "beta");
    EXPECT_EQ(builds, (std::map<std::string, int>{{"beta", 1}}));

    // A copy shares what was built; walking the list builds the rest, once.
    const argparse::CommandDeclaration copy = root;
    std::vector<std::string> names;
    // Walking the copy builds alpha and gamma. Walking root afterwards builds nothing, because the
    // copy shares what was built, so each count stays at 1.
    for (const auto& sub : copy.subcommands) names.push_back(sub.name);
    for (const auto& sub : root.subcommands) names.push_back(sub.name);
    EXPECT_EQ(names, (std::vector<std::string>{"alpha", "beta", "gamma", "alpha", "beta", "gamma"}));
    EXPECT_EQ(builds, (std::map<std::string, int>{{"alpha", 1}, {"beta", 1}, {"gamma", 1}}));
    EXPECT_EQ(root.subcommands.named("delta"), nullptr);
}

// Each subcommand of the tool is declared under the name it is built with.
TEST(Subcommands, TheToolDeclaresEachSubcommandUnderItsOwnName) {
    const auto& subcommands = morvessa::Morvessa::configuration().subcommands;
    ASSERT_EQ(subcommands.size(), 9u);
    // Comparing addresses shows that `named` returns the very element the iteration yields, not an
    // equal copy.
    for (const auto& sub : subcommands) EXPECT_EQ(subcommands.named(sub.name), &sub) << sub.name;
}

}  // namespace
