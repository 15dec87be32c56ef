// The README's table of exit statuses against what the tool returns: each
// outcome that a row names is brought about against the project's agent, and
// the tool must end with that row's status. The table is read from README.md
// when the test runs, so the README cannot drift from the tool.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "AgentFixture.hpp"
#include "ReadmeText.hpp"
#include "ToolRun.hpp"
#include "VaultBuilder.hpp"

namespace {

using Strings = std::vector<std::string>;

// Removes every backtick and lower-cases each byte, so a README cell such as "`git-credential`
// always ends with 0" matches the phrase "git-credential always ends with 0". For that reason the
// outcome phrases below are written in lower case and without backticks. The cast to unsigned char
// keeps bytes above 127 valid for std::tolower.
std::string folded(std::string text) {
    text.erase(std::remove(text.begin(), text.end(), '`'), text.end());
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// One row of the README's table: the first cell as written, its number when that cell is all
// digits, and the second cell.
struct Row {
    std::string statusCell;
    std::optional<int> status;  // none: the status of the program that `run` started
    std::string meaning;
};

// Throws if any row does not have exactly two cells. A status cell of "0" gives 0. An empty cell,
// or one holding any non-digit, gives no number.
std::vector<Row> readmeRows() {
    std::vector<Row> rows;
    for (const auto& cells : readme::table("Exit statuses")) {
        if (cells.size() != 2) throw std::runtime_error("a row of the table has " + std::to_string(cells.size()) + " cells");
        const std::string& cell = cells[0];
        bool number = !cell.empty() && std::all_of(cell.begin(), cell.end(), [](unsigned char c) { return std::isdigit(c); });
        rows.push_back({cell, number ? std::optional<int>(std::stoi(cell)) : std::nullopt, cells[1]});
    }
    return rows;
}

// Builds an agent misbehaviour rule from a refusal's JSON; for example {"cancelled":{}} gives
// read=reply:{"failure":{"_0":{"cancelled":{}}}}.
std::string refusal(const std::string& json) { return R"(read=reply:{"failure":{"_0":)" + json + "}}"; }

// One way of bringing about the outcome of the row that contains `phrase`. The defaulted fields
// let each entry in `outcomes` give only what differs from a plain run. withoutAgent stops the
// agent before the tool runs.
struct Outcome {
    std::string phrase;  // words of the README row that names this outcome
    Strings arguments;
    e2e::AgentOptions agent{};
    std::map<std::string, std::string> environment{};
    std::string input{};
    bool withoutAgent = false;
    int programStatus = -1;  // what the program that `run` starts exits with
};

const std::string nobodyLoggedIn = testsupport::Vault{.account = std::nullopt}.text();
const std::string noSSHSocket = testsupport::Vault{}.text();  // signed in, no ssh-key socket

// Fields are positional: the fourth is the environment, the fifth standard input, the sixth
// withoutAgent and the seventh programStatus. One phrase may appear twice to reach the same row in
// two ways: git-credential with nobody logged in and with no agent, a wrong option and `run` with
// nothing after "--", and exit 42 and exit 3.
const std::vector<Outcome> outcomes = {
    {"success", {"read", "morvessa://GitHub/password"}},
    {"help", {"--help"}},
    {"the version", {"--version"}},
    {"git-credential always ends with 0", {"git-credential", "get"}, {.vault = nobodyLoggedIn}, {},
     "protocol=https\nhost=github.com\n\n"},
    {"git-credential always ends with 0", {"git-credential", "get"}, {}, {}, "protocol=https\nhost=github.com\n\n",
     true},
    {"the agent failed and said why", {"read", "morvessa://GitHub/password"},
     {.misbehaviours = {refusal(R"({"failed":{"_0":"Vault busy."}})")}}},
    {"an env file can't be read", {"run", "--env-file", "/nonexistent/morvessa.env", "--", "true"}},
    {"no ssh-key socket", {"ssh-agent"}, {.vault = noSSHSocket}},
    {"reply can't be read", {"read", "morvessa://GitHub/password"}, {.misbehaviours = {"read=garbage"}}},
    {"no item has that name", {"read", "morvessa://Nobody/password"}},
    {"no item has that name or id", {"get", "password", "00000000-0000-0000-0000-000000000000"}},
    {"no such field", {"get", "pin", "GitHub"}},
    {"several items have that name", {"get", "password", "Mail"}},
    {"nobody is logged in", {"list"}, {.vault = nobodyLoggedIn}},
    {"touch id unlock is off", {"read", "morvessa://GitHub/password"},
     {.misbehaviours = {refusal(R"({"biometricUnlockOff":{}})")}}},
    {"cancelled", {"read", "morvessa://GitHub/password"}, {.misbehaviours = {refusal(R"({"cancelled":{}})")}}},
    {"command-line access is off", {"list"}, {}, {}, {}, true},
    {"the agent doesn't answer", {"status"}, {.misbehaviours = {"status=never"}}},
    {"master password", {"read", "morvessa://Bank/password"},
     {.misbehaviours = {refusal(R"({"protectedItem":{"_0":"Bank"}})")}}},
    {"hides the item's password", {"read", "morvessa://Bank/password"},
     {.misbehaviours = {refusal(R"({"passwordHidden":{"_0":"Bank"}})")}}},
    {"command line is wrong", {"list", "--no-such-option"}},
    {"command line is wrong", {"run", "--"}},
    {"not a valid reference", {"run", "--", "true"}, {}, {{"TOKEN", " morvessa://GitHub"}}},
    {"can't start it", {"run", "--", "/"}},
    {"can't find the program", {"run", "--", "morvessa-test-no-such-program"}},
    {"the program's own", {"run", "--", "sh", "-c", "exit 42"}, {}, {}, {}, false, 42},
    {"the program's own", {"run", "--", "sh", "-c", "exit 3"}, {}, {}, {}, false, 3},
};

TEST(ReadmeExitStatuses, EachRowIsTheStatusTheToolEndsWith) {
    const std::vector<Row> rows = readmeRows();
    ASSERT_FALSE(rows.empty()) << "README.md: the table under \"Exit statuses\" has no rows";
    std::set<std::string> produced;
    for (const Outcome& outcome : outcomes) {
        std::string trace = outcome.phrase;
        for (const auto& word : outcome.arguments) trace += " | " + word;
        SCOPED_TRACE(trace);

        // Matching is by substring of the folded meaning. A phrase that is also part of another
        // row's wording therefore matches two rows and stops the test, so each phrase must name
        // exactly one row.
        std::vector<const Row*> naming;
        for (const Row& row : rows)
            if (folded(row.meaning).find(outcome.phrase) != std::string::npos) naming.push_back(&row);
        ASSERT_EQ(naming.size(), 1u) << "README.md: rows of the exit-status table that say \"" << outcome.phrase << "\"";
        const Row& row = *naming.front();
        // A row's status cell is a number exactly when the outcome expects no program status. The
        // "program's own" row's cell is a word, and its outcomes carry 42 and 3.
        ASSERT_EQ(row.status.has_value(), outcome.programStatus < 0) << "row " << row.statusCell;
        produced.insert(row.statusCell);

        e2e::AgentFixture agent(outcome.agent);
        // The agent is started and then stopped, so the tool finds no agent answering.
        if (outcome.withoutAgent) agent.stop();
        testsupport::ProcessOptions options;
        options.environment = outcome.environment;
        options.input = outcome.input;
        options.timeLimit = std::chrono::minutes(2);
        const auto result = e2e::runTool(agent, outcome.arguments, options);
        ASSERT_FALSE(result.timedOut);
        ASSERT_FALSE(result.signaled) << result.err;
        // Uses the row's number if it has one, otherwise the started program's status; for example
        // "sh -c 'exit 42'" must end with 42.
        EXPECT_EQ(result.status, row.status.value_or(outcome.programStatus)) << "stderr: " << result.err;
    }
    // Every row must be reached by some outcome, so a row added to the README without a matching
    // outcome fails here.
    for (const Row& row : rows) EXPECT_TRUE(produced.contains(row.statusCell)) << "no outcome of row " << row.statusCell;
}

}  // namespace
