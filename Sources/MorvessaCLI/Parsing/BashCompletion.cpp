#include "MorvessaCLI/Parsing/BashCompletion.hpp"

#include "Unicode/Unicode.hpp"

namespace morvessa {

namespace {

bool isLetterOrNumber(char32_t c) { return unicode::isAlphabetic(c) || unicode::isNumeric(c); }

bool isASCIILetterOrDigit(char32_t c) {
    return (c >= U'0' && c <= U'9') || (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z');
}

}  // namespace

std::optional<std::string> BashCompletion::word(std::string_view name) {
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
