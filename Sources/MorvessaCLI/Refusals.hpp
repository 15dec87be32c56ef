// How each refusal of the agent reaches the user, one row per refusal: the
// exit status and message with which a command that asked through the request
// step ends, and the warning that git-credential writes instead. A new
// refusal is one new row.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "CLIProtocol/AgentMessages.hpp"
#include "MorvessaCLI/TerminalText.hpp"

namespace morvessa {

struct RefusalWords {
    int status;
    std::string message;                    // for a person, as the command ends
    std::optional<std::string> gitWarning;  // for git's user; none: git is told nothing
};

// What git asked about, for the warnings that name it: the repository's URL,
// and the same without its path (the site, as git's configuration names it).
struct GitRepository {
    std::string_view url;
    std::string_view site;
};

// git's warning for a refusal it can do nothing about, and for an answer of
// another kind.
inline constexpr std::string_view gitCouldNotAnswer = "Morvessa couldn't answer git.";

// The row of `refusal`. The agent's texts, and git's URL and site, are
// inserted as received, their control characters written as `controls` says.
// The request step, which warns git of nothing, leaves `repository` empty.
RefusalWords refusalWords(const AgentError& refusal, ControlCharacters controls,
                          const GitRepository& repository = {});

}  // namespace morvessa
