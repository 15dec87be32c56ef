// `morvessa git-credential` end to end: the real binary against the project's
// own agent, fed as git feeds it, with what the agent received read from its log.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "AgentFixture.hpp"
#include "Subprocess.hpp"
#include "VaultBuilder.hpp"

namespace {

using nlohmann::json;
using testsupport::ProcessOptions;
using testsupport::ProcessResult;

// The description git sends for a path-qualified repository. repositoryURL is what the helper
// should build from it: protocol, "://", host, "/", path.
const std::string description = "protocol=proto\nhost=server\npath=org/repo.git\n\n";
const std::string repositoryURL = "proto://server/org/repo.git";

// Two logins for "server" and one for "solo.example"; nobody logged in when `account` is false.
// The agent matches a website only for its own scheme.
std::string vault(bool account = true) {
    testsupport::Vault vault{
        .items = {{.id = "6F0A1C4E-2B7D-4E58-9A31-0C5D8E7F1A2B", .name = "Work", .username = "jo",
                   .urls = {"https://server", "proto://server"}, .fields = {{"password", "work-pw"}}},
                  {.id = "0B1C2D3E-4F50-4617-8829-3A4B5C6D7E8F", .name = "Home",
                   .urls = {"https://server", "proto://server"}, .fields = {{"password", "home-pw"}}},
                  {.id = "11111111-2222-4333-8444-555555555555", .name = "Solo", .username = "ada",
                   .urls = {"https://solo.example"}, .fields = {{"password", "solo pw = \xC3\xA9"}}}}};
    // Removing the account gives a vault with nobody logged in, which the agent answers in a way
    // the helper turns into the generic "couldn't answer" warning.
    if (!account) vault.account.reset();
    return vault.text();
}

// Runs `morvessa git-credential <operation>` with `input` on standard input, pointed at the
// fixture's agent through XDG_RUNTIME_DIR. The five-minute default only bounds a hung run; the
// large-input test passes 120 seconds.
ProcessResult helper(const e2e::AgentFixture& agent, const std::string& operation, const std::string& input,
                     std::chrono::milliseconds timeLimit = std::chrono::minutes(5)) {
    ProcessOptions options;
    options.environment["XDG_RUNTIME_DIR"] = agent.runtimeDir();
    options.input = input;
    options.timeLimit = timeLimit;
    return testsupport::runProcess(MORVESSA_BIN, {"git-credential", operation}, options);
}

// The bodies of the credential requests that reached the agent.
std::vector<json> credentialRequests(const e2e::AgentFixture& agent) {
    // Same filter as the agent log sees it: only credential requests, in order, and only their
    // "credential" body.
    std::vector<json> bodies;
    for (const json& event : agent.events("request"))
        if (event["request"] == "credential") bodies.push_back(event["body"]["credential"]);
    return bodies;
}

TEST(GitCredential, AnswersWithTheLoginAndSendsTheURLAndUserName) {
    struct Case { const char* name; std::string input; std::string out; json sent; };
    const Case cases[] = {
        {"user name chosen by git", "protocol=proto\nhost=server\npath=org/repo.git\nusername=jo\n\n",
         "username=jo\npassword=work-pw\n", {{"url", repositoryURL}, {"username", "jo"}}},
        {"one login for the host, no final empty line", "protocol=https\nhost=solo.example",
         "username=ada\npassword=solo pw = \xC3\xA9\n", {{"url", "https://solo.example"}}},
        {"a port stays in the host, absolute path", "host=solo.example:8443\nprotocol=https\npath=/a b\n\n",
         "username=ada\npassword=solo pw = \xC3\xA9\n", {{"url", "https://solo.example:8443/a b"}}},
        {"empty user name is sent as such", "protocol=proto\nhost=solo.example\nusername=\n\n", "",
         {{"url", "proto://solo.example"}, {"username", ""}}},
        {"input that is not UTF-8 is repaired", "protocol=https\nhost=solo.example\npath=caf\xE9\n\n",
         "username=ada\npassword=solo pw = \xC3\xA9\n", {{"url", "https://solo.example/caf\xEF\xBF\xBD"}}},
    };
    for (const auto& c : cases) {
        e2e::AgentFixture agent({.vault = vault()});
        const ProcessResult result = helper(agent, "get", c.input);
        EXPECT_EQ(result.status, 0) << c.name;
        EXPECT_EQ(result.out, c.out) << c.name;
        EXPECT_EQ(result.err, "") << c.name;
        // One status probe, then one credential request: the helper makes no retry and asks no
        // second question.
        EXPECT_EQ(agent.requests(), (std::vector<std::string>{"status", "credential"})) << c.name;
        EXPECT_EQ(credentialRequests(agent), std::vector<json>{c.sent}) << c.name;
    }
}

TEST(GitCredential, EachRefusalAndOddAnswerBecomesOneWarningOrSilence) {
    const std::string couldnt = "morvessa: Morvessa couldn't answer git.\n";
    const std::string cantPass = "morvessa: The login for " + repositoryURL + " can't be passed to git.\n";
    struct Case { const char* name; std::string reply; std::string err; };
    // Each reply replaces the agent's answer word for word. Exit status stays 0 and stdout stays
    // empty whatever comes back. notFound is the one silent refusal. Answers meant for other
    // requests fall to the generic warning. A credential with no values, or with a line feed or
    // NUL, can't be written as key=value lines. The "failed" detail text never appears in the
    // warning.
    const Case cases[] = {
        {"credential without values", R"({"credential":{}})", cantPass},
        {"password with a line feed", R"({"credential":{"username":"jo","password":"a\nb"}})", cantPass},
        {"user name with a NUL", R"({"credential":{"username":"j\u0000o","password":"pw"}})", cantPass},
        {"notFound", R"({"failure":{"_0":{"notFound":{"_0":"server"}}}})", ""},
        {"protectedItem", R"({"failure":{"_0":{"protectedItem":{"_0":"Bank"}}}})",
         "morvessa: \"Bank\" asks for the master password, so Morvessa doesn't give it to git.\n"},
        {"passwordHidden", R"({"failure":{"_0":{"passwordHidden":{"_0":"Corp"}}}})",
         "morvessa: Your organization hides the password of \"Corp\", so Morvessa doesn't give it to git.\n"},
        {"biometricUnlockOff", R"({"failure":{"_0":{"biometricUnlockOff":{}}}})",
         "morvessa: Turn on Unlock with Touch ID in Morvessa's settings to use the command line.\n"},
        {"cancelled", R"({"failure":{"_0":{"cancelled":{}}}})", "morvessa: Touch ID was cancelled.\n"},
        {"fieldNotFound", R"({"failure":{"_0":{"fieldNotFound":{"_0":"password","available":[]}}}})", couldnt},
        {"failed", R"({"failure":{"_0":{"failed":{"_0":"secret detail"}}}})", couldnt},
        {"value", R"({"value":{"_0":"v"}})", couldnt},
        {"items", R"({"items":{"_0":[]}})", couldnt},
        {"status", R"({"status":{"_0":{}}})", couldnt},
        {"done", R"({"done":{}})", couldnt},
        {"reply that does not decode", "not json",
         "morvessa: Morvessa's command-line access is off or its agent doesn't answer.\n"},
    };
    for (const auto& c : cases) {
        e2e::AgentFixture agent({.vault = vault(), .misbehaviours = {"credential=reply:" + c.reply}});
        const ProcessResult result = helper(agent, "get", description);
        EXPECT_EQ(result.status, 0) << c.name;
        EXPECT_EQ(result.out, "") << c.name;
        EXPECT_EQ(result.err, c.err) << c.name;
        // The request itself is the same whatever the reply: just the URL, with no username key,
        // since the description has none.
        EXPECT_EQ(credentialRequests(agent), (std::vector<json>{{{"url", repositoryURL}}})) << c.name;
    }
}

TEST(GitCredential, RefusalsFromTheAgentsOwnVault) {
    {
        e2e::AgentFixture agent({.vault = vault()});
        const ProcessResult result = helper(agent, "get", description);
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err,
                  "morvessa: Several logins match proto://server/org/repo.git: Work (jo), Home (no username). "
                  "Tell git which username to use, e.g. git config --global credential.proto://server.username "
                  "<name>.\n");
    }
    {
        // nowhere.example matches no item: the agent is asked once and the helper prints nothing
        // at all.
        e2e::AgentFixture agent({.vault = vault()});
        const ProcessResult result = helper(agent, "get", "protocol=https\nhost=nowhere.example\n\n");
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.out + result.err, "");
        EXPECT_EQ(credentialRequests(agent).size(), 1u);
    }
    {
        // With nobody logged in, the request still goes out once, and the answer ends as the
        // generic warning.
        e2e::AgentFixture agent({.vault = vault(/*account=*/false)});
        const ProcessResult result = helper(agent, "get", description);
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err, "morvessa: Morvessa couldn't answer git.\n");
        EXPECT_EQ(credentialRequests(agent).size(), 1u);
    }
}

