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

// True when the charset of the locale that the environment names for
// character types lets a byte above 0x7F take the ASCII byte after it into
// one character (GBK, Big5, Shift_JIS and the like; never UTF-8). A shell in
// such a locale, reading a candidate that holds such bytes, may not see the
// backslash or quote that follows them.
bool localeCharsetJoinsASCII();

// "zsh", "bash" or "fish"; nothing for any other text.
std::optional<CompletionShell> completionShellNamed(const std::string& name);

}  // namespace argparse
