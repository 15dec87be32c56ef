#include "MorvessaCLI/Parsing/EnvFile.hpp"

#include <algorithm>
#include <optional>

#include "Unicode/Unicode.hpp"

namespace morvessa::EnvFile {

namespace {

// Length in bytes of the line break that starts at `i`, or 0. A line break is
// one of LF, VT, FF, CR, NEL, LS and PS; each of them is a user-perceived
// character of its own (no other scalar joins it, by the grapheme cluster
// rules for controls), except that CR LF is one character. So cutting at these
// scalars is cutting at the line-break characters.
size_t lineBreakLength(std::string_view text, size_t i) {
    const auto byte = [&](size_t k) { return k < text.size() ? static_cast<unsigned char>(text[k]) : 0u; };
    unsigned char b = byte(i);
    if (b == '\r') return byte(i + 1) == '\n' ? 2 : 1;
    if (b >= '\n' && b <= '\f') return 1;
    if (b == 0xC2 && byte(i + 1) == 0x85) return 2;                                    // U+0085
    if (b == 0xE2 && byte(i + 1) == 0x80 && (byte(i + 2) == 0xA8 || byte(i + 2) == 0xA9)) return 3;  // U+2028, U+2029
    return 0;
}

bool isASCII(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// The user-perceived characters of a piece of one line. A line holds no
// carriage return, so an ASCII piece is one character per byte and needs no
// segmentation.
std::vector<std::string_view> characters(std::string_view text) {
    if (!isASCII(text)) return unicode::graphemes(text);
    std::vector<std::string_view> out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) out.push_back(text.substr(i, 1));
    return out;
}

// Byte offset of character `index` in `text`, whose characters are `chars`.
size_t offsetOf(std::string_view text, const std::vector<std::string_view>& chars, size_t index) {
    return index < chars.size() ? static_cast<size_t>(chars[index].data() - text.data()) : text.size();
}

// The value part after the first "=", already trimmed: quotation marks
// removed, or a " #" comment cut.
std::string_view valueOf(std::string_view value) {
    const auto chars = characters(value);
    if (chars.size() >= 2 && (chars.front() == "\"" || chars.front() == "'") && chars.back() == chars.front()) {
        size_t begin = chars.front().size();
        size_t end = value.size() - chars.back().size();
        return value.substr(begin, end - begin);
    }
    for (size_t i = 0; i + 1 < chars.size(); ++i)
        if (chars[i] == " " && chars[i + 1] == "#") return unicode::trimmed(value.substr(0, offsetOf(value, chars, i)));
    return value;
}

struct Pair {
    std::string_view name;
    std::string_view value;
};

std::optional<Pair> parseLine(std::string_view rawLine) {
    std::string_view line = unicode::trimmed(rawLine);
    if (line.empty()) return std::nullopt;
    auto chars = characters(line);
    if (chars.front() == "#") return std::nullopt;

    static constexpr std::string_view exportWord[] = {"e", "x", "p", "o", "r", "t", " "};
    size_t first = 0;
    if (chars.size() >= std::size(exportWord) && std::equal(std::begin(exportWord), std::end(exportWord), chars.begin()))
        first = std::size(exportWord);

    auto equals = std::find(chars.begin() + static_cast<std::ptrdiff_t>(first), chars.end(), "=");
    if (equals == chars.end()) return std::nullopt;

    size_t nameBegin = offsetOf(line, chars, first);
    size_t equalsAt = static_cast<size_t>(equals->data() - line.data());
    std::string_view name = unicode::trimmed(line.substr(nameBegin, equalsAt - nameBegin));
    if (name.empty()) return std::nullopt;
    std::string_view value = unicode::trimmed(line.substr(equalsAt + equals->size()));
    return Pair{name, valueOf(value)};
}

}  // namespace

void forEachAssignment(std::string_view text,
                       const std::function<void(std::string_view name, std::string_view value)>& visit) {
    size_t lineStart = 0;
    size_t i = 0;
    while (i <= text.size()) {
        size_t breakLength = i < text.size() ? lineBreakLength(text, i) : 1;
        if (breakLength == 0) {
            ++i;
            continue;
        }
        if (i > lineStart)
            if (auto pair = parseLine(text.substr(lineStart, i - lineStart))) visit(pair->name, pair->value);
        i += breakLength;
        lineStart = i;
    }
}

std::vector<Assignment> parse(std::string_view text) {
    std::vector<Assignment> out;
    forEachAssignment(text, [&](std::string_view name, std::string_view value) {
        out.push_back({std::string(name), std::string(value)});
    });
    return out;
}

}  // namespace morvessa::EnvFile
