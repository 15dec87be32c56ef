// Real git with morvessa as its credential helper, against the project's agent.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "AgentFixture.hpp"
#include "RealGit.hpp"
#include "Subprocess.hpp"
#include "VaultBuilder.hpp"

namespace {

using nlohmann::json;

std::string vault() {
    return testsupport::Vault{
        .items = {{.id = "11111111-2222-4333-8444-555555555555", .name = "Forge", .username = "ada",
                   .urls = {"https://forge.example"}, .fields = {{"password", "forge pw=1"}}},
                  {.id = "22222222-3333-4444-8555-666666666666", .name = "Loopback", .username = "lo",
                   .urls = {"https://[::1]"}, .fields = {{"password", "lo pw"}}}}}
        .text();
}

// git with morvessa (found through the test's agent) as its helper.
class RealGit : public testing::Test {
protected:
    // The agent is a member initializer, so each test gets a fresh agent and an empty log. home is
    // declared after it because its initializer reads agent.runtimeDir(), and members are
    // initialized in declaration order.
    e2e::AgentFixture agent{{.vault = vault()}};
    std::string home = agent.runtimeDir() + "/home";

    // The directory sits under the agent's runtime directory and is created before any git run; it
    // is handed to e2e::runGit on every call.
    void SetUp() override { std::filesystem::create_directories(home); }

    // Runs git with `arguments` and feeds `input` on standard input; everything else about the run
    // is left to e2e::runGit.
    testsupport::ProcessResult git(std::vector<std::string> arguments, const std::string& input) {
        testsupport::ProcessOptions options;
        options.input = input;
        return e2e::runGit(agent, home, arguments, options);
    }

    // Collects, in log order, the credential body of each logged "credential" request, skipping
    // other requests such as the status probe, so tests compare exactly what the helper sent.
    std::vector<json> credentialRequests() const {
        std::vector<json> bodies;
        for (const json& event : agent.events("request"))
            if (event["request"] == "credential") bodies.push_back(event["body"]["credential"]);
        return bodies;
    }
};

// The output repeats git's own protocol and host, then what the agent answered. The password keeps
// its space and its "=" because only the first "=" of a line splits key from value.
TEST_F(RealGit, FillPrintsTheLoginTheAgentGave) {
    const auto result = git({"credential", "fill"}, "url=https://forge.example/org/repo.git\n\n");
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, "protocol=https\nhost=forge.example\nusername=ada\npassword=forge pw=1\n");
    // Without useHttpPath git leaves the path out of what it describes.
    EXPECT_EQ(credentialRequests(), (std::vector<json>{{{"url", "https://forge.example"}}}));
}

// With useHttpPath, git keeps the path, and the user name in the URL becomes a username line. The
// request carries the URL with port and path, and the user name goes in its own key, not in the
// URL.
TEST_F(RealGit, FillWithTheHttpPathAndAUserName) {
    const auto result = git({"-c", "credential.useHttpPath=true", "credential", "fill"},
                            "url=https://ada@forge.example:8443/org/repo.git\n\n");
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out,
              "protocol=https\nhost=forge.example:8443\npath=org/repo.git\nusername=ada\npassword=forge pw=1\n");
    EXPECT_EQ(credentialRequests(),
              (std::vector<json>{{{"url", "https://forge.example:8443/org/repo.git"}, {"username", "ada"}}}));
}

// No item matches elsewhere.example, so the helper prints nothing and no "morvessa:" warning. git
// fails on its own for lack of a login, yet the one request still reached the agent.
TEST_F(RealGit, FillFailsQuietlyWhenTheVaultHasNoLogin) {
    const auto result = git({"credential", "fill"}, "url=https://elsewhere.example\n\n");
    EXPECT_NE(result.status, 0);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err.find("morvessa:"), std::string::npos) << result.err;
    EXPECT_EQ(credentialRequests(), (std::vector<json>{{{"url", "https://elsewhere.example"}}}));
}

