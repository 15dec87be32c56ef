#include "MorvessaCLI/Parsing/BashCompletion.hpp"

#include <array>

#include "Unicode/Unicode.hpp"

namespace morvessa {

namespace {

bool isLetterOrNumber(char32_t c) { return unicode::isAlphabetic(c) || unicode::isNumeric(c); }

constexpr bool isASCIILetterOrDigit(char32_t c) {
    return (c >= U'0' && c <= U'9') || (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z');
}

// What the word does with each byte of a name in ASCII. In ASCII every
// character is one byte (CR LF, the one pair that joins, is made of
// controls), the controls are the bytes below 0x20 and 0x7F, and the only
// letters and numbers are 0-9, A-Z and a-z.
enum ByteClass : unsigned char { copied = 0, escaped = 1, control = 2, beyondASCII = 4 };

constexpr std::array<unsigned char, 256> byteClasses = [] {
    std::array<unsigned char, 256> classes{};
    for (unsigned c = 0; c < 256; ++c) {
        if (c >= 0x80) {
            classes[c] = beyondASCII;
        } else if (c < 0x20 || c == 0x7F) {
            classes[c] = control;
        } else {
            classes[c] = isASCIILetterOrDigit(c) ? copied : escaped;
        }
    }
    return classes;
}();

}  // namespace

std::optional<std::string> BashCompletion::word(std::string_view name) {
    unsigned char seen = 0;
    std::size_t escapes = 0;
    for (unsigned char c : name) {
        seen |= byteClasses[c];
        escapes += byteClasses[c] & escaped;
    }
    if (seen & beyondASCII) return wordByCharacters(name);
    if (seen & control) return std::nullopt;
    // Every byte that needs one gets the backslash already in place before it
    // (its class is 1, the others' 0).
    std::string out(name.size() + escapes, '\\');
    char* next = out.data();
    for (unsigned char c : name) {
        next += byteClasses[c];
        *next++ = static_cast<char>(c);
    }
    return out;
}

std::optional<std::string> BashCompletion::wordByCharacters(std::string_view name) {
    // bash would show a control or format character as a raw byte sequence,
    // or act on it (tab, line feed); such names are left out.
    for (char32_t c : unicode::scalars(name))
        if (unicode::isControlOrFormat(c)) return std::nullopt;

    std::string out;
    out.reserve(name.size() * 2);
    for (std::string_view character : unicode::graphemes(name)) {
        // What the character is depends on its first scalar; combining marks
        // after it do not matter.
        std::u32string scalars = unicode::scalars(character);
        if (!isLetterOrNumber(scalars[0])) out += '\\';
        unicode::appendUTF8(out, scalars[0]);
        // A prepended letter (U+0D4E, say) joins the next character into its
        // own, even a blank or ";". bash reads those bytes on their own, so
        // each such ASCII character gets its own backslash too.
        for (size_t i = 1; i < scalars.size(); ++i) {
            if (scalars[i] < 0x80 && !isASCIILetterOrDigit(scalars[i])) out += '\\';
            unicode::appendUTF8(out, scalars[i]);
        }
    }
    return out;
}

}  // namespace morvessa
