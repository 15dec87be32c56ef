// Commands and their arguments, declared as plain data. Every text the parser
// shows (help, usage, errors, the tool-info dump) is generated from these
// declarations; the parser knows nothing else about the program.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ArgumentParser/Subcommands.hpp"

namespace argparse {

class ParsedValues;

enum class ArgumentKind { positional, option, flag };

// How an argument takes its words. Only `defaultStrategy` and
// `postTerminator` (every word after the first "--") are read by this parser;
// the others exist so that declarations and the dump can name them.
enum class ParsingStrategy {
    defaultStrategy,
    scanningForValue,
    unconditional,
    upToNextOption,
    allRemainingInput,
    postTerminator,
    allUnrecognized,
};

struct Name {
    enum class Kind { longName, shortName, longWithSingleDash };
    Kind kind;
    std::string name;

    // "--name", "-n" or "-name".
    std::string synopsis() const;
    bool operator==(const Name&) const = default;
};

// What a shell may offer when completing an argument's value.
struct CompletionRequest {
    std::vector<std::string> words;  // the command line's words as typed
    std::size_t index = 0;           // index of the word being completed
    std::string prefix;              // the part of that word before the cursor
};
using CompletionCallback = std::function<std::vector<std::string>(const CompletionRequest&)>;

struct CompletionKind {
    enum class Kind { none, list, file, directory, shellCommand, custom, customAsync, customDeprecated };
    Kind kind = Kind::none;
    std::vector<std::string> values;      // list: the words; file: the extensions
    std::string command;                  // shellCommand
    CompletionCallback callback;          // custom kinds

    static CompletionKind words(std::vector<std::string> values);
    static CompletionKind asyncCallback(CompletionCallback callback = {});
};

struct AllowedValue {
    std::string value;
    std::string description;  // may be empty
};

struct ArgumentDeclaration {
    ArgumentKind kind = ArgumentKind::positional;
    std::string field;                 // key under which the parsed values are found
    std::vector<Name> names;           // none for a positional argument
    std::string valueName;             // empty: derived (see valueNameText)
    std::string help;                  // one-line abstract
    std::string discussion;
    bool optional = false;
    bool repeating = false;
    ParsingStrategy strategy = ParsingStrategy::defaultStrategy;
    std::optional<std::string> defaultText;
    std::vector<AllowedValue> allowedValues;
    CompletionKind completion;
    bool shown = true;
    std::string sectionTitle;
    // The value is handed on byte for byte as typed instead of as text: for
    // words that go to another program, and for file names, which need not
    // be UTF-8.
    bool keepsBytes = false;

    // Chainable adjustments for declarations written as expressions.
    ArgumentDeclaration& named(std::vector<Name> newNames);
    ArgumentDeclaration& longName(std::string name);   // replaces the names with "--name"
    ArgumentDeclaration& value(std::string name);      // the value name
    ArgumentDeclaration& makeOptional();
    ArgumentDeclaration& makeRepeating();
    ArgumentDeclaration& afterTerminator();            // takes every word after "--"
    ArgumentDeclaration& keepingBytes();               // see keepsBytes
    ArgumentDeclaration& defaultValue(std::string text);
    ArgumentDeclaration& allowing(std::vector<AllowedValue> values);
    ArgumentDeclaration& completing(CompletionKind kind);

    // The first long name, else a single-dash name, else a short name.
    const Name* preferredName() const;
    // The declared value name, else the preferred name, else the field name
    // written with dashes, else "value".
    std::string valueNameText() const;
    bool takesValue() const { return kind != ArgumentKind::flag; }
};

// A positional argument, an option with a value and a flag, each named after
// its field: the long name is the field name written with dashes.
ArgumentDeclaration positional(std::string field, std::string help);
ArgumentDeclaration option(std::string field, std::string help);
ArgumentDeclaration flag(std::string field, std::string help);

struct CommandDeclaration {
    std::string name;
    std::string abstract;
    std::string discussion;
    std::string version;  // empty: no --version on this command's account
    std::vector<ArgumentDeclaration> arguments;
    Subcommands subcommands;
    bool shown = true;
    // Called after the arguments are read and before `run`; throws
    // ValidationError for arguments that do not go together.
    std::function<void(const ParsedValues&)> validate;
    // The command's work. A command without one answers with its help.
    std::function<void(const ParsedValues&)> run;
};

// "envFiles" -> "env-files", "SSHAgent" -> "ssh-agent": lower case with "-"
// before each word start.
std::string dashedName(std::string_view identifier);

}  // namespace argparse
