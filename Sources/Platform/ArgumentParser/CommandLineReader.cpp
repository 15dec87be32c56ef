/*
 * Turns a command line into one ParseOutcome for a declared command tree. Reader classifies the
 * words once and keeps a used flag per word, which every step reads and sets. read walks the path
 * of subcommands; at each level readArguments takes options first, then positionals, and then the
 * command's validate runs. Used flags set at one level stay set when a subcommand is entered, but
 * the parsed values start afresh, so a run outcome carries only the last command's values.
 * Built-in help, dump and version words win over errors, and leftover turns words that no level
 * took into an error.
 */
#include "ArgumentParser/CommandLineReader.hpp"

#include <algorithm>

#include "ArgumentParser/CommandLineWords.hpp"
#include "ArgumentParser/Completion.hpp"
#include "ArgumentParser/HelpScreen.hpp"
#include "ArgumentParser/NearMatch.hpp"
#include "ArgumentParser/ValidationError.hpp"

namespace argparse {
namespace {

// The words of one command line and which of them a command has taken.
class Reader {
public:
    // One used flag per classified word, index for index; nothing clears them during a parse, so a
    // word taken at one level stays taken for the levels below.
    Reader(const std::vector<std::string>& words) : words_(classifyWords(words)), used_(words_.size(), false) {}

    ParseOutcome read(const CommandDeclaration& root, const EnvironmentLookup& environment);

private:
    ParseOutcome completionScript(const CommandDeclaration& root, const EnvironmentLookup& environment);
    void readArguments(const CommandDeclaration& command, ParsedValues& values);
    void readNamed(const CommandDeclaration& command, std::size_t i, ParsedValues& values);
    void takeValue(const ArgumentDeclaration& argument, std::size_t i, const std::optional<std::string>& attached,
                   ParsedValues& values, const std::string* groupSynopsis = nullptr);
    void store(const ArgumentDeclaration& argument, const std::string& text, const std::string& bytes,
               ParsedValues& values);
    void readPositionals(const CommandDeclaration& command, ParsedValues& values);
    std::optional<ParseOutcome> builtIn(const CommandPath& path) const;
    std::optional<ParseError> leftover(const CommandDeclaration& command) const;
    bool nextValueAvailable(std::size_t i) const;

