#include "Unicode/Unicode.hpp"

#include <algorithm>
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

}  // namespace

bool isASCII(std::string_view text) {
    for (unsigned char c : text)
        if (c >= 0x80) return false;
    return true;
}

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

// ICU's break rules over the UTF-8 text itself (no copy), or over a window of
// it: ICU counts offsets in 32 bits. Building an iterator loads and unpacks
// the rules, which costs far more than a short text's breaking, so each thread
// keeps one; a second cursor alive at the same time on that thread gets a
// clone.
struct GraphemeCursor::BreakRules {
    static constexpr size_t windowLength = size_t{1} << 30;

    size_t base = 0;    // where the window begins in the cursor's text
    size_t length = 0;  // and its length
    UText* text = nullptr;
    icu::BreakIterator* iterator = nullptr;
    std::unique_ptr<icu::BreakIterator> clone;
    bool borrowed = false;

    static std::unique_ptr<icu::BreakIterator>& cached() {
        thread_local std::unique_ptr<icu::BreakIterator> iterator;
        return iterator;
    }
    static bool& cachedInUse() {
        thread_local bool inUse = false;
        return inUse;
    }

    BreakRules(std::string_view whole, size_t from)
        : base(from), length(std::min(windowLength, whole.size() - from)) {
        const std::string_view bytes = whole.substr(base, length);
        UErrorCode status = U_ZERO_ERROR;
        text = utext_openUTF8(nullptr, bytes.data(), static_cast<int64_t>(bytes.size()), &status);
        if (U_FAILURE(status)) return;
        auto& shared = cached();
        if (!shared) shared.reset(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
        if (U_FAILURE(status) || !shared) return;
        if (!cachedInUse()) {
            iterator = shared.get();
            borrowed = cachedInUse() = true;
        } else {
            clone.reset(shared->clone());
            iterator = clone.get();
        }
        if (iterator) iterator->setText(text, status);
        if (U_FAILURE(status)) iterator = nullptr;
    }
    // The first boundary after `offset` (in the cursor's text, inside the window).
    size_t following(size_t offset) {
        const int32_t end = iterator->following(static_cast<int32_t>(offset - base));
        return end < 0 ? base + length : base + static_cast<size_t>(end);
    }

    ~BreakRules() {
        if (borrowed) cachedInUse() = false;
        utext_close(text);
    }
};

GraphemeCursor::GraphemeCursor(std::string_view text) : text_(text) {}
GraphemeCursor::~GraphemeCursor() = default;

// Rules whose window holds `offset`, with `context` bytes before it where
// the text has them (the rules look back from a boundary they are asked about).
GraphemeCursor::BreakRules& GraphemeCursor::rules(size_t offset, size_t context) {
    const size_t wanted = std::min(context, offset);
    const bool covers = rules_ && offset >= rules_->base && offset - rules_->base < rules_->length &&
                        (rules_->base == 0 || offset - rules_->base >= wanted);
    if (!covers) {
        rules_.reset();  // one window at a time, so that the thread's iterator is free again
        rules_ = std::make_unique<BreakRules>(text_, offset - wanted);
    }
    return *rules_;
}

std::string_view GraphemeCursor::next() {
    const size_t start = position_;
    if (start >= text_.size()) return {};
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text_[i]); };
    size_t end;
    if (byte(start) < 0x80 && (start + 1 == text_.size() || byte(start + 1) < 0x80)) {
        // Among ASCII characters only CR LF joins into one cluster; every
        // other boundary rule concerns scalars beyond ASCII.
        end = start + (byte(start) == '\r' && start + 1 < text_.size() && byte(start + 1) == '\n' ? 2 : 1);
    } else if (BreakRules* r = &rules(start, 0); r->iterator) {
        end = r->following(start);
        // A cluster that runs to the end of a window may go on beyond it.
        if (end == r->base + r->length && end < text_.size() && start != r->base) {
            rules_.reset();
            rules_ = std::make_unique<BreakRules>(text_, start);
            if (rules_->iterator) end = rules_->following(start);
        }
    } else {
        // Without break data, one cluster per scalar.
        int64_t i = static_cast<int64_t>(start);
        UChar32 c;
        U8_NEXT(reinterpret_cast<const uint8_t*>(text_.data()), i, static_cast<int64_t>(text_.size()), c);
        (void)c;
        end = static_cast<size_t>(i);
    }
    position_ = end;
    return text_.substr(start, end - start);
}

bool GraphemeCursor::isBoundary(size_t offset) {
    if (offset == 0 || offset >= text_.size()) return true;
    const auto before = static_cast<unsigned char>(text_[offset - 1]);
    const auto after = static_cast<unsigned char>(text_[offset]);
    if (before < 0x80 && after < 0x80) return !(before == '\r' && after == '\n');
    constexpr size_t lookBack = size_t{1} << 20;
    if (BreakRules& r = rules(offset, lookBack); r.iterator)
        return r.iterator->isBoundary(static_cast<int32_t>(offset - r.base));
    return (after & 0xC0) != 0x80;  // without break data, every scalar
}

std::vector<std::string_view> graphemes(std::string_view text) {
    std::vector<std::string_view> out;
    if (text.empty()) return out;
    if (isASCII(text)) out.reserve(text.size());
    GraphemeCursor cursor(text);
    for (std::string_view character = cursor.next(); !character.empty(); character = cursor.next())
        out.push_back(character);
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
    const auto* p = reinterpret_cast<const uint8_t*>(bytes.data());
    const int64_t length = static_cast<int64_t>(bytes.size());
    // Each ill-formed sequence of one to three bytes becomes three: measured
    // first, so that a long text is written once into memory of its final size.
    const auto forEachPiece = [&](auto&& piece) {
        int64_t i = 0;
        while (i < length) {
            const int64_t start = i;
            UChar32 c;
            U8_NEXT(p, i, length, c);  // skips a maximal subpart on error
            piece(start, i, c < 0);
        }
    };
    size_t size = 0;
    forEachPiece([&](int64_t start, int64_t end, bool illFormed) {
        size += illFormed ? 3 : static_cast<size_t>(end - start);
    });
    std::string out;
    out.reserve(size);
    forEachPiece([&](int64_t start, int64_t end, bool illFormed) {
        if (illFormed)
            out += "\xEF\xBF\xBD";
        else
            out.append(bytes.data() + start, static_cast<size_t>(end - start));
    });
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