TEST(GitCredential, AnUnreachableAgentIsOneWarning) {
    const std::string warning = "morvessa: Morvessa's command-line access is off or its agent doesn't answer.\n";
    struct Case { const char* name; std::vector<std::string> misbehaviours; std::vector<std::string> requests; };
    const Case cases[] = {
        {"probe connection closed", {"status=close"}, {"status"}},
        {"request connection closed", {"credential=close"}, {"status", "credential"}},
        {"empty reply", {"credential=empty"}, {"status", "credential"}},
        {"probe never answered: given up after its time-out", {"status=never"}, {"status"}},
    };
    for (const auto& c : cases) {
        e2e::AgentFixture agent({.vault = vault(), .misbehaviours = c.misbehaviours});
        const ProcessResult result = helper(agent, "get", description);
        // timedOut false shows that the helper gives up on a probe that is never answered by its
        // own time-out, well inside helper()'s five-minute limit.
        EXPECT_FALSE(result.timedOut) << c.name;
        EXPECT_EQ(result.status, 0) << c.name;
        EXPECT_EQ(result.out, "") << c.name;
        EXPECT_EQ(result.err, warning) << c.name;
        // requests shows how far each run got: a failed probe stops the helper before the
        // credential request is sent.
        EXPECT_EQ(agent.requests(), c.requests) << c.name;
    }
    // A stopped agent gives the same single warning as one that misbehaves.
    e2e::AgentFixture agent({.vault = vault()});
    agent.stop();
    const ProcessResult result = helper(agent, "get", description);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, warning);
}

