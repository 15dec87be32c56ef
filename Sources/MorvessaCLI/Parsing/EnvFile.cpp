#include "MorvessaCLI/Parsing/EnvFile.hpp"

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

// Where the user-perceived characters of a piece of one line begin and end.
// The cursor answers between two ASCII scalars at once (a line holds no
// carriage return, the one ASCII scalar that joins the next) and asks the
// break rules elsewhere, without a list of the line's characters: a line may
// be as long as the file.
class Characters {
public:
    explicit Characters(std::string_view text) : text_(text), cursor_(text) {}

    bool boundaryAt(size_t i) const { return cursor_.isBoundary(i); }

    // The ASCII text `what` stands at byte `i` as whole characters.
    bool hasAt(size_t i, std::string_view what) const {
        return text_.substr(i).starts_with(what) && boundaryAt(i) && boundaryAt(i + what.size());
    }

    // The first place from `from` on where `what` stands as whole characters.
    size_t find(std::string_view what, size_t from = 0) const {
        for (size_t i = text_.find(what, from); i != std::string_view::npos; i = text_.find(what, i + 1))
            if (hasAt(i, what)) return i;
        return std::string_view::npos;
    }

private:
    std::string_view text_;
    mutable unicode::GraphemeCursor cursor_;
};

// The value part after the first "=", already trimmed: quotation marks
// removed, or a " #" comment cut.
std::string_view valueOf(std::string_view value) {
    Characters characters(value);
    if (value.size() >= 2) {
        std::string_view mark = value.substr(0, 1);
        if ((mark == "\"" || mark == "'") && characters.hasAt(0, mark) && characters.hasAt(value.size() - 1, mark))
            return value.substr(1, value.size() - 2);
    }
    size_t comment = characters.find(" #");
    if (comment != std::string_view::npos) return unicode::trimmed(value.substr(0, comment));
    return value;
}

struct Pair {
    std::string_view name;
    std::string_view value;
};

std::optional<Pair> parseLine(std::string_view rawLine) {
    std::string_view line = unicode::trimmed(rawLine);
    if (line.empty()) return std::nullopt;
    Characters characters(line);
    if (characters.hasAt(0, "#")) return std::nullopt;

    constexpr std::string_view exportWord = "export ";
    size_t nameBegin = characters.hasAt(0, exportWord) ? exportWord.size() : 0;
    size_t equals = characters.find("=", nameBegin);
    if (equals == std::string_view::npos) return std::nullopt;

    std::string_view name = unicode::trimmed(line.substr(nameBegin, equals - nameBegin));
    if (name.empty()) return std::nullopt;
    return Pair{name, valueOf(unicode::trimmed(line.substr(equals + 1)))};
}

}  // namespace

void forEachAssignment(std::string_view text,
                       const std::function<void(std::string_view name, std::string_view value)>& visit) {
    const char* bytes = text.data();
    const size_t size = text.size();
    size_t lineStart = 0;
    size_t i = 0;
    while (i <= size) {
        // Every line break begins with one of these bytes.
        while (i < size && static_cast<unsigned char>(bytes[i]) > '\r' && bytes[i] != '\xC2' && bytes[i] != '\xE2') ++i;
        size_t breakLength = i < size ? lineBreakLength(text, i) : 1;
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
