// `read` and `get` end to end: the value's exact bytes on standard output, a
// line feed after it only on a terminal, and what reaches the agent.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ToolRun.hpp"

namespace {

using Strings = std::vector<std::string>;
using namespace std::string_literals;

// One stored value: `label` names the case in traces, `field` is its field under the item
// "Values", and `value` holds the exact bytes expected back.
struct ValueCase {
    const char* label;
    std::string field;
    std::string value;
};

// Built once as a function-local static, so valuesVault and the test walk the same entries in the
// same order.
const std::vector<ValueCase>& valueCases() {
    // The control case uses the `s` suffix so that its embedded NUL bytes, including the last one,
    // stay in the std::string. A plain literal would end at the first NUL.
    static const std::vector<ValueCase> cases = {
        {"plain", "password", "correct-horse-battery-staple"},
        {"empty", "empty", ""},
        {"ends in a line feed", "trailing", "last line\n"},
        {"tabs and lines", "table", "a\tb\nc\td\r\ne\n\n"},
        {"NUL and control characters", "control", "a\0b\x01\x1b[31mred\x7f\x1b[0m\0"s},
        {"quotes, backslashes, non-ASCII", "odd", "\"q\" \\n K\xC3\xBC" "che \xF0\x9F\x94\x91"},
    };
    return cases;
}

// Puts every case's field and value into one vault, so a single agent serves all cases.
std::string valuesVault() {
    std::vector<std::pair<std::string, std::string>> fields;
    for (const ValueCase& c : valueCases()) fields.emplace_back(c.field, c.value);
    return e2e::vaultWithValues(fields);
}

// Through a pipe the value's bytes alone; on a terminal the value and "\n".
TEST(ReadCommand, WritesTheValueExactlyAndALineFeedOnlyOnATerminal) {
    e2e::AgentFixture agent({.vault = valuesVault()});
    for (const ValueCase& c : valueCases()) {
        // Each value is checked four ways: through a pipe or a terminal, and by `read` or by
        // `get`. For example, "last line\n" must arrive as "last line\n\n" on a terminal.
        for (bool terminal : {false, true}) {
            const std::string expected = terminal ? c.value + "\n" : c.value;
            for (const Strings& args : {Strings{"read", "morvessa://Values/" + c.field}, Strings{"get", c.field, "Values"}}) {
                auto r = e2e::runTool(agent, args, {.stdoutTerminal = terminal});
                SCOPED_TRACE(std::string(c.label) + (terminal ? ", terminal, " : ", pipe, ") + args[0]);
                EXPECT_EQ(r.status, 0) << r.err;
                EXPECT_EQ(r.out, expected);
                EXPECT_EQ(r.err, "");
            }
        }
    }
}

// 10 MiB made of an 18-character pattern that includes line feeds and tabs. Comparing sizes first
// gives a short message if bytes are lost, and EXPECT_TRUE avoids printing two 10 MiB strings.
TEST(ReadCommand, ALargeValueArrivesWhole) {
    std::string large(10 * 1024 * 1024, '\0');
    for (std::size_t i = 0; i < large.size(); ++i) large[i] = "0123456789abcdef\n\t"[i % 18];
    e2e::AgentFixture agent({.vault = e2e::vaultWithValues({{"blob", large}})});
    auto r = e2e::runTool(agent, {"read", "morvessa://Values/blob"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.size(), large.size());
    EXPECT_TRUE(r.out == large);
}

// Every malformed reference, including the empty one and one with a leading space, fails with
// status 64 and the root's usage.
TEST(ReadCommand, ABadReferenceIsAValidationErrorAndNothingIsAsked) {
    const std::string usageError =
        "Error: Expected a reference like morvessa://GitHub/password.\n"
        "Usage: morvessa <subcommand>\n"
        "  See 'morvessa --help' for more information.\n";
    e2e::AgentFixture agent;
    for (const char* reference : {"GitHub/password", "morvessa://GitHub", "morvessa://GitHub/", "morvessa:///password",
                                  " morvessa://GitHub/password", "morvessa:/GitHub/password", "other://GitHub/password", ""}) {
        auto r = e2e::runTool(agent, {"read", reference});
        SCOPED_TRACE(reference);
        EXPECT_EQ(r.status, 64);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, usageError);
    }
    // Zero connections after the loop shows that no reference reached the agent.
    EXPECT_EQ(agent.connectionCount(), 0u);
}

// What the agent is asked: `read` parses its reference, `get` sends its two
// words as they are.
TEST(ReadCommand, TheAgentIsAskedForTheItemAndFieldAsWritten) {
    // As the rows show, `read` accepts an upper-case scheme, takes the last path segment as the
    // field, and decodes "%20" there while keeping "100%" as written. `get` passes both words
    // unchanged, spaces and "%20" included.
    struct Row {
        Strings args;
        std::string item, field;
    } rows[] = {
        {{"read", "morvessa://GitHub/password"}, "GitHub", "password"},
        {{"read", "MORVESSA://Work/GitHub/API%20key"}, "Work/GitHub", "API key"},
        {{"read", "morvessa://100%/x"}, "100%", "x"},
        {{"get", "password", "GitHub"}, "GitHub", "password"},
        {{"get", "API key", "GitHub"}, "GitHub", "API key"},
        {{"get", "password", "morvessa://GitHub/password"}, "morvessa://GitHub/password", "password"},
        {{"get", " pass word ", "My%20Bank"}, "My%20Bank", " pass word "},
    };
    for (const Row& row : rows) {
        // A fresh agent for each row, so requests() holds only this run's requests: status first,
        // then read at index 1.
        e2e::AgentFixture agent;
        e2e::runTool(agent, row.args);
        SCOPED_TRACE(row.args[1]);
        auto requests = agent.events("request");
        // ASSERT stops before requests[1] is indexed if fewer than two requests were made.
        ASSERT_EQ(agent.requests(), (Strings{"status", "read"}));
        EXPECT_EQ(requests[1]["body"], (nlohmann::json{{"read", {{"item", row.item}, {"field", row.field}}}}));
    }
}

// For an item the agent does not have, both forms end with status 3 and only the worded refusal on
// standard error.
TEST(ReadCommand, ARefusalIsWordedOnStandardErrorOnly) {
    e2e::AgentFixture agent;
    for (const Strings& args : {Strings{"read", "morvessa://Nothing/password"}, Strings{"get", "password", "Nothing"}}) {
        auto r = e2e::runTool(agent, args);
        EXPECT_EQ(r.status, 3);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "morvessa: No item named \"Nothing\".\n");
    }
}

}  // namespace
