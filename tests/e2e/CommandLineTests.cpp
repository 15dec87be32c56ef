// The command line of the real binary: version, the tool-info dump, built-in
// options after "--", and hostile command lines.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "Subprocess.hpp"

namespace {

using testsupport::ProcessOptions;
using testsupport::runProcess;

// The version line is the same from the root, after a subcommand, and after a subcommand's option
// with its value; each run exits 0 with nothing on stderr.
TEST(CommandLine, VersionOnRootAndSubcommand) {
    for (std::vector<std::string> args :
         {std::vector<std::string>{"--version"}, {"read", "--version"}, {"list", "--kind", "x", "--version"}}) {
        auto r = runProcess(MORVESSA_BIN, args);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, "2.98.0 (190)\n");
        EXPECT_EQ(r.err, "");
    }
}

// Every object's keys appear in sorted order in the text itself.
void expectSortedKeys(const nlohmann::ordered_json& value, const std::string& where) {
    // Walks objects in the order their keys appear in the text, which ordered_json keeps, and
    // arrays by index; each key must be strictly greater than the one before, so a repeated key
    // also fails, and the path passed down, such as "$.command.subcommands[1]", names where it
    // happened.
    if (value.is_object()) {
        std::string previous;
        for (auto it = value.begin(); it != value.end(); ++it) {
            EXPECT_LT(previous, it.key()) << where;
            previous = it.key();
            expectSortedKeys(it.value(), where + "." + it.key());
        }
    } else if (value.is_array()) {
        for (std::size_t i = 0; i < value.size(); ++i) expectSortedKeys(value[i], where + "[" + std::to_string(i) + "]");
    }
}

// Returns the first entry of the command's "arguments" whose valueName matches, or nullptr when
// none does; at() throws if the command has no "arguments" at all.
const nlohmann::json* argument(const nlohmann::json& command, const std::string& valueName) {
    for (const auto& a : command.at("arguments"))
        if (a.value("valueName", "") == valueName) return &a;
    return nullptr;
}

TEST(CommandLine, ToolInfoDumpHoldsTheWholeTree) {
    // Asked from a subcommand, the dump still starts at the root command.
    auto r = runProcess(MORVESSA_BIN, {"list", "--experimental-dump-help"});
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    ASSERT_FALSE(r.out.empty());
    EXPECT_EQ(r.out.back(), '\n');
    // Searched in the raw text, since parsing would turn "\/" back into "/".
    EXPECT_NE(r.out.find(R"(morvessa:\/\/GitHub\/password)"), std::string::npos) << "slashes are escaped";
    // Parsed once as ordered_json to check the key order in the text, then again as plain json for
    // lookups by key.
    auto ordered = nlohmann::ordered_json::parse(r.out);
    expectSortedKeys(ordered, "$");

    auto dump = nlohmann::json::parse(r.out);
    EXPECT_EQ(dump.at("serializationVersion"), 0);
    const auto& root = dump.at("command");
    EXPECT_EQ(root.at("commandName"), "morvessa");
    EXPECT_EQ(root.at("shouldDisplay"), true);
    EXPECT_FALSE(root.contains("superCommands"));
    std::vector<std::string> names;
    for (const auto& sub : root.at("subcommands")) names.push_back(sub.at("commandName"));
    EXPECT_EQ(names, (std::vector<std::string>{"read", "get", "list", "item", "run", "git-credential", "ssh-agent",
                                               "status", "lock", "help"}));

    // The subcommands are taken by position, following the names checked above: 1 is get, 2 is
    // list, 4 is run and 5 is git-credential.
    const auto& get = root.at("subcommands").at(1);
    EXPECT_EQ(get.at("superCommands"), nlohmann::json::array({"morvessa"}));
    EXPECT_EQ(argument(get, "field")->at("completionKind").at("list").at("values"),
              nlohmann::json::array({"username", "password", "totp", "uri", "notes", "number", "code", "expiry",
                                     "cardholder", "email", "phone", "private-key", "public-key", "fingerprint"}));
    EXPECT_EQ(argument(get, "item")->at("completionKind"), nlohmann::json({{"customAsync", nlohmann::json::object()}}));
    EXPECT_EQ(argument(get, "item")->at("isOptional"), false);

    const auto& list = root.at("subcommands").at(2);
    const auto* kind = argument(list, "kind");
    ASSERT_NE(kind, nullptr);
    EXPECT_EQ(kind->at("kind"), "option");
    EXPECT_EQ(kind->at("allValues"), nlohmann::json::array({"login", "note", "card", "identity", "ssh-key"}));
    EXPECT_EQ(kind->at("preferredName"), nlohmann::json({{"kind", "long"}, {"name", "kind"}}));
    // The help option comes last in list's arguments and carries both its short and long names.
    const auto& help = list.at("arguments").back();
    EXPECT_EQ(help.at("names"), nlohmann::json::parse(R"([{"kind":"short","name":"h"},{"kind":"long","name":"help"}])"));

    const auto& run = root.at("subcommands").at(4);
    EXPECT_EQ(argument(run, "command")->at("parsingStrategy"), "postTerminator");
    EXPECT_EQ(argument(run, "env-file")->at("isRepeating"), true);
    EXPECT_FALSE(argument(run, "env-file")->contains("completionKind"));
    EXPECT_EQ(argument(root.at("subcommands").at(5), "operation")->at("allValues"),
              nlohmann::json::array({"get", "store", "erase"}));
}

// Whatever the words, the process ends with help, a report or a run, on time.
TEST(CommandLine, HostileCommandLinesNeverCrash) {
    // Empty words, lone and doubled dashes, "=" in odd places, and cut or invalid UTF-8 sequences,
    // inside and after subcommands.
    std::vector<std::vector<std::string>> lines = {
        {""},          {"", ""},          {"-"},           {"--"},          {"---x"},     {"-="},
        {"--="},       {"-=x"},           {"---"},         {"\xff\xfe"},    {"list", "--kind", "\xc3"},
        {"list", "--\xff"},               {"list", "-\xe2\x82"},            {"help", "\xff"},
        {"list", "-jjjjjjjjjjjjjjjjjj"},  {"run", "--env-file=", "--"},     {"--generate-completion-script="},
        {"--generate-completion-script", "--"},                             {"run", "-h=x"},
    };
    // Very long command lines: ten thousand repeated words or flags.
    lines.push_back(std::vector<std::string>(10000, "word"));
    lines.push_back(std::vector<std::string>(10000, "--json"));
    std::vector<std::string> mixed{"list"};
    // Cycles by i % 3: i = 0, 1, 2 give "--search", "-x", "" and the cycle repeats, so options,
    // unknown short flags and empty words alternate.
    for (int i = 0; i < 10000; ++i) mixed.push_back(i % 3 == 0 ? "--search" : (i % 3 == 1 ? "-x" : ""));
    lines.push_back(mixed);
    // Single words of a hundred thousand bytes, one of them shaped as a long option.
    lines.push_back({"list", std::string(100000, 'a'), "--" + std::string(100000, 'j')});
    for (const auto& args : lines) {
        auto r = runProcess(MORVESSA_BIN, args);
        EXPECT_FALSE(r.signaled) << args.front();
        EXPECT_FALSE(r.timedOut) << args.front();
        // Only success, failure or the usage status 64 are accepted; with 64, all output is on
        // stderr and stdout stays empty.
        EXPECT_TRUE(r.status == 0 || r.status == 1 || r.status == 64) << r.status << " " << args.front();
        if (r.status == 64) {
            EXPECT_EQ(r.out, "");
        }
    }
}

}  // namespace
