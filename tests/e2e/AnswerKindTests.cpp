// A command that gets an answer of a kind it does not expect prints nothing
// and fails with invalidResponse.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ToolRun.hpp"

namespace {

using Strings = std::vector<std::string>;

// Each constant is one kind of answer as the agent sends it, wrapped in a JSON object under its
// kind's name; the rows below pick, for each command, the kinds it does not ask for.
const char* const valueAnswer = R"({"value":{"_0":"secret"}})";
const char* const itemsAnswer = R"({"items":{"_0":[{"id":"6F1C2A4E-9B3D-4E27-8C15-2D7A0B9E4F31","name":"GitHub","kind":"login"}]}})";
const char* const itemAnswer =
    R"({"item":{"_0":{"summary":{"id":"6F1C2A4E-9B3D-4E27-8C15-2D7A0B9E4F31","name":"GitHub","kind":"login"},"fields":[]}}})";
const char* const statusAnswer = R"({"status":{"_0":{"account":"ada"}}})";
const char* const credentialAnswer = R"({"credential":{"username":"ada","password":"pw"}})";
const char* const doneAnswer = R"({"done":{}})";

// Every row and answer gets a fresh agent, which answers the named request with the chosen text,
// for example "list=reply:{"done":{}}"; the command must then fail with status 1, nothing on
// stdout and only the invalidResponse line on stderr.
TEST(AnswerKind, AnUnexpectedAnswerIsInvalidResponseWithNothingPrinted) {
    struct Row {
        Strings args;
        std::string requestCase;
        std::vector<const char*> answers;
    } rows[] = {
        {{"read", "morvessa://GitHub/password"}, "read", {itemsAnswer, itemAnswer, statusAnswer, credentialAnswer, doneAnswer}},
        {{"get", "password", "GitHub"}, "read", {itemsAnswer, doneAnswer}},
        {{"list"}, "list", {valueAnswer, itemAnswer, statusAnswer, credentialAnswer, doneAnswer}},
        {{"list", "--json"}, "list", {valueAnswer, itemAnswer}},
        {{"item", "GitHub"}, "item", {valueAnswer, itemsAnswer, statusAnswer, credentialAnswer, doneAnswer}},
        {{"item", "GitHub", "--json"}, "item", {itemsAnswer}},
        {{"status"}, "status", {valueAnswer, itemsAnswer, itemAnswer, credentialAnswer, doneAnswer}},
    };
    for (const Row& row : rows) {
        for (const char* answer : row.answers) {
            // One fresh agent per answer, so an earlier misbehaviour never carries over to the
            // next run.
            e2e::AgentFixture agent({.misbehaviours = {row.requestCase + "=reply:" + answer}});
            // The outcome must not depend on whether stdout is a terminal.
            for (bool terminal : {false, true}) {
                auto r = e2e::runTool(agent, row.args, {.stdoutTerminal = terminal});
                SCOPED_TRACE(row.args[0] + " " + row.args.back() + " <- " + answer);
                EXPECT_EQ(r.status, 1);
                EXPECT_EQ(r.out, "");
                EXPECT_EQ(r.err, "Error: invalidResponse\n");
            }
        }
    }
}

}  // namespace
