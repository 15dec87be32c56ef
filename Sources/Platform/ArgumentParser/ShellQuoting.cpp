/*
 * Quotes words for completion scripts. Plain words stay bare and all others go in single quotes,
 * with an embedded quote escaped one way for POSIX shells and another way for fish.
 */
#include "ArgumentParser/ShellQuoting.hpp"

namespace argparse {

namespace {

// An empty word is quoted so that it still reads back as a word ('') instead of vanishing.
bool needsNoQuotes(std::string_view word) {
    // zsh expands "=word" to the path of a command.
    if (word.empty() || word.front() == '=') return false;
    for (char c : word) {
        bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!plain && std::string_view("-_./:@+,=").find(c) == std::string_view::npos) return false;
    }
    return true;
}

}  // namespace

std::string posixQuoted(std::string_view word) {
    if (needsNoQuotes(word)) return std::string(word);
    std::string out = "'";
    for (char c : word) {
        if (c == '\'')
            out += "'\\''";
        else
            out += c;
    }
    return out + "'";
}

std::string fishQuoted(std::string_view word) {
    if (needsNoQuotes(word)) return std::string(word);
    std::string out = "'";
    for (char c : word) {
        if (c == '\'' || c == '\\') out += '\\';
        out += c;
    }
    return out + "'";
}

}  // namespace argparse
