#include "ArgumentParser/CompletionShell.hpp"

#include <mutex>

namespace argparse {

namespace {

std::mutex lock;
AskingShell recorded;

}  // namespace

AskingShell askingShell() {
    std::lock_guard<std::mutex> guard(lock);
    return recorded;
}

AskingShellRecord::AskingShellRecord(AskingShell shell) {
    std::lock_guard<std::mutex> guard(lock);
    recorded = std::move(shell);
}

AskingShellRecord::~AskingShellRecord() {
    std::lock_guard<std::mutex> guard(lock);
    recorded = AskingShell{};
}

std::optional<CompletionShell> completionShellNamed(const std::string& name) {
    if (name == "zsh") return CompletionShell::zsh;
    if (name == "bash") return CompletionShell::bash;
    if (name == "fish") return CompletionShell::fish;
    return std::nullopt;
}

}  // namespace argparse
