// The request step: every refusal and every unreachable agent becomes one
// "morvessa: " line on standard error and an exit status; every other answer
// goes back to the command.
#include <gtest/gtest.h>

#include "AgentFixture.hpp"
#include "ArgumentParser/ExitCode.hpp"
#include "CapturedStandardError.hpp"
#include "MorvessaCLI/AgentClient.hpp"
#include "MorvessaCLI/RequestStep.hpp"

namespace {

using morvessa::AgentRequest;
using morvessa::AgentResponse;

// What the request step wrote to standard error, and the status of the ExitCode it threw.
struct Ending {
    std::string standardError;
    int status;
};

// Runs the request step for `read` against an agent set up by `rules`, and
// returns what it wrote and the status it ended with.
Ending endingOf(std::vector<std::string> rules) {
    e2e::AgentFixture agent({.misbehaviours = std::move(rules)});
    agent.useInThisProcess();
    e2e::CapturedStandardError captured;
    // The step is expected to end by throwing argparse::ExitCode. Any other exception leaves this
    // function and the test.
    try {
        morvessa::request(AgentRequest::read("GitHub", "password"));
    } catch (const argparse::ExitCode& exit) {
        return {captured.text(), exit.status};
    }
    // Returning counts as a failure; status 0 is only a placeholder so the caller still gets a
    // value.
    ADD_FAILURE() << "the request step returned";
    return {captured.text(), 0};
}

std::string refusal(const std::string& json) { return R"(read=reply:{"failure":{"_0":)" + json + "}}"; }

TEST(RequestStep, EachRefusalAndUnreachableAgentHasItsMessageAndStatus) {
    struct Row {
        std::string rule;
        std::string standardError;
        int status;
    };
    // Statuses: refusals about access or cancelling give 5, a missing item or field 3, ambiguity
    // 4, a protected item 7, a hidden password 8, a plain failure 1, and a closed or silent agent
    // 6. IDs are printed in upper case whatever case they arrive in. An empty list still prints
    // its heading, a "failed" text is printed verbatim, and closing at the status probe or at the
    // read gives the same message.
    const Row rows[] = {
        {refusal(R"({"loggedOut":{}})"), "morvessa: No one is logged in to Morvessa.\n", 5},
        {refusal(R"({"biometricUnlockOff":{}})"),
         "morvessa: Turn on Unlock with Touch ID in Morvessa's settings to use the command line.\n", 5},
        {refusal(R"({"cancelled":{}})"), "morvessa: Cancelled.\n", 5},
        {refusal(R"({"notFound":{"_0":"GitHub"}})"), "morvessa: No item named \"GitHub\".\n", 3},
        {refusal(R"({"ambiguous":{"_0":[)"
                 R"({"id":"c4e81f36-7a2b-4d95-b0e3-9a6d5c1f8b27","name":"Mail","kind":"login","username":"w"},)"
                 R"({"id":"B2A7C9D4-1E6F-4A83-9D5C-3F8E2B7A6C14","name":"Mail \"2\"","kind":"note"}]}})"),
         "morvessa: Several items have this name; use one's ID:\n"
         "  C4E81F36-7A2B-4D95-B0E3-9A6D5C1F8B27  Mail\n"
         "  B2A7C9D4-1E6F-4A83-9D5C-3F8E2B7A6C14  Mail \"2\"\n",
         4},
        {refusal(R"({"ambiguous":{"_0":[]}})"), "morvessa: Several items have this name; use one's ID:\n\n", 4},
        {refusal(R"({"fieldNotFound":{"_0":"pin","available":["username","password"]}})"),
         "morvessa: The item has no \"pin\". It has: username, password.\n", 3},
        {refusal(R"({"fieldNotFound":{"_0":"pin","available":[]}})"),
         "morvessa: The item has no \"pin\". It has: .\n", 3},
        {refusal(R"({"protectedItem":{"_0":"Bank"}})"),
         "morvessa: \"Bank\" asks for the master password, so only the Morvessa app shows it.\n", 7},
        {refusal(R"({"passwordHidden":{"_0":"Bank"}})"),
         "morvessa: Your organization hides the password of \"Bank\", so the command line doesn't show it.\n", 8},
        {refusal(R"({"failed":{"_0":"Vault busy.\nTry \"later\"."}})"), "morvessa: Vault busy.\nTry \"later\".\n", 1},
        {refusal(R"({"failed":{"_0":""}})"), "morvessa: \n", 1},
        {"status=close",
         "morvessa: Morvessa's command-line access is off. Turn on Settings > Developer > Allow command-line "
         "access in Morvessa.\n",
         6},
        {"read=close",
         "morvessa: Morvessa's command-line access is off. Turn on Settings > Developer > Allow command-line "
         "access in Morvessa.\n",
         6},
        {"status=never",
         "morvessa: Morvessa's agent doesn't answer. Check that Morvessa is allowed in System Settings > General "
         "> Login Items, or turn command-line access off and on again.\n",
         6},
    };
    // Each row gets a fresh agent through endingOf, so no rule carries over from one row to the
    // next.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.rule);
        Ending ending = endingOf({row.rule});
        EXPECT_EQ(ending.standardError, row.standardError);
        EXPECT_EQ(ending.status, row.status);
    }
}

// A reply that does not decode (here one carrying a secret next to a second
// case) reaches the parser's report as "invalidResponse" alone: nothing of the
// reply is written anywhere.
TEST(RequestStep, InvalidResponseIsPassedOnWithItsNameAlone) {
    // This reply names two cases at once, a value and done.
    e2e::AgentFixture agent({.misbehaviours = {R"(read=reply:{"value":{"_0":"hunter2"},"done":{}})"}});
    agent.useInThisProcess();
    e2e::CapturedStandardError captured;
    try {
        morvessa::request(AgentRequest::read("GitHub", "password"));
        ADD_FAILURE() << "the request step returned";
    } catch (const morvessa::AgentClientError& error) {
        EXPECT_STREQ(error.what(), "invalidResponse");
    }
    EXPECT_EQ(captured.text(), "");
}

TEST(RequestStep, AProbeRefusalIsNeverWorded) {
    // Replacing the first four characters ("read") with "status" hands the cancelled refusal to
    // the status probe instead of the read. The request still returns the read's value "ada-l" and
    // writes nothing.
    e2e::AgentFixture agent({.misbehaviours = {refusal(R"({"cancelled":{}})").replace(0, 4, "status")}});
    agent.useInThisProcess();
    e2e::CapturedStandardError captured;
    EXPECT_EQ(morvessa::request(AgentRequest::read("GitHub", "username")), AgentResponse::value("ada-l"));
    EXPECT_EQ(captured.text(), "");
}

TEST(RequestStep, EveryOtherAnswerGoesBackToTheCommand) {
    // Answers of a kind the request does not expect are the command's business.
    e2e::AgentFixture agent({.misbehaviours = {R"(read=reply:{"done":{}})"}});
    agent.useInThisProcess();
    EXPECT_EQ(morvessa::request(AgentRequest::read("GitHub", "password")), AgentResponse::done());
}

}  // namespace
