// Reads arbitrary command lines against the real command tree without running
// any command, and renders whatever the parser would print. The input is split
// into words at NUL bytes; the first byte picks the screen width.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "ArgumentParser/CommandLineReader.hpp"
#include "ArgumentParser/ErrorMessages.hpp"
#include "ArgumentParser/HelpScreen.hpp"
#include "MorvessaCLI/Morvessa.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const long long width = static_cast<long long>(data[0]) - 8;
    const std::string input(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::vector<std::string> words;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= input.size(); ++i) {
        if (i == input.size() || input[i] == '\0') {
            words.push_back(input.substr(start, i - start));
            start = i + 1;
        }
    }
    if (input.empty()) words.clear();

    const auto& root = morvessa::Morvessa::configuration();
    auto environment = [](const std::string& name) -> std::optional<std::string> {
        if (name == "SHELL") return std::string("/bin/zsh");
        return std::nullopt;
    };
    argparse::ParseOutcome outcome = argparse::readCommandLine(root, words, environment);
    switch (outcome.kind) {
        case argparse::ParseOutcome::Kind::help:
            (void)argparse::helpScreen(outcome.path, width);
            break;
        case argparse::ParseOutcome::Kind::error:
            (void)argparse::errorReport(outcome.error, outcome.path);
            break;
        default:
            break;
    }
    return 0;
}