// Remote URLs whose host, as git hands it over percent-decoded, would name
// forge.example once put back into a URL; and a protocol line that would.
// The helper warns once and asks the agent nothing; git gets no login.
TEST_F(RealGit, FillGivesNoLoginForAHostThatReadsAsAnotherSite) {
    // Every host warning ends with this clause; the protocol case has its own ending about URL
    // schemes.
    const std::string cannotHold = ", which no host name can hold, so Morvessa gives git no login for it.\n";
    struct Case { std::string input; std::string warning; };
    const Case cases[] = {
        {"url=https://evil.example%40forge.example/x\n\n", "host holds \"@\"" + cannotHold},
        {"url=https://evil.example%23%40forge.example/x\n\n", "host holds \"#\"" + cannotHold},
        {"url=https://evil.com%5C%40forge.example/x\n\n", "host holds \"\\\"" + cannotHold},
        {"url=https://evil.example%2F%40forge.example/x\n\n", "host holds \"/\"" + cannotHold},
        {"url=https://evil.example%3F%40forge.example/x\n\n", "host holds \"?\"" + cannotHold},
        {"url=https://evil.example%20%40forge.example/x\n\n", "host holds a blank" + cannotHold},
        {"url=https://forge.example%09/x\n\n", "host holds a control character" + cannotHold},
        {"url=https://forge%C2%ADexample/x\n\n", "host holds a control character" + cannotHold},
        {"protocol=https://forge.example/\nhost=evil.example\n\n",
         "protocol holds \":\", which no URL scheme can hold, so Morvessa gives git no login for it.\n"},
    };
    // git percent-decodes the host before handing it over, so, for example, %40 reaches the helper
    // as "@".
    for (const auto& c : cases) {
        const auto result = git({"credential", "fill"}, c.input);
        EXPECT_NE(result.status, 0) << c.input;  // no login and no prompt: git gives up
        EXPECT_EQ(result.out, "") << c.input;
        EXPECT_TRUE(result.err.starts_with("morvessa: The repository's " + c.warning)) << c.input << result.err;
        // Searching from position 1 proves there is exactly one warning: the first starts at 0,
        // and any second "morvessa:" would be found later.
        EXPECT_EQ(result.err.find("morvessa:", 1), std::string::npos) << c.input << result.err;
    }
    // Checked once after all nine cases: none opened a connection, not even the status probe.
    EXPECT_EQ(agent.connectionCount(), 0u);
}

// The port stays in both the printed host and the URL sent, and an IPv6 literal keeps its
// brackets. Each case still matches the item whose URL has no port.
TEST_F(RealGit, FillWithPortsAndIPv6Literals) {
    struct Case { std::string url; std::string out; std::string sent; };
    const Case cases[] = {
        {"https://forge.example:8443/x", "protocol=https\nhost=forge.example:8443\nusername=ada\npassword=forge pw=1\n",
         "https://forge.example:8443"},
        {"https://[::1]:8080/x", "protocol=https\nhost=[::1]:8080\nusername=lo\npassword=lo pw\n",
         "https://[::1]:8080"},
        {"https://[::1]/x", "protocol=https\nhost=[::1]\nusername=lo\npassword=lo pw\n", "https://[::1]"},
    };
    // Expected bodies in case order, compared once at the end with the whole log of the one shared
    // agent.
    std::vector<json> sent;
    for (const auto& c : cases) {
        const auto result = git({"credential", "fill"}, "url=" + c.url + "\n\n");
        EXPECT_EQ(result.status, 0) << c.url << result.err;
        EXPECT_EQ(result.out, c.out) << c.url;
        EXPECT_EQ(result.err, "") << c.url;
        sent.push_back({{"url", c.sent}});
    }
    EXPECT_EQ(credentialRequests(), sent);
}

// git turns approve into the helper's store and reject into its erase; both must stay silent and
// never connect.
TEST_F(RealGit, ApproveAndRejectAskTheAgentNothing) {
    const std::string login = "protocol=https\nhost=forge.example\nusername=ada\npassword=new\n\n";
    for (const std::string verb : {"approve", "reject"}) {
        const auto result = git({"credential", verb}, login);
        EXPECT_EQ(result.status, 0) << verb;
        EXPECT_EQ(result.out + result.err, "") << verb;
    }
    EXPECT_EQ(agent.connectionCount(), 0u);
}

}  // namespace