TEST(GitCredential, NothingIsAskedWithoutAProtocolAndHost) {
    // Each input lacks a usable protocol or host. In the fourth, the blank line ends the
    // description before host. In " protocol = proto", the key with blanks is not "protocol". The
    // last is a path of 17 << 20 = 17,825,792 bytes with no host.
    const std::string inputs[] = {
        "",
        "\n",
        "host=server\n\n",
        "protocol=proto\n\nhost=server\n",
        "protocol=\nhost=server\n\n",
        "protocol=proto\nhost=\n\n",
        "protocol=proto\r\nhost=server\r\n\r\n",
        " protocol = proto\nhost=server\n\n",
        // Without a host, however long the rest: no URL, so nothing to ask.
        "protocol=https\npath=" + std::string(17 << 20, 'p') + "\n\n",
    };
    for (const auto& input : inputs) {
        e2e::AgentFixture agent({.vault = vault()});
        const ProcessResult result = helper(agent, "get", input);
        EXPECT_EQ(result.status, 0) << input.substr(0, 40);
        EXPECT_EQ(result.out + result.err, "") << input.substr(0, 40);
        // A count of 0 means not even the status probe was sent: the helper decides before it
        // connects.
        EXPECT_EQ(agent.connectionCount(), 0u) << input.substr(0, 40);
    }
}

