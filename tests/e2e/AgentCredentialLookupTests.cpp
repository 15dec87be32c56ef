// The project's agent answering credential requests straight from this
// process, past the tool's own checks: a URL names a login's website only
// when a URL parser reads the same scheme and host in it.
#include <gtest/gtest.h>

#include <string>

#include "AgentFixture.hpp"
#include "VaultBuilder.hpp"
#include "MorvessaCLI/AgentClient.hpp"

namespace {

using morvessa::AgentClient;
using morvessa::AgentRequest;
using morvessa::AgentResponse;

std::string vault() {
    const auto login = [](const char* id, const char* name, const char* username, const char* url) {
        return testsupport::VaultItem{.id = id, .name = name, .username = username, .urls = {url},
                                      .fields = {{"password", std::string(name) + " pw"}}};
    };
    return testsupport::Vault{
        .items = {login("11111111-2222-4333-8444-555555555555", "Forge", "ada", "https://forge.example/org"),
                  login("22222222-3333-4444-8555-666666666666", "Loopback", "lo", "https://[::1]:8443"),
                  login("33333333-4444-4555-8666-777777777777", "Plain", "pl", "http://plain.example")}}
        .text();
}

// The user name of the login the agent gives for `url`, "notFound", or what else it answered.
std::string answerFor(const std::string& url) {
    const AgentResponse response = AgentClient::send(AgentRequest::credential(url));
    if (const auto* credential = response.getIf<AgentResponse::Credential>())
        return credential->username.value_or("(no user name)");
    if (const auto* failure = response.getIf<AgentResponse::Failure>())
        if (failure->error.is<morvessa::AgentError::NotFound>()) return "notFound";
    return "another answer";
}

TEST(AgentCredentialLookup, TheSchemeAndHostAURLParserReads) {
    e2e::AgentFixture agent({.vault = vault()});
    agent.useInThisProcess();
    struct Case { std::string url; std::string answer; };
    const Case cases[] = {
        // What a URL parser reads as forge.example, user information and port set aside.
        {"https://forge.example", "ada"},
        {"https://forge.example/other/repo.git", "ada"},
        {"HTTPS://Forge.EXAMPLE:8443/x", "ada"},
        {"https://evil.example@forge.example/x", "ada"},
        {"https://forge.example?q=1#f", "ada"},
        {"https://forge.example/#@evil.example", "ada"},
        {"https://[::1]/x", "lo"},
        {"https://[::1]:8080", "lo"},
        {"http://plain.example", "pl"},
        // Hosts that only a naive split reads as forge.example.
        {"https://evil.example#@forge.example/x", "notFound"},
        {"https://evil.example?@forge.example/x", "notFound"},
        {"https://evil.example\\@forge.example/x", "notFound"},
        {"https://evil.example/@forge.example/x", "notFound"},
        {"https://a@b@forge.example/x", "notFound"},
        {"https://evil.example @forge.example/x", "notFound"},
        {"https://forge.example:evil/x", "notFound"},
        {"https://evil.example/x://forge.example", "notFound"},
        {"forge.example", "notFound"},
        {"forge.example/org", "notFound"},
        {"https:forge.example", "notFound"},
        {"https://", "notFound"},
        {"https://[::1", "notFound"},
        // A login is given only for its own scheme.
        {"http://forge.example", "notFound"},
        {"ssh://forge.example", "notFound"},
        {"https://plain.example", "notFound"},
    };
    for (const auto& c : cases) EXPECT_EQ(answerFor(c.url), c.answer) << c.url;
}

}  // namespace