    std::vector<Word> words_;
    std::vector<bool> used_;
};

// A linear search over every argument's names: the first declaration with a name of that kind and
// spelling wins, and nullptr means the command does not declare it.
const ArgumentDeclaration* declared(const CommandDeclaration& command, Name::Kind kind, const std::string& name) {
    for (const ArgumentDeclaration& a : command.arguments)
        for (const Name& n : a.names)
            if (n.kind == kind && n.name == name) return &a;
    return nullptr;
}

bool nameIs(const Word& w, const std::string& longName) { return w.kind == Word::Kind::longOption && w.name == longName; }

// A following word can serve as a value only if it exists, is not yet taken, is neither an option
// nor "--", and comes before the terminator; so in "--out -x" the "-x" is not taken as the value
// of --out.
bool Reader::nextValueAvailable(std::size_t i) const {
    return i + 1 < words_.size() && !used_[i + 1] && words_[i + 1].kind == Word::Kind::value &&
           !words_[i + 1].afterTerminator;
}

void Reader::store(const ArgumentDeclaration& argument, const std::string& text, const std::string& bytes,
                   ParsedValues& values) {
    // The allowed-value check compares the repaired text, while keepsBytes stores the bytes as
    // typed; an empty list accepts any value.
    if (!argument.allowedValues.empty()) {
        bool allowed = std::any_of(argument.allowedValues.begin(), argument.allowedValues.end(),
                                   [&](const AllowedValue& v) { return v.value == text; });
        if (!allowed) throw ParseError{messages::invalidValue(argument, text), &argument};
    }
    values.add(argument.field, argument.keepsBytes ? bytes : text);
}

// A flag takes no value and is recorded as "true". An option first uses its "=" text, then the
// next free value word, marking both words used. Otherwise it reports a missing value, worded for
// the group when called from a letter group; groupSynopsis also replaces the word's own synopsis
// in the flag error.
void Reader::takeValue(const ArgumentDeclaration& argument, std::size_t i, const std::optional<std::string>& attached,
                       ParsedValues& values, const std::string* groupSynopsis) {
    const std::string synopsisText = groupSynopsis ? *groupSynopsis : words_[i].optionSynopsis();
    if (argument.kind == ArgumentKind::flag) {
        if (attached) throw ParseError{messages::noValueExpected(synopsisText, *attached), nullptr};
        used_[i] = true;
        values.add(argument.field, "true");
        return;
    }
    if (attached) {
        used_[i] = true;
        store(argument, *attached, *words_[i].attachedBytes, values);
        return;
    }
    if (nextValueAvailable(i)) {
        used_[i] = used_[i + 1] = true;
        store(argument, words_[i + 1].text, words_[i + 1].bytes, values);
        return;
    }
    if (groupSynopsis) throw ParseError{messages::missingValueInGroup(*groupSynopsis, argument), &argument};
    throw ParseError{messages::missingValue(argument), &argument};
}

// Names the command does not declare are left unused here, so that leftover can later report them
// with a near match.
void Reader::readNamed(const CommandDeclaration& command, std::size_t i, ParsedValues& values) {
    const Word& w = words_[i];
    switch (w.kind) {
        case Word::Kind::longOption:
            if (auto* a = declared(command, Name::Kind::longName, w.name)) takeValue(*a, i, w.attached, values);
            return;
        case Word::Kind::shortOption:
            if (auto* a = declared(command, Name::Kind::shortName, w.name)) takeValue(*a, i, w.attached, values);
            return;
        case Word::Kind::letterGroup: {
            // A single-dash word of several letters first tries a single-dash long name spelled by
            // all of them, and only then splits into short options.
            if (auto* a = declared(command, Name::Kind::longWithSingleDash, w.name)) {
                takeValue(*a, i, w.attached, values);
                return;
            }
            // One short option per letter, when every letter names one; only
            // the last may take a value.
            std::vector<const ArgumentDeclaration*> letters;
            for (const std::string& letter : w.letters) {
                const ArgumentDeclaration* a = declared(command, Name::Kind::shortName, letter);
                // If any letter is unknown, the whole group is left untaken for leftover to
                // report.
                if (!a) return;
                letters.push_back(a);
            }
            const std::string groupSynopsis = w.optionSynopsis();
            // Every check finishes before any value is added. Example: with -v a flag and -f an
            // option, "-vf out" sets v to "true" and f takes "out", while "-fv" fails because f is
            // not last.
            for (std::size_t k = 0; k < letters.size(); ++k) {
                const bool last = k + 1 == letters.size();
                if (!last && letters[k]->kind != ArgumentKind::flag)
                    throw ParseError{messages::missingValueInGroup(groupSynopsis, *letters[k]), letters[k]};
            }
            for (std::size_t k = 0; k + 1 < letters.size(); ++k) values.add(letters[k]->field, "true");
            takeValue(*letters.back(), i, w.attached, values, &groupSynopsis);
            return;
        }
        default: return;
    }
}

// Positional declarations are filled in declaration order, each scanning the free value words from
// the start. A postTerminator argument takes every free word after "--"; once any argument has
// that strategy, the others never take such words. A non-repeating argument takes one word and a
// repeating one takes all the rest it may, so with positional a and then repeating b, "x y z"
// gives a=x and b=y,z.
void Reader::readPositionals(const CommandDeclaration& command, ParsedValues& values) {
    const bool hasPostTerminator =
        std::any_of(command.arguments.begin(), command.arguments.end(),
                    [](const ArgumentDeclaration& a) { return a.strategy == ParsingStrategy::postTerminator; });
    for (const ArgumentDeclaration& a : command.arguments) {
        if (a.kind != ArgumentKind::positional) continue;
        for (std::size_t i = 0; i < words_.size(); ++i) {
            const Word& w = words_[i];
            if (used_[i] || w.kind != Word::Kind::value) continue;
            if (a.strategy == ParsingStrategy::postTerminator) {
                if (!w.afterTerminator) continue;
            } else if (hasPostTerminator && w.afterTerminator) {
                continue;
            }
            store(a, w.text, w.bytes, values);
            used_[i] = true;
            if (!a.repeating && a.strategy != ParsingStrategy::postTerminator) break;
        }
    }
}

void Reader::readArguments(const CommandDeclaration& command, ParsedValues& values) {
    // Every field is declared first, so a field that received no word is still known to the
    // values.
    for (const ArgumentDeclaration& a : command.arguments) values.declare(a.field);
    // Options are read before positionals, so the words they take as values are already marked
    // used and are not taken as positionals.
    for (std::size_t i = 0; i < words_.size(); ++i)
        if (!used_[i] && words_[i].isOption()) readNamed(command, i, values);
    readPositionals(command, values);
    for (const ArgumentDeclaration& a : command.arguments)
        if (!a.optional && !values.has(a.field)) throw ParseError{messages::missingArgument(a), &a};
    // Every word after "--" is recorded as text, whether or not an argument took it.
    std::vector<std::string> terminated;
    for (const Word& w : words_)
        if (w.afterTerminator) terminated.push_back(w.text);
    values.setAfterTerminator(std::move(terminated));
}

// Only free words before "--" count. Help (--help, -h, an h inside a letter group, or
// --help-hidden) wins over the dump, which wins over --version. --version counts only when
// versionOnPath gives a non-empty version for the path; nullopt means none was asked for.
std::optional<ParseOutcome> Reader::builtIn(const CommandPath& path) const {
    auto present = [&](auto&& test) {
        for (std::size_t i = 0; i < words_.size(); ++i)
            if (!used_[i] && !words_[i].afterTerminator && test(words_[i])) return true;
        return false;
    };
    ParseOutcome outcome;
    outcome.path = path;
    if (present([](const Word& w) {
            return nameIs(w, "help") || (w.kind == Word::Kind::shortOption && w.name == "h") ||
                   (w.kind == Word::Kind::letterGroup &&
                    std::find(w.letters.begin(), w.letters.end(), "h") != w.letters.end());
        }) ||
        present([](const Word& w) { return nameIs(w, "help-hidden"); })) {
        outcome.kind = ParseOutcome::Kind::help;
        return outcome;
    }
    if (present([](const Word& w) { return nameIs(w, "experimental-dump-help"); })) {
        outcome.kind = ParseOutcome::Kind::dump;
        return outcome;
    }
    const std::string version = versionOnPath(path);
    if (!version.empty() && present([](const Word& w) { return nameIs(w, "version"); })) {
        outcome.kind = ParseOutcome::Kind::version;
        outcome.text = version;
        return outcome;
    }
    return std::nullopt;
}

// Reports the first free option or malformed word before "--". A near-match suggestion is sought
// only for long and single-dash forms, among the non-short names of shown declarations. Only when
// no such word is left are all free value words listed as unexpected.
std::optional<ParseError> Reader::leftover(const CommandDeclaration& command) const {
    for (std::size_t i = 0; i < words_.size(); ++i) {
        const Word& w = words_[i];
        if (used_[i] || w.afterTerminator) continue;
        if (w.kind == Word::Kind::invalid) return ParseError{messages::invalidOption(w.text), nullptr};
        if (!w.isOption()) continue;
        std::optional<std::string> near;
        if (w.kind != Word::Kind::shortOption) {
            std::vector<std::string> candidates;
            for (const ArgumentDeclaration& a : command.arguments) {
                if (!a.shown) continue;
                for (const Name& n : a.names)
                    if (n.kind != Name::Kind::shortName) candidates.push_back(n.synopsis());
            }
            near = nearMatch(w.optionSynopsis(), candidates);
        }
        return ParseError{messages::unknownOption(w.optionSynopsis(), near), nullptr};
    }
    std::vector<std::string> extra;
    for (std::size_t i = 0; i < words_.size(); ++i)
        if (!used_[i] && words_[i].kind == Word::Kind::value) extra.push_back(words_[i].text);
    if (!extra.empty()) return ParseError{messages::unexpectedArguments(extra), nullptr};
    return std::nullopt;
}

// The shell comes from the "=" text, else the next free value word, else the last path component
// of SHELL ("/usr/bin/zsh" gives "zsh"), which is used only if it is a supported shell. An
// explicitly given name is checked against supportedShells as well.
ParseOutcome Reader::completionScript(const CommandDeclaration& root, const EnvironmentLookup& environment) {
    ParseOutcome outcome;
    outcome.path = {&root};
    for (std::size_t i = 0; i < words_.size(); ++i) {
        if (!nameIs(words_[i], "generate-completion-script")) continue;
        std::optional<std::string> shell = words_[i].attached;
        if (!shell && nextValueAvailable(i)) shell = words_[i + 1].text;
        if (!shell) {
            if (auto path = environment("SHELL")) {
                std::string name = path->substr(path->find_last_of('/') == std::string::npos
                                                    ? 0
                                                    : path->find_last_of('/') + 1);
                if (std::find(supportedShells.begin(), supportedShells.end(), name) != supportedShells.end())
                    shell = name;
            }
            if (!shell) {
                outcome.kind = ParseOutcome::Kind::error;
                outcome.error = ParseError{messages::noShellDetected(), nullptr};
                return outcome;
            }
        }
        if (std::find(supportedShells.begin(), supportedShells.end(), *shell) == supportedShells.end()) {
            outcome.kind = ParseOutcome::Kind::error;
            outcome.error = ParseError{messages::unsupportedShell(*shell), nullptr};
            return outcome;
        }
        outcome.kind = ParseOutcome::Kind::completionScript;
        outcome.text = *shell;
        return outcome;
    }
    outcome.kind = ParseOutcome::Kind::help;
    return outcome;
}

ParseOutcome Reader::read(const CommandDeclaration& root, const EnvironmentLookup& environment) {
    // A completion-script request is looked for only before "--", and it takes precedence over
    // everything else, subcommands included.
    for (const Word& w : words_) {
        if (w.afterTerminator) break;
        if (nameIs(w, "generate-completion-script")) return completionScript(root, environment);
    }

    CommandPath path{&root};
    ParsedValues values;
    while (true) {
        const CommandDeclaration& command = *path.back();
        // Values start fresh at each level, while the used flags carry over.
        values = ParsedValues();
        try {
            readArguments(command, values);
            if (command.validate) command.validate(values);
        } catch (const ParseError& error) {
            // A help, dump or version request is honoured even when the arguments fail to parse or
            // validate, so "--help" works on an incomplete command line.
            if (auto answer = builtIn(path)) return *answer;
            ParseOutcome outcome;
            outcome.kind = ParseOutcome::Kind::error;
            outcome.path = path;
            outcome.error = error;
            return outcome;
        } catch (const ValidationError& error) {
            if (auto answer = builtIn(path)) return *answer;
            ParseOutcome outcome;
            outcome.kind = ParseOutcome::Kind::error;
            outcome.path = path;
            outcome.error = ParseError{error.message(), nullptr};
            return outcome;
        }

        // The next value not yet taken, when it names a subcommand. Option
        // words on the way are passed over: they may belong to the subcommand
        // (`morvessa --help read` is the help of `read`).
        std::size_t next = 0;
        while (next < words_.size() && (used_[next] || words_[next].kind != Word::Kind::value)) ++next;
        // A word that names a subcommand is marked used, and the loop repeats with that subcommand
        // as the current command.
        if (next < words_.size()) {
            const std::string& name = words_[next].text;
            if (const CommandDeclaration* sub = command.subcommands.named(name)) {
                used_[next] = true;
                path.push_back(sub);
                continue;
            }
            // This happens only at the root of a tree that has subcommands, and only when no real
            // subcommand is named help. Each following word that names a subcommand of the last
            // one found extends the path, and the first that does not stops the walk: "help read
            // x" shows the help of read when x is no subcommand of read.
            if (path.size() == 1 && name == "help" && !command.subcommands.empty()) {
                // The built-in help subcommand: the help of the path its words name.
                CommandPath shown{&root};
                for (std::size_t i = next + 1; i < words_.size(); ++i) {
                    const CommandDeclaration* found = shown.back()->subcommands.named(words_[i].text);
                    if (!found) break;
                    shown.push_back(found);
                }
                ParseOutcome outcome;
                outcome.kind = ParseOutcome::Kind::help;
                outcome.path = shown;
                return outcome;
            }
        }
        break;
    }

    // Once the path is settled, built-in words win first, then any leftover word becomes an error,
    // and then a command without run answers with its help.
    if (auto answer = builtIn(path)) return *answer;
    ParseOutcome outcome;
    outcome.path = path;
    if (auto error = leftover(*path.back())) {
        outcome.kind = ParseOutcome::Kind::error;
        outcome.error = *error;
        return outcome;
    }
    if (!path.back()->run) {
        outcome.kind = ParseOutcome::Kind::help;
        return outcome;
    }
    outcome.kind = ParseOutcome::Kind::run;
    outcome.values = std::move(values);
    return outcome;
}

}  // namespace

ParseOutcome readCommandLine(const CommandDeclaration& root, const std::vector<std::string>& words,
                             const EnvironmentLookup& environment) {
    // The call-back is recognised before classification, which would take a word starting with
    // "---" as malformed; the outcome carries only the root.
    if (!words.empty() && words[0] == "---completion") {
        ParseOutcome outcome;
        outcome.kind = ParseOutcome::Kind::completionCallback;
        outcome.path = {&root};
        return outcome;
    }
    return Reader(words).read(root, environment);
}

}  // namespace argparse
