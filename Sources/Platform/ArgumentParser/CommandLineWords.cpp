/*
 * Classifies each command-line word once. classifyWords repairs every word to UTF-8 text, keeps
 * the original bytes beside it, and hands the words before the first "--" to classify. Every word
 * after that terminator stays a value marked afterTerminator.
 */
#include "ArgumentParser/CommandLineWords.hpp"

#include <algorithm>

#include "Unicode/Unicode.hpp"

namespace argparse {

std::string Word::optionSynopsis() const {
    return (kind == Kind::longOption ? "--" : "-") + name;
}

static Word classify(const std::string& text) {
    Word w;
    w.text = text;
    // An empty word, a lone "-" and anything that does not start with "-" are values.
    if (text.empty() || text == "-" || text[0] != '-') return w;
    if (text == "--") {
        w.kind = Word::Kind::terminator;
        return w;
    }
    // Three or more leading dashes make a malformed option.
    if (text.rfind("---", 0) == 0) {
        w.kind = Word::Kind::invalid;
        return w;
    }
    const bool isLong = text[1] == '-';
    std::string rest = text.substr(isLong ? 2 : 1);
    // Only the first "=" splits the word: "--opt=a=b" has the name opt and the attached text
    // "a=b".
    if (auto eq = rest.find('='); eq != std::string::npos) {
        w.attached = rest.substr(eq + 1);
        rest.resize(eq);
    }
    // A name left empty, as in "--=x" or "-=x", is malformed.
    if (rest.empty()) {
        w.kind = Word::Kind::invalid;
        return w;
    }
    w.name = rest;
    if (isLong) {
        w.kind = Word::Kind::longOption;
        return w;
    }
    // Pure ASCII splits byte by byte; otherwise the grapheme clusters are the letters, so a letter
    // with a combining mark counts as one letter.
    const bool ascii = std::all_of(rest.begin(), rest.end(), [](char c) { return (c & 0x80) == 0 && c != '\r'; });  // CR LF is one character
    if (ascii) {
        for (char c : rest) w.letters.emplace_back(1, c);
    } else {
        for (std::string_view letter : unicode::graphemes(rest)) w.letters.emplace_back(letter);
    }
    // One letter makes a short option and several make a group, whose name stays the whole run so
    // it can still match a single-dash long name.
    w.kind = w.letters.size() == 1 ? Word::Kind::shortOption : Word::Kind::letterGroup;
    return w;
}

std::vector<Word> classifyWords(const std::vector<std::string>& words) {
    std::vector<Word> out;
    out.reserve(words.size());
    bool terminated = false;
    for (const std::string& bytes : words) {
        // "--" only changes how a word is classified, not how it is read.
        const std::string text = unicode::repairedUTF8(bytes);
        Word w;
        if (terminated) {
            w.text = text;
            w.afterTerminator = true;
        } else {
            w = classify(text);
            terminated = w.kind == Word::Kind::terminator;
        }
        w.bytes = bytes;
        // Repair never brings in an "=", so the first one of the bytes is
        // the one that split the text.
        if (w.attached) w.attachedBytes = bytes.substr(bytes.find('=') + 1);
        out.push_back(std::move(w));
    }
    return out;
}

}  // namespace argparse
