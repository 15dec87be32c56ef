// The words of a command line, each classified once: a value, the "--" that
// ends the options, a long option, a short option, a group of single-dash
// letters, or a malformed option word.
//
// A word is read as UTF-8 text, each ill-formed sequence standing as U+FFFD,
// so that nothing the parser shows or hands on as text holds bytes that
// cannot be written as text. The bytes as typed are kept beside the text for
// the arguments that take them unchanged (a program to start, file names).
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace argparse {

struct Word {
    enum class Kind { value, terminator, longOption, shortOption, letterGroup, invalid };
    Kind kind = Kind::value;
    std::string text;                     // the word as typed, as text
    std::string bytes;                    // the word as typed, byte for byte
    std::string name;                     // long name, short letter or the group's letters
    std::optional<std::string> attached;  // the text after the first "="
    std::optional<std::string> attachedBytes;  // the same, byte for byte
    std::vector<std::string> letters;     // a group's letters, one character each
    bool afterTerminator = false;

    bool isOption() const { return kind == Kind::longOption || kind == Kind::shortOption || kind == Kind::letterGroup; }
    // "--name", "-n" or "-letters".
    std::string optionSynopsis() const;
};

// `words` as they came, in any encoding.
std::vector<Word> classifyWords(const std::vector<std::string>& words);

}  // namespace argparse
