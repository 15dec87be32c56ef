#include "Unicode/VisibleControls.hpp"

#include <cstdint>

#include <unicode/utf8.h>

namespace unicode {
namespace {

constexpr char hexDigits[] = "0123456789abcdef";

void appendHex(std::string& out, unsigned value) {
    out += hexDigits[(value >> 4) & 0xF];
    out += hexDigits[value & 0xF];
}

bool isEscapedByte(unsigned char c) { return (c < 0x20 && c != '\t' && c != '\n') || c == 0x7F; }

bool isC1Byte(unsigned char c) { return c >= 0x80 && c <= 0x9F; }

}  // namespace

std::string visibleControls(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    const auto* p = reinterpret_cast<const uint8_t*>(text.data());
    const int64_t length = static_cast<int64_t>(text.size());
    int64_t i = 0;
    while (i < length) {
        const int64_t start = i;
        UChar32 c;
        U8_NEXT(p, i, length, c);  // an ill-formed sequence is skipped as its maximal subpart
        if (c >= 0 && c < 0x80) {
            if (isEscapedByte(static_cast<unsigned char>(c))) {
                out += "\\x";
                appendHex(out, static_cast<unsigned>(c));
            } else {
                out += static_cast<char>(c);
            }
        } else if (c >= 0x80 && c <= 0x9F) {
            out += "\\u{";
            appendHex(out, static_cast<unsigned>(c));
            out += '}';
        } else if (c >= 0) {
            out.append(text.data() + start, static_cast<size_t>(i - start));
        } else {
            // Bytes that are no character: only those a terminal may read as
            // C1 controls are escaped; the others it shows as replacement
            // characters, or as printable Latin-1 in an 8-bit mode.
            for (int64_t k = start; k < i; ++k) {
                if (isC1Byte(p[k])) {
                    out += "\\x";
                    appendHex(out, p[k]);
                } else {
                    out += static_cast<char>(p[k]);
                }
            }
        }
    }
    return out;
}

}  // namespace unicode
