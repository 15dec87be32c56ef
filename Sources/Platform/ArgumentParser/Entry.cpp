#include "ArgumentParser/Entry.hpp"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <string_view>
#include <system_error>


#include "ArgumentParser/CommandLineReader.hpp"
#include "ArgumentParser/Completion.hpp"
#include "ArgumentParser/DescribedError.hpp"
#include "ArgumentParser/ExitCode.hpp"
#include "ArgumentParser/HelpScreen.hpp"
#include "ArgumentParser/StandardErrorLine.hpp"
#include "ArgumentParser/ToolInfoDump.hpp"
#include "ArgumentParser/ValidationError.hpp"
#include "Unicode/Unicode.hpp"

namespace argparse {
namespace {

// A report on standard error, followed by a line feed; nothing when empty.
// Reports quote the words of the command line and system texts.
void report(std::string_view prefix, std::string_view text) {
    if (prefix.empty() && text.empty()) return;
    reportErrorLine(prefix, text);
}
void report(std::string_view text) { report({}, text); }

constexpr std::string_view internalError = "An unexpected internal error occurred.";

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
    report("Error: Can't write to standard output: " + std::generic_category().message(error != 0 ? error : EIO));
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
                report(errorReport(error, {&root}));
                return usageStatus;
            }
            return answerOnStandardOutput(candidates);
        }
        case ParseOutcome::Kind::error:
            report(errorReport(outcome.error, outcome.path));
            return usageStatus;
        case ParseOutcome::Kind::run:
            try {
                outcome.path.back()->run(outcome.values);
            } catch (const ValidationError& error) {
                // Errors out of a command's run are reported for the root.
                report(errorReport(ParseError{error.message(), nullptr}, {&root}));
                return usageStatus;
            }
            return successStatus;
    }
    return successStatus;
}

}  // namespace

int execute(const CommandDeclaration& root, const std::vector<std::string>& words,
            const EnvironmentLookup& environment) {
    // Every report here allocates nothing on a pipe, so that it can still be
    // made when memory has run out; on a terminal, one that can't be escaped
    // for want of memory becomes the out-of-memory sentence.
    try {
        return answer(root, words, environment);
    } catch (const ExitCode& exit) {
        return exit.status;
    } catch (const std::bad_alloc&) {
        writeErrorLine("Error: ", outOfMemoryText);
        return errorStatus;
    } catch (const DescribedError& error) {
        report("Error: ", error.what());
        return errorStatus;
    } catch (const std::system_error& error) {
        // The system's own description of what failed.
        report("Error: ", error.what());
        return errorStatus;
    } catch (...) {
        // A library's or the runtime's text means nothing to the user, and
        // may quote what it choked on.
        report("Error: ", internalError);
        return errorStatus;
    }
}

void runCommandLine(const CommandDeclaration& root, int argc, char** argv) {
    // The words go to the reader as they came: it reads each as text, and
    // keeps the bytes for the arguments that take them unchanged.
    int status = 1;
    try {
        std::vector<std::string> words;
        for (int i = 1; i < argc; ++i) words.emplace_back(argv[i]);
        status = execute(root, words);
    } catch (const std::bad_alloc&) {
        writeErrorLine("Error: ", outOfMemoryText);
    }
    std::fflush(stdout);
    std::exit(status);
}

}  // namespace argparse
