#include "Unicode/Unicode.hpp"

#include <memory>

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utext.h>
#include <unicode/utf8.h>

namespace unicode {

namespace {

icu::UnicodeString fromUTF8(std::string_view text) {
    return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
}

std::string toUTF8(const icu::UnicodeString& text) {
    std::string out;
    text.toUTF8String(out);
    return out;
}

bool isASCII(std::string_view text) {
    for (unsigned char c : text)
        if (c >= 0x80) return false;
    return true;
}

}  // namespace

std::string canonicalKey(std::string_view text) {
    if (isASCII(text)) return std::string(text);
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
    if (U_FAILURE(status)) return std::string(text);
    icu::UnicodeString normalized = nfd->normalize(fromUTF8(text), status);
    if (U_FAILURE(status)) return std::string(text);
    return toUTF8(normalized);
}

bool canonicallyEqual(std::string_view a, std::string_view b) {
    if (a == b) return true;
    // Two different ASCII texts are never canonically equivalent.
    if (isASCII(a) && isASCII(b)) return false;
    // Equivalence is defined for Unicode text only. Bytes that are not
    // well-formed would have to be repaired to U+FFFD to be normalized, and
    // different bytes would then compare equal to each other and to a real
    // U+FFFD; such texts are equal only byte for byte.
    if (!isValidUTF8(a) || !isValidUTF8(b)) return false;
    return canonicalKey(a) == canonicalKey(b);
}

std::vector<std::string_view> graphemes(std::string_view text) {
    std::vector<std::string_view> out;
    if (text.empty()) return out;
    if (isASCII(text)) {
        // Among ASCII characters only CR LF joins into one cluster; every
        // other boundary rule concerns scalars beyond ASCII.
        out.reserve(text.size());
        for (size_t i = 0; i < text.size(); ++i) {
            const size_t length = text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n' ? 2 : 1;
            out.push_back(text.substr(i, length));
            i += length - 1;
        }
        return out;
    }
    UErrorCode status = U_ZERO_ERROR;
    UText* ut = utext_openUTF8(nullptr, text.data(), static_cast<int64_t>(text.size()), &status);
    // Building an iterator loads and unpacks the break rules, which costs
    // far more than a short text's breaking: each thread keeps one.
    thread_local std::unique_ptr<icu::BreakIterator> cached;
    if (!cached && U_SUCCESS(status))
        cached.reset(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    icu::BreakIterator* it = cached.get();
    if (U_FAILURE(status) || !it) {
        utext_close(ut);
        // Without break data, fall back to one cluster per byte run of a scalar.
        size_t i = 0;
        while (i < text.size()) {
            size_t start = i;
            UChar32 c;
            int32_t pos = static_cast<int32_t>(i);
            U8_NEXT(reinterpret_cast<const uint8_t*>(text.data()), pos, static_cast<int32_t>(text.size()), c);
            (void)c;
            i = static_cast<size_t>(pos);
            out.push_back(text.substr(start, i - start));
        }
        return out;
    }
    it->setText(ut, status);
    int32_t start = it->first();
    for (int32_t end = it->next(); end != icu::BreakIterator::DONE; start = end, end = it->next())
        out.push_back(text.substr(static_cast<size_t>(start), static_cast<size_t>(end - start)));
    utext_close(ut);
    return out;
}

std::string lowercased(std::string_view text) {
    if (isASCII(text)) {
        std::string out(text);
        for (char& c : out)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        return out;
    }
    icu::UnicodeString s = fromUTF8(text);
    s.toLower(icu::Locale::getRoot());
    return toUTF8(s);
}

bool isValidUTF8(std::string_view text) {
    const auto* p = reinterpret_cast<const uint8_t*>(text.data());
    int64_t length = static_cast<int64_t>(text.size());
    int64_t i = 0;
    while (i < length) {
        UChar32 c;
        U8_NEXT(p, i, length, c);
        if (c < 0) return false;
    }
    return true;
}

std::string repairedUTF8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    const auto* p = reinterpret_cast<const uint8_t*>(bytes.data());
    int64_t length = static_cast<int64_t>(bytes.size());
    int64_t i = 0;
    while (i < length) {
        int64_t start = i;
        UChar32 c;
        U8_NEXT(p, i, length, c);  // skips a maximal subpart on error
        if (c < 0)
            out += "\xEF\xBF\xBD";
        else
            out.append(bytes.data() + start, static_cast<size_t>(i - start));
    }
    return out;
}

std::u32string scalars(std::string_view text) {
    std::u32string out;
    out.reserve(text.size());
    const auto* p = reinterpret_cast<const uint8_t*>(text.data());
    int64_t length = static_cast<int64_t>(text.size());
    int64_t i = 0;
    while (i < length) {
        UChar32 c;
        U8_NEXT(p, i, length, c);
        out.push_back(c < 0 ? U'\uFFFD' : static_cast<char32_t>(c));
    }
    return out;
}

void appendUTF8(std::string& out, char32_t scalar) {
    uint8_t buffer[4];
    int32_t n = 0;
    UBool error = false;
    U8_APPEND(buffer, n, 4, static_cast<UChar32>(scalar), error);
    if (error) {
        out += "\xEF\xBF\xBD";
        return;
    }
    out.append(reinterpret_cast<const char*>(buffer), static_cast<size_t>(n));
}

std::string utf8(std::u32string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char32_t c : text) appendUTF8(out, c);
    return out;
}

