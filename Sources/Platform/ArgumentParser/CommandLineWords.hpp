// The words of a command line, each classified once: a value, the "--" that
// ends the options, a long option, a short option, a group of single-dash
// letters, or a malformed option word.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace argparse {

struct Word {
    enum class Kind { value, terminator, longOption, shortOption, letterGroup, invalid };
    Kind kind = Kind::value;
    std::string text;                     // the word as typed
    std::string name;                     // long name, short letter or the group's letters
    std::optional<std::string> attached;  // the text after the first "="
    std::vector<std::string> letters;     // a group's letters, one character each
    bool afterTerminator = false;

    bool isOption() const { return kind == Kind::longOption || kind == Kind::shortOption || kind == Kind::letterGroup; }
    // "--name", "-n" or "-letters".
    std::string optionSynopsis() const;
};

std::vector<Word> classifyWords(const std::vector<std::string>& words);

}  // namespace argparse