// A protocol or host that, put into a URL, would name another site: git
// percent-decodes the host of a remote URL ("evil.example%40server" reaches
// the helper as "evil.example@server", which a URL reads as "server").
TEST(GitCredential, AHostOrProtocolThatReadsAsAnotherSiteIsNotAskedAbout) {
    const std::string ending = ", so Morvessa gives git no login for it.\n";
    const std::string host = "morvessa: The repository's host holds ";
    const std::string protocol = "morvessa: The repository's protocol holds ";
    struct Case { std::string input; std::string err; };
    const Case cases[] = {
        {"protocol=https\nhost=evil.example@server\n\n", host + "\"@\", which no host name can hold" + ending},
        {"protocol=https\nhost=evil.example#@server\n\n", host + "\"#\", which no host name can hold" + ending},
        {"protocol=https\nhost=evil.com\\@server\npath=x\n\n",
         host + "\"\\\", which no host name can hold" + ending},
        {"protocol=https\nhost=evil.example/@server\n\n", host + "\"/\", which no host name can hold" + ending},
        {"protocol=https\nhost=evil.example?@server\n\n", host + "\"?\", which no host name can hold" + ending},
        {"protocol=https\nhost=evil.example @server\n\n", host + "a blank, which no host name can hold" + ending},
        {"protocol=https\nhost=ser\tver\n\n", host + "a control character, which no host name can hold" + ending},
        {"protocol=https\nhost=ser\x1b[2Jver\n\n",
         host + "a control character, which no host name can hold" + ending},
        {"protocol=https://server/\nhost=evil.example\n\n", protocol + "\":\", which no URL scheme can hold" + ending},
        {"protocol=ht tps\nhost=server\nusername=jo\n\n", protocol + "a blank, which no URL scheme can hold" + ending},
    };
    for (const auto& c : cases) {
        e2e::AgentFixture agent({.vault = vault()});
        const ProcessResult result = helper(agent, "get", c.input);
        EXPECT_EQ(result.status, 0) << c.input;
        EXPECT_EQ(result.out, "") << c.input;
        EXPECT_EQ(result.err, c.err) << c.input;
        EXPECT_EQ(agent.connectionCount(), 0u) << c.input;
    }
}

// A request longer than one frame can't reach the agent: what counts is its
// length as sent, where each control character is written as six bytes.
TEST(GitCredential, ADescriptionTooLongForOneFrameAsSentIsNotAskedAbout) {
    const std::string warning = "morvessa: The repository's description is too long to ask Morvessa about.\n";
    struct Case { const char* name; std::string input; };
    // Worked sizes: the first path is 17,825,792 bytes. The control-character cases are 3 << 20 =
    // 3,145,728 bytes raw, but at six bytes each once escaped they send 18,874,368 bytes, more
    // than the first path.
    const Case cases[] = {
        {"a path longer than a frame", "protocol=https\nhost=server\npath=" + std::string(17 << 20, 'p') + "\n\n"},
        {"a path of control characters, a frame once escaped",
         "protocol=https\nhost=server\npath=" + std::string(3 << 20, '\x01') + "\n\n"},
        {"a user name of control characters",
         "protocol=https\nhost=server\nusername=" + std::string(3 << 20, '\x1f') + "\n\n"},
    };
    for (const auto& c : cases) {
        e2e::AgentFixture agent({.vault = vault()});
        // These runs read megabytes, so they get a 120-second limit instead of the default.
        const ProcessResult result = helper(agent, "get", c.input, std::chrono::seconds(120));
        EXPECT_EQ(result.status, 0) << c.name;
        EXPECT_EQ(result.out, "") << c.name;
        EXPECT_EQ(result.err, warning) << c.name;
        EXPECT_EQ(agent.connectionCount(), 0u) << c.name;
    }
}

TEST(GitCredential, PortsIPv6LiteralsAndOtherHostsAreAskedAbout) {
    struct Case { std::string input; std::string url; };
    // The URL is built without normalizing. The IPv6 zone keeps its %25, the path's blank and
    // "@#?" go in unescaped, and the non-ASCII host, the git+ssh scheme and upper case all pass
    // through.
    const Case cases[] = {
        {"protocol=https\nhost=[::1]:8080\n\n", "https://[::1]:8080"},
        {"protocol=https\nhost=[fe80::1%25eth0]\npath=a b/@#?\n\n", "https://[fe80::1%25eth0]/a b/@#?"},
        {"protocol=git+ssh\nhost=b\xC3\xBC" "cher.example:22\n\n", "git+ssh://b\xC3\xBC" "cher.example:22"},
        {"protocol=HTTPS\nhost=Solo.Example\n\n", "HTTPS://Solo.Example"},
    };
    for (const auto& c : cases) {
        e2e::AgentFixture agent({.vault = vault()});
        const ProcessResult result = helper(agent, "get", c.input);
        EXPECT_EQ(result.status, 0) << c.input;
        EXPECT_EQ(result.err, "") << c.input;
        EXPECT_EQ(credentialRequests(agent), (std::vector<json>{{{"url", c.url}}})) << c.input;
    }
}

