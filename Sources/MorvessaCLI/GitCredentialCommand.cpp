// The command `git-credential`: a git credential helper answering with
// logins from the vault.
#include <algorithm>
#include <array>
#include <cerrno>
#include <new>
#include <optional>
#include <string>
#include <string_view>

#include <poll.h>
#include <unistd.h>

#include "ArgumentParser/ParsedValues.hpp"
#include "ArgumentParser/StandardErrorLine.hpp"
#include "CLIProtocol/MessageCoding.hpp"
#include "MorvessaCLI/AgentClient.hpp"
#include "MorvessaCLI/CommandDeclarations.hpp"
#include "MorvessaCLI/Fail.hpp"
#include "MorvessaCLI/GitCredentialReply.hpp"
#include "MorvessaCLI/Parsing/GitCredentialInput.hpp"
#include "MorvessaCLI/Parsing/GitCredentialSite.hpp"
#include "MorvessaCLI/StandardOutput.hpp"
#include "MorvessaCLI/Undumpable.hpp"
#include "Unicode/Unicode.hpp"

namespace morvessa {
namespace {

struct GitCredential {
    // What git asks the helper for; read from one exact, case-sensitive word.
    enum class Operation { get, store, erase };
    static constexpr std::array<Operation, 3> allOperations = {Operation::get, Operation::store, Operation::erase};
    static std::string_view rawValue(Operation operation);
    static std::optional<Operation> operationNamed(std::string_view word);

    Operation operation;

    // Answers git. Never fails: every failure is one warning or silence.
    void run() const;

private:
    static void warn(std::string_view message) { writeMessage(message); }
};

void runGitCredential(const argparse::ParsedValues& values);

}  // namespace

argparse::CommandDeclaration gitCredentialCommand() {
    argparse::CommandDeclaration c;
    c.name = "git-credential";
    c.abstract = "A git credential helper that answers with logins from the vault.";
    c.discussion =
        "Set it up with:\n"
        "  git config --global credential.helper '!morvessa git-credential'\n"
        "A login is used when one of its websites matches the repository's URL, as AutoFill matches websites. "
        "Morvessa doesn't store or erase logins for git.";
    // The operation word is read exactly: "Get" or "GET" is refused by the parser.
    std::vector<std::string> operations;
    std::vector<argparse::AllowedValue> allowed;
    for (GitCredential::Operation operation : GitCredential::allOperations) {
        operations.emplace_back(GitCredential::rawValue(operation));
        allowed.push_back({operations.back(), ""});
    }
    c.arguments = {
        argparse::positional("operation", "What git asks for: get, store or erase.")
            .allowing(std::move(allowed))
            .completing(argparse::CompletionKind::words(operations)),
    };
    c.run = runGitCredential;
    return c;
}

// ---- The command's work --------------------------------------------------
namespace {

std::string_view GitCredential::rawValue(Operation operation) {
    switch (operation) {
        case Operation::get: return "get";
        case Operation::store: return "store";
        case Operation::erase: return "erase";
    }
    return {};
}

std::optional<GitCredential::Operation> GitCredential::operationNamed(std::string_view word) {
    for (Operation operation : allOperations)
        if (rawValue(operation) == word) return operation;
    return std::nullopt;
}

// All of standard input, up to its end. A closed or unreadable input ends
// the text where it fails.
std::string readStandardInput() {
    std::string bytes;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n > 0) {
            bytes.append(buffer, static_cast<size_t>(n));
        } else if (n == 0) {
            return bytes;
        } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
            // Inherited in non-blocking mode: wait for git to write more.
            pollfd pfd{STDIN_FILENO, POLLIN, 0};
            if (::poll(&pfd, 1, -1) < 0 && errno != EINTR) return bytes;
        } else if (errno != EINTR) {
            return bytes;
        }
    }
}

// The keys of git's description that the command reads. Only these are kept:
// a description of many lines then costs no more than its text.
constexpr std::array<std::string_view, 4> keysRead = {"protocol", "host", "path", "username"};

void GitCredential::run() const {
    // git's description holds the password when git stores or erases one.
    becomeUndumpable();
    // git waits for its helper to take the whole description, whatever the operation.
    std::string input = readStandardInput();
    if (operation != Operation::get) return;  // logins are not stored or erased from git
    if (!unicode::isValidUTF8(input)) input = unicode::repairedUTF8(input);

    GitCredentialInput::Description description;
    GitCredentialInput::forEachPair(input, [&](std::string_view key, std::string_view value) {
        if (std::find(keysRead.begin(), keysRead.end(), key) != keysRead.end())
            description.insert_or_assign(std::string(key), std::string(value));
    });
    std::string().swap(input);
    std::optional<std::string> url = GitCredentialInput::url(description);
    if (!url) return;
    // A host that would read as another site is not asked about: the agent
    // would answer for the site that the URL names, not for the one git meant.
    if (const auto problem = GitCredentialInput::siteProblem(description)) {
        warn(*problem);
        return;
    }
    std::optional<std::string> username;
    if (const auto found = description.find("username"); found != description.end()) username = found->second;
    // The URL moves into the request: a long description is not held once more.
    const AgentRequest credential = AgentRequest::credential(std::move(*url), std::move(username));
    const std::string& repositoryURL = credential.getIf<AgentRequest::Credential>()->url;

    std::optional<AgentResponse> response;
    try {
        // A request that can't fit one frame as sent can't reach the agent.
        std::optional<std::string> encoded = encodeWithinOneFrame(credential);
        if (!encoded) {
            warn("The repository's description is too long to ask Morvessa about.");
            return;
        }
        response = AgentClient::send(credential, std::move(*encoded));
    } catch (const std::bad_alloc&) {
        throw;  // the tool's own failure, not the agent's
    } catch (const std::exception&) {
        warn(gitCredentialUnreachable);
        return;
    }
    const GitCredentialReply reply =
        gitCredentialReply(*response, description, repositoryURL, controlCharactersFor(STDERR_FILENO));
    if (reply.output)
        writeUnbuffered(*reply.output);
    else if (reply.warning)
        warn(*reply.warning);
}

void runGitCredential(const argparse::ParsedValues& values) {
    try {
        // The parser has already refused any word that is not one of the operations.
        GitCredential{*GitCredential::operationNamed(values.positional("operation"))}.run();
    } catch (const std::bad_alloc&) {
        // Like every other failure once git has asked: a warning, and no answer.
        writeMessage(argparse::outOfMemoryText);
    }
}

}  // namespace
}  // namespace morvessa
