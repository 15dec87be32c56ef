#include "ArgumentParser/Entry.hpp"

#include <cstdio>
#include <cstdlib>

#include "ArgumentParser/CommandLineReader.hpp"
#include "ArgumentParser/Completion.hpp"
#include "ArgumentParser/ExitCode.hpp"
#include "ArgumentParser/HelpScreen.hpp"
#include "ArgumentParser/ToolInfoDump.hpp"
#include "ArgumentParser/ValidationError.hpp"
#include "Unicode/Unicode.hpp"

namespace argparse {
namespace {

// Each text is followed by a line feed, and printed only when not empty.
void print(std::FILE* stream, const std::string& text) {
    if (text.empty()) return;
    std::fwrite(text.data(), 1, text.size(), stream);
    std::fputc('\n', stream);
    if (stream == stderr) std::fflush(stderr);
}

int answer(const CommandDeclaration& root, const std::vector<std::string>& words,
           const EnvironmentLookup& environment) {
    ParseOutcome outcome = readCommandLine(root, words, environment);
    switch (outcome.kind) {
        case ParseOutcome::Kind::help:
            print(stdout, helpScreen(outcome.path, screenWidth(environment)));
            return 0;
        case ParseOutcome::Kind::version:
            print(stdout, outcome.text);
            return 0;
        case ParseOutcome::Kind::dump:
            print(stdout, toolInfoDump(root));
            return 0;
        case ParseOutcome::Kind::completionScript:
            print(stdout, completionScript(outcome.text, root));
            return 0;
        case ParseOutcome::Kind::completionCallback:
            try {
                print(stdout, completionCandidates(root, words, environment));
            } catch (const ParseError& error) {
                print(stderr, errorReport(error, {&root}));
                return 64;
            }
            return 0;
        case ParseOutcome::Kind::error:
            print(stderr, errorReport(outcome.error, outcome.path));
            return 64;
        case ParseOutcome::Kind::run:
            try {
                outcome.path.back()->run(outcome.values);
            } catch (const ValidationError& error) {
                // Errors out of a command's run are reported for the root.
                print(stderr, errorReport(ParseError{error.message(), nullptr}, {&root}));
                return 64;
            }
            return 0;
    }
    return 0;
}

}  // namespace

int execute(const CommandDeclaration& root, const std::vector<std::string>& words,
            const EnvironmentLookup& environment) {
    try {
        return answer(root, words, environment);
    } catch (const ExitCode& exit) {
        return exit.status;
    } catch (const std::exception& error) {
        print(stderr, std::string("Error: ") + error.what());
        return 1;
    } catch (...) {
        print(stderr, "Error: unknown error");
        return 1;
    }
}

void runCommandLine(const CommandDeclaration& root, int argc, char** argv) {
    // The words are read as UTF-8 text, each ill-formed sequence standing as
    // U+FFFD, so that no command sees bytes it cannot put into a message or a
    // request. Words after the first "--" are handed on as they came: they
    // belong to another program, and file names need not be UTF-8.
    std::vector<std::string> words;
    bool terminated = false;
    for (int i = 1; i < argc; ++i) {
        std::string_view word = argv[i];
        words.push_back(terminated ? std::string(word) : unicode::repairedUTF8(word));
        terminated = terminated || word == "--";
    }
    const int status = execute(root, words);
    std::fflush(stdout);
    std::exit(status);
}

}  // namespace argparse
