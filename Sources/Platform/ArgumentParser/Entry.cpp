#include "ArgumentParser/Entry.hpp"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <system_error>

#include "ArgumentParser/CommandLineReader.hpp"
#include "ArgumentParser/Completion.hpp"
#include "ArgumentParser/DescribedError.hpp"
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

constexpr const char* internalError = "Error: An unexpected internal error occurred.";

// Prints the parser's own answer on standard output and makes sure it got
// there: help, a script or a dump that went nowhere (a closed descriptor, a
// full disk) is a failure, not a success. Returns the exit status.
int answerOnStandardOutput(const std::string& text) {
    if (text.empty()) return successStatus;
    // errno is read only right after a call that failed: a call that
    // succeeds may leave an unrelated value behind (stdio asks whether the
    // stream is a terminal).
    int error = 0;
    errno = 0;
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size()) error = errno;
    if (error == 0 && !std::ferror(stdout)) {
        errno = 0;
        if (std::fputc('\n', stdout) == EOF || std::fflush(stdout) != 0) error = errno;
    }
    if (error == 0 && !std::ferror(stdout)) return successStatus;
    std::clearerr(stdout);
    print(stderr, "Error: Can't write to standard output: " +
                      std::generic_category().message(error != 0 ? error : EIO));
    return errorStatus;
}

int answer(const CommandDeclaration& root, const std::vector<std::string>& words,
           const EnvironmentLookup& environment) {
    ParseOutcome outcome = readCommandLine(root, words, environment);
    switch (outcome.kind) {
        case ParseOutcome::Kind::help:
            return answerOnStandardOutput(helpScreen(outcome.path, screenWidth(environment)));
        case ParseOutcome::Kind::version:
            return answerOnStandardOutput(outcome.text);
        case ParseOutcome::Kind::dump:
            return answerOnStandardOutput(toolInfoDump(root));
        case ParseOutcome::Kind::completionScript:
            return answerOnStandardOutput(completionScript(outcome.text, root));
        case ParseOutcome::Kind::completionCallback: {
            // Every word of the call-back is text: the names on the path and
            // the command line being completed, on either side of its "--".
            std::vector<std::string> texts;
            texts.reserve(words.size());
            for (const std::string& word : words) texts.push_back(unicode::repairedUTF8(word));
            std::string candidates;
            try {
                candidates = completionCandidates(root, texts, environment);
            } catch (const ParseError& error) {
                print(stderr, errorReport(error, {&root}));
                return usageStatus;
            }
            return answerOnStandardOutput(candidates);
        }
        case ParseOutcome::Kind::error:
            print(stderr, errorReport(outcome.error, outcome.path));
            return usageStatus;
        case ParseOutcome::Kind::run:
            try {
                outcome.path.back()->run(outcome.values);
            } catch (const ValidationError& error) {
                // Errors out of a command's run are reported for the root.
                print(stderr, errorReport(ParseError{error.message(), nullptr}, {&root}));
                return usageStatus;
            }
            return successStatus;
    }
    return successStatus;
}

}  // namespace

int execute(const CommandDeclaration& root, const std::vector<std::string>& words,
            const EnvironmentLookup& environment) {
    try {
        return answer(root, words, environment);
    } catch (const ExitCode& exit) {
        return exit.status;
    } catch (const DescribedError& error) {
        print(stderr, std::string("Error: ") + error.what());
        return errorStatus;
    } catch (const std::system_error& error) {
        // The system's own description of what failed.
        print(stderr, std::string("Error: ") + error.what());
        return errorStatus;
    } catch (...) {
        // A library's or the runtime's text means nothing to the user, and
        // may quote what it choked on.
        print(stderr, internalError);
        return errorStatus;
    }
}

void runCommandLine(const CommandDeclaration& root, int argc, char** argv) {
    // The words go to the reader as they came: it reads each as text, and
    // keeps the bytes for the arguments that take them unchanged.
    std::vector<std::string> words;
    for (int i = 1; i < argc; ++i) words.emplace_back(argv[i]);
    const int status = execute(root, words);
    std::fflush(stdout);
    std::exit(status);
}

}  // namespace argparse
