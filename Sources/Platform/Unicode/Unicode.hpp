// Unicode facilities the tool needs, on top of ICU: canonical equivalence,
// user-perceived characters (extended grapheme clusters), locale-independent
// lower-casing, and the character properties that trimming, escaping and
// line splitting depend on. All texts are UTF-8.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace unicode {

// Whole-text equality under canonical equivalence ("é" precomposed equals
// "e" + U+0301). Case-sensitive. Equal bytes compare equal without ICU; a
// text that is not well-formed UTF-8 equals only the same bytes.
bool canonicallyEqual(std::string_view a, std::string_view b);

// The text in Normalization Form D, for use as a comparison key.
std::string canonicalKey(std::string_view text);

// The text split into extended grapheme clusters; the views point into
// `text`. "\r\n" is one cluster. For short texts: the list takes sixteen
// bytes a character; GraphemeCursor walks a text of any length.
std::vector<std::string_view> graphemes(std::string_view text);

// The extended grapheme clusters of a text one after the other, without a
// list of them: its memory does not grow with the text. Between two ASCII
// scalars (other than CR LF) there is always a boundary, so ASCII runs are
// walked without the break rules. Not copyable; one cursor per thread of use.
class GraphemeCursor {
public:
    explicit GraphemeCursor(std::string_view text);
    ~GraphemeCursor();
    GraphemeCursor(const GraphemeCursor&) = delete;
    GraphemeCursor& operator=(const GraphemeCursor&) = delete;

    // The next cluster; an empty view once the text is used up.
    std::string_view next();
    // Where the next cluster begins, in bytes from the start of the text.
    size_t position() const { return position_; }
    // True when a cluster boundary stands at byte `offset` (the start and
    // the end of the text are boundaries). Does not move the cursor.
    bool isBoundary(size_t offset);

private:
    struct BreakRules;
    BreakRules& rules(size_t offset, size_t context);

    std::string_view text_;
    size_t position_ = 0;
    std::unique_ptr<BreakRules> rules_;  // only once a scalar beyond ASCII needs them
};

// Full lower-case mapping that does not depend on the user's locale.
std::string lowercased(std::string_view text);

// True when `text` is well-formed UTF-8.
bool isValidUTF8(std::string_view text);
bool isASCII(std::string_view text);  // every byte below 0x80

// `bytes` decoded as UTF-8 with each ill-formed sequence replaced by U+FFFD
// (maximal subparts, as the Unicode standard recommends).
std::string repairedUTF8(std::string_view bytes);

// The Unicode scalars of a well-formed UTF-8 text (ill-formed bytes become
// U+FFFD), and the way back.
std::u32string scalars(std::string_view text);
std::string utf8(std::u32string_view scalars);
void appendUTF8(std::string& out, char32_t scalar);

// Character properties of one scalar.
bool isControlOrFormat(char32_t c);  // general category Cc or Cf
bool isSpaceSeparator(char32_t c);   // general category Zs
bool isAlphabetic(char32_t c);       // the Alphabetic property
bool isNumeric(char32_t c);          // Numeric_Type other than None

// The trimming set of env files and `run`: tab and every space separator.
bool isTrimmable(char32_t c);
// `text` without leading and trailing scalars of the trimming set.
std::string_view trimmed(std::string_view text);

// True when `text` begins with `prefix`, compared as whole user-perceived
// characters under canonical equivalence: "e" + U+0301 begins with "é", but
// "é" does not begin with "e". Every text begins with the empty prefix.
bool hasCharacterPrefix(std::string_view text, std::string_view prefix);

// The first `count` Unicode scalars of `text` (an ill-formed sequence counts
// as one), or nothing when the text holds fewer.
std::optional<std::string_view> scalarPrefix(std::string_view text, size_t count);

}  // namespace unicode
