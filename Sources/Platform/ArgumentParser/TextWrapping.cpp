/*
 * Counts and wraps text by grapheme clusters, so widths are measured in user-perceived characters
 * rather than bytes. wrapped first cuts the text into lines in one forward scan, then joins them
 * with line feeds and the indent. hangingIndent indents the continuation lines of text that is
 * already broken into lines.
 */
#include "ArgumentParser/TextWrapping.hpp"

#include <algorithm>
#include <vector>

#include "Unicode/Unicode.hpp"

namespace argparse {

std::size_t characterCount(std::string_view text) { return unicode::graphemes(text).size(); }

std::string wrapped(std::string_view text, long long width, long long indent) {
    if (indent < 0) indent = 0;
    if (width < indent + 1) return "";  // compared before subtracting: any width is safe
    const long long columns = width - indent;
    const std::vector<std::string_view> chars = unicode::graphemes(text);
    const std::size_t limit = static_cast<std::size_t>(columns);
    std::vector<std::string> lines;
    auto piece = [&](std::size_t from, std::size_t to) {
        std::string s;
        for (std::size_t i = from; i < to; ++i) s.append(chars[i]);
        return s;
    };
    // A line may be exactly `limit` characters long: the blank or line break
    // that ends it may stand at index `at + limit`.
    std::size_t at = 0;
    while (true) {
        // For example, with limit 5 and "hello world", scanEnd is 6. The blank at index 5 is
        // found, and "hello" fills the first line exactly.
        const std::size_t scanEnd = std::min(chars.size(), at + limit + 1);
        std::size_t newline = scanEnd;
        for (std::size_t i = at; i < scanEnd; ++i)
            if (chars[i] == "\n") { newline = i; break; }
        // A line break within reach ends the line there, however short that line is.
        if (newline != scanEnd) {
            lines.push_back(piece(at, newline));
            at = newline + 1;
            continue;
        }
        // The rest fits and becomes the last line. It can be empty: for "a\n" the output keeps the
        // final line feed.
        if (chars.size() - at <= limit) {
            lines.push_back(piece(at, chars.size()));
            break;
        }
        std::size_t lastSpace = scanEnd;
        // The search runs backward from scanEnd so that the break falls at the last blank that
        // fits. The blank itself is dropped.
        for (std::size_t i = scanEnd; i > at; --i)
            if (chars[i - 1] == " ") { lastSpace = i - 1; break; }
        if (lastSpace != scanEnd) {
            lines.push_back(piece(at, lastSpace));
            at = lastSpace + 1;
            continue;
        }
        // A word longer than the line stands alone, up to the next blank or line break.
        std::size_t nextSpace = chars.size();
        for (std::size_t i = scanEnd; i < chars.size(); ++i)
            if (chars[i] == " " || chars[i] == "\n") { nextSpace = i; break; }
        if (nextSpace != chars.size()) {
            lines.push_back(piece(at, nextSpace));
            at = nextSpace + 1;
            continue;
        }
        // A too-long last word with nothing after it takes the rest of the text.
        lines.push_back(piece(at, chars.size()));
        break;
    }
    const std::string pad(static_cast<std::size_t>(indent > 0 ? indent : 0), ' ');
    std::string out;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) out.push_back('\n');
        // Empty lines get no indent, so blank lines carry no trailing blanks.
        if (!lines[i].empty()) out += pad + lines[i];
    }
    return out;
}

std::string hangingIndent(std::string_view text, std::size_t indent) {
    std::string out;
    for (char c : text) {
        out.push_back(c);
        if (c == '\n') out.append(indent, ' ');
    }
    return out;
}

}  // namespace argparse
