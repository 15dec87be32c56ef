// The shell that asks for completions. The generated scripts name it in
// COMPLETION_SHELL and COMPLETION_SHELL_VERSION; the parser records it for
// the duration of a completion call-back, and custom completions read it.
#pragma once

#include <optional>
#include <string>

namespace argparse {

enum class CompletionShell { zsh, bash, fish };

struct AskingShell {
    std::optional<CompletionShell> shell;  // nothing: none of the three, or no call-back
    std::string version;
};

// The shell of the call-back being answered.
AskingShell askingShell();

// Records the asking shell until the returned guard is destroyed.
class AskingShellRecord {
public:
    explicit AskingShellRecord(AskingShell shell);
    ~AskingShellRecord();
    AskingShellRecord(const AskingShellRecord&) = delete;
    AskingShellRecord& operator=(const AskingShellRecord&) = delete;
};

// "zsh", "bash" or "fish"; nothing for any other text.
std::optional<CompletionShell> completionShellNamed(const std::string& name);

}  // namespace argparse
