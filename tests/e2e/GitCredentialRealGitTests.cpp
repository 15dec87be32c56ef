// Real git with morvessa as its credential helper, against the project's agent.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "AgentFixture.hpp"
#include "RealGit.hpp"
#include "Subprocess.hpp"

namespace {

using nlohmann::json;

std::string vault() {
    return json{{"account", "ada@example.com"},
                {"items",
                 {{{"id", "11111111-2222-4333-8444-555555555555"},
                   {"name", "Forge"},
                   {"kind", "login"},
                   {"username", "ada"},
                   {"urls", {"https://forge.example"}},
                   {"fields", {{{"name", "password"}, {"value", "forge pw=1"}, {"secret", true}}}}}}}}
        .dump();
}

// git with morvessa (found through the test's agent) as its helper.
class RealGit : public testing::Test {
protected:
    e2e::AgentFixture agent{{.vault = vault()}};
    std::string home = agent.runtimeDir() + "/home";

    void SetUp() override { std::filesystem::create_directories(home); }

    testsupport::ProcessResult git(std::vector<std::string> arguments, const std::string& input) {
        testsupport::ProcessOptions options;
        options.input = input;
        return e2e::runGit(agent, home, arguments, options);
    }

    std::vector<json> credentialRequests() const {
        std::vector<json> bodies;
        for (const json& event : agent.events("request"))
            if (event["request"] == "credential") bodies.push_back(event["body"]["credential"]);
        return bodies;
    }
};

TEST_F(RealGit, FillPrintsTheLoginTheAgentGave) {
    const auto result = git({"credential", "fill"}, "url=https://forge.example/org/repo.git\n\n");
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, "protocol=https\nhost=forge.example\nusername=ada\npassword=forge pw=1\n");
    // Without useHttpPath git leaves the path out of what it describes.
    EXPECT_EQ(credentialRequests(), (std::vector<json>{{{"url", "https://forge.example"}}}));
}

TEST_F(RealGit, FillWithTheHttpPathAndAUserName) {
    const auto result = git({"-c", "credential.useHttpPath=true", "credential", "fill"},
                            "url=https://ada@forge.example:8443/org/repo.git\n\n");
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out,
              "protocol=https\nhost=forge.example:8443\npath=org/repo.git\nusername=ada\npassword=forge pw=1\n");
    EXPECT_EQ(credentialRequests(),
              (std::vector<json>{{{"url", "https://forge.example:8443/org/repo.git"}, {"username", "ada"}}}));
}

TEST_F(RealGit, FillFailsQuietlyWhenTheVaultHasNoLogin) {
    const auto result = git({"credential", "fill"}, "url=https://elsewhere.example\n\n");
    EXPECT_NE(result.status, 0);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err.find("morvessa:"), std::string::npos) << result.err;
    EXPECT_EQ(credentialRequests(), (std::vector<json>{{{"url", "https://elsewhere.example"}}}));
}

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
