/*
 * Tests how gitCredentialReply turns each agent response into the text sent to git (output) and a
 * message for the user (warning). It takes the parsed request and its URL as well. The table
 * expects credential answers to become output lines. notFound gives nothing at all. Other failures
 * give their own warning. Any other response gives one shared message. Each case runs under both
 * control-character modes.
 */
#include <gtest/gtest.h>

#include "MorvessaCLI/GitCredentialReply.hpp"

namespace {

using morvessa::AgentError;
using morvessa::AgentResponse;
using morvessa::GitCredentialReply;
using morvessa::ItemKind;
using morvessa::ItemSummary;

// The optional from fromString is dereferenced unchecked, so each text passed in must parse.
morvessa::UUID uuid(std::string_view text) { return *morvessa::UUID::fromString(text); }

TEST(GitCredentialReply, EachAnswerAndRefusal) {
    const morvessa::GitCredentialInput::Description description = {
        {"protocol", "proto"}, {"host", "server:8443"}, {"path", "org/repo.git"}, {"username", "jo"}};
    // Warnings quote this full URL, path included. The advice below names only protocol and host.
    const std::string url = "proto://server:8443/org/repo.git";
    // Shared by loggedOut, fieldNotFound, failed and every response that isn't a credential or
    // failure.
    const std::string couldnt = "Morvessa couldn't answer git.";
    // These three summaries cover a username that is present, absent and empty. The ambiguous list
    // renders them as "(jo)", "(no username)" and "()".
    const ItemSummary work(uuid("6F0A1C4E-2B7D-4E58-9A31-0C5D8E7F1A2B"), "Work", ItemKind::login, "jo");
    const ItemSummary home(uuid("0B1C2D3E-4F50-4617-8829-3A4B5C6D7E8F"), "Home", ItemKind::login);
    const ItemSummary blank(uuid("11111111-2222-4333-8444-555555555555"), "Blank", ItemKind::login, "");
    // The advice begins with ". " so that it follows the last listed name. When the list is empty
    // it directly follows ": ".
    const std::string advice =
        ". Tell git which username to use, e.g. git config --global credential.proto://server:8443.username <name>.";

    // A reply of {} (the notFound case) means both output and warning are empty.
    struct Case { const char* name; AgentResponse response; GitCredentialReply reply; };
    const Case cases[] = {
        {"both values", AgentResponse::credential("jo", "pw"), {"username=jo\npassword=pw\n", std::nullopt}},
        {"user name only", AgentResponse::credential("jo", std::nullopt), {"username=jo\n", std::nullopt}},
        {"neither value", AgentResponse::credential(std::nullopt, std::nullopt),
         {std::nullopt, "The login for " + url + " can't be passed to git."}},
        {"password with a line feed", AgentResponse::credential("jo", "a\nb"),
         {std::nullopt, "The login for " + url + " can't be passed to git."}},
        {"notFound is silent", AgentResponse::failure(AgentError::notFound("x")), {}},
        {"ambiguous", AgentResponse::failure(AgentError::ambiguous({work, home, blank})),
         {std::nullopt, "Several logins match " + url + ": Work (jo), Home (no username), Blank ()" + advice}},
        {"ambiguous without items", AgentResponse::failure(AgentError::ambiguous({})),
         {std::nullopt, "Several logins match " + url + ": " + advice}},
        {"protectedItem", AgentResponse::failure(AgentError::protectedItem("Bank \"A\"")),
         {std::nullopt, "\"Bank \"A\"\" asks for the master password, so Morvessa doesn't give it to git."}},
        {"passwordHidden", AgentResponse::failure(AgentError::passwordHidden("Corp")),
         {std::nullopt, "Your organization hides the password of \"Corp\", so Morvessa doesn't give it to git."}},
        {"biometricUnlockOff", AgentResponse::failure(AgentError::biometricUnlockOff()),
         {std::nullopt, "Turn on Unlock with Touch ID in Morvessa's settings to use the command line."}},
        {"cancelled", AgentResponse::failure(AgentError::cancelled()), {std::nullopt, "Touch ID was cancelled."}},
        {"loggedOut", AgentResponse::failure(AgentError::loggedOut()), {std::nullopt, couldnt}},
        {"fieldNotFound", AgentResponse::failure(AgentError::fieldNotFound("f", {"a"})), {std::nullopt, couldnt}},
        {"failed", AgentResponse::failure(AgentError::failed("disk on fire")), {std::nullopt, couldnt}},
        {"value", AgentResponse::value("v"), {std::nullopt, couldnt}},
        {"items", AgentResponse::items({work}), {std::nullopt, couldnt}},
        {"item", AgentResponse::item(morvessa::ItemDetail(work, {})), {std::nullopt, couldnt}},
        {"status", AgentResponse::status(morvessa::AgentStatus()), {std::nullopt, couldnt}},
        {"done", AgentResponse::done(), {std::nullopt, couldnt}},
    };
    // Without control characters the replies are the same for a terminal.
    for (auto controls : {morvessa::ControlCharacters::raw, morvessa::ControlCharacters::visible})
        for (const auto& c : cases) {
            // The same expected reply is checked under raw and visible controls. Only the
            // protectedItem name holds marks that could be affected, and those are quotation
            // marks, not controls.
            const GitCredentialReply reply = morvessa::gitCredentialReply(c.response, description, url, controls);
            EXPECT_EQ(reply.output, c.reply.output) << c.name;
            EXPECT_EQ(reply.warning, c.reply.warning) << c.name;
        }
}

}  // namespace