bool isControlOrFormat(char32_t c) {
    int8_t type = u_charType(static_cast<UChar32>(c));
    return type == U_CONTROL_CHAR || type == U_FORMAT_CHAR;
}

bool isSpaceSeparator(char32_t c) { return u_charType(static_cast<UChar32>(c)) == U_SPACE_SEPARATOR; }

bool isAlphabetic(char32_t c) { return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ALPHABETIC); }

bool isNumeric(char32_t c) {
    return u_getIntPropertyValue(static_cast<UChar32>(c), UCHAR_NUMERIC_TYPE) != U_NT_NONE;
}

bool isTrimmable(char32_t c) { return c == U'\t' || isSpaceSeparator(c); }

std::string_view trimmed(std::string_view text) {
    const auto* p = reinterpret_cast<const uint8_t*>(text.data());
    int64_t length = static_cast<int64_t>(text.size());
    int64_t begin = 0;
    while (begin < length) {
        int64_t next = begin;
        UChar32 c;
        U8_NEXT(p, next, length, c);
        if (c < 0 || !isTrimmable(static_cast<char32_t>(c))) break;
        begin = next;
    }
    int64_t end = length;
    while (end > begin) {
        // Step back to the lead byte of the last scalar (at most three
        // continuation bytes), then decode it forwards.
        int64_t previous = end - 1;
        while (previous > begin && end - previous < 4 && (p[previous] & 0xC0) == 0x80) --previous;
        int64_t next = previous;
        UChar32 c;
        U8_NEXT(p, next, end, c);
        if (next != end || c < 0 || !isTrimmable(static_cast<char32_t>(c))) break;
        end = previous;
    }
    return text.substr(static_cast<size_t>(begin), static_cast<size_t>(end - begin));
}

bool hasCharacterPrefix(std::string_view text, std::string_view prefix) {
    // In ASCII every character is one byte, except "\r\n".
    if (isASCII(text) && isASCII(prefix) && (prefix.empty() || prefix.back() != '\r'))
        return text.substr(0, prefix.size()) == prefix;
    std::vector<std::string_view> wanted = graphemes(prefix);
    std::vector<std::string_view> have = graphemes(text);
    if (have.size() < wanted.size()) return false;
    for (size_t i = 0; i < wanted.size(); ++i)
        if (!canonicallyEqual(have[i], wanted[i])) return false;
    return true;
}

std::optional<std::string_view> scalarPrefix(std::string_view text, size_t count) {
    const auto* p = reinterpret_cast<const uint8_t*>(text.data());
    int64_t length = static_cast<int64_t>(text.size());
    int64_t i = 0;
    for (size_t n = 0; n < count; ++n) {
        if (i >= length) return std::nullopt;
        UChar32 c;
        U8_NEXT(p, i, length, c);
        (void)c;
    }
    return text.substr(0, static_cast<size_t>(i));
}

}  // namespace unicode