// The helper and a `cat` after it share one standard input: what the helper
// leaves unread, cat prints.
ProcessResult helperThenCat(const e2e::AgentFixture& agent, const std::string& operation, const std::string& input) {
    ProcessOptions options;
    options.environment["XDG_RUNTIME_DIR"] = agent.runtimeDir();
    options.input = input;
    // sh gets the binary as $0 and the operation as $1. It runs the helper, echoes its exit
    // status, then lets cat print whatever the helper left unread on the shared standard input.
    return testsupport::runProcess("/bin/sh", {"-c", "\"$0\" git-credential \"$1\"; echo \"status $?\"; cat",
                                               MORVESSA_BIN, operation},
                                   options);
}

TEST(GitCredential, StoreAndEraseReadEverythingAndAskNothing) {
    std::string megabyte;
    while (megabyte.size() < (1u << 20)) megabyte += "protocol=https\nhost=server\nusername=jo\npassword=pw\n";
    for (const std::string operation : {"store", "erase"}) {
        for (const std::string& input : {description, megabyte + "\n", megabyte, std::string()}) {
            e2e::AgentFixture agent({.vault = vault()});
            const ProcessResult result = helperThenCat(agent, operation, input);
            // Only the status line appears: cat found nothing left, so store and erase consume all
            // their input and exit 0.
            EXPECT_EQ(result.out, "status 0\n") << operation << " " << input.size();
            EXPECT_EQ(result.err, "") << operation;
            EXPECT_EQ(agent.connectionCount(), 0u) << operation;
        }
    }
}

TEST(GitCredential, GetReadsItsWholeInputEvenPastTheEmptyLine) {
    e2e::AgentFixture agent({.vault = vault()});
    const ProcessResult result =
        helperThenCat(agent, "get", "protocol=https\nhost=solo.example\n\nafter=the empty line\n");
    // cat prints nothing after the status, so get also consumed the line after the blank one.
    EXPECT_EQ(result.out, "username=ada\npassword=solo pw = \xC3\xA9\nstatus 0\n");
    EXPECT_EQ(result.err, "");
}

TEST(GitCredential, AnOperationWordOfAnotherCaseIsRefusedBeforeInputIsRead) {
    for (const std::string word : {"Get", "GET", "fill"}) {
        e2e::AgentFixture agent({.vault = vault()});
        const ProcessResult result = helperThenCat(agent, word, description);
        // The refusal exits 64 with an "Error: " message. cat then prints the whole description
        // back, proving none of it was read, and no connection was made.
        EXPECT_EQ(result.out, "status 64\n" + description) << word;
        EXPECT_THAT(result.err, testing::StartsWith("Error: ")) << word;
        EXPECT_EQ(agent.connectionCount(), 0u) << word;
    }
}

TEST(GitCredential, AMegabyteOfLinesBeforeTheURL) {
    std::string input;
    while (input.size() < (1u << 20)) input += "wwwauth[]=Basic realm=\"x\"\r\n";
    input += "\nprotocol=https\nhost=solo.example\npath=repo\n\n";
    // CR LF does not end a line: all of that is one value, and the keys after it count.
    e2e::AgentFixture agent({.vault = vault()});
    const ProcessResult result = helper(agent, "get", input);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, "username=ada\npassword=solo pw = \xC3\xA9\n");
    // The request holds only the URL built from the keys after the megabyte.
    EXPECT_EQ(credentialRequests(agent), (std::vector<json>{{{"url", "https://solo.example/repo"}}}));
}

TEST(GitCredential, StandardInputClosedAtOnce) {
    e2e::AgentFixture agent({.vault = vault()});
    ProcessOptions options;
    options.environment["XDG_RUNTIME_DIR"] = agent.runtimeDir();
    for (const std::string operation : {"get", "store"}) {
        // sh closes descriptor 0 before exec, so the helper starts with no standard input at all.
        // Both get and store treat that like empty input: exit 0, no output, no connection.
        const ProcessResult result = testsupport::runProcess(
            "/bin/sh", {"-c", "exec 0<&-; \"$0\" git-credential \"$1\"", MORVESSA_BIN, operation}, options);
        EXPECT_EQ(result.status, 0) << operation;
        EXPECT_EQ(result.out + result.err, "") << operation;
    }
    EXPECT_EQ(agent.connectionCount(), 0u);
}

}  // namespace
