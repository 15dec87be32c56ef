#include "CLIProtocol/JSONPullReader.hpp"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "Unicode/Unicode.hpp"

namespace morvessa {

namespace {

// Deeper nesting than any message has is left to the tree parser, which
// keeps its own stack; this reader recurses.
constexpr int maximumDepth = 64;

// True for the bytes that end a run of plain ASCII inside a string: the
// closing quote, a backslash, a control character, and any byte beyond ASCII.
constexpr bool endsPlainRun(unsigned char c) { return c < 0x20 || c == '"' || c == '\\' || c >= 0x80; }

// The first byte in [p, end) that ends a plain run, or end.
const char* plainRunEnd(const char* p, const char* end) {
#if defined(__SSE2__)
  // Sixteen bytes at a time: as signed bytes, those below 0x20 and those
  // beyond ASCII are exactly the ones less than 0x20.
  const __m128i quote = _mm_set1_epi8('"');
  const __m128i backslash = _mm_set1_epi8('\\');
  const __m128i space = _mm_set1_epi8(0x20);
  while (end - p >= 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i ends = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, quote), _mm_cmpeq_epi8(bytes, backslash)),
                                      _mm_cmplt_epi8(bytes, space));
    const int mask = _mm_movemask_epi8(ends);
    if (mask != 0) return p + std::countr_zero(static_cast<unsigned>(mask));
    p += 16;
  }
#endif
  while (p < end && !endsPlainRun(static_cast<unsigned char>(*p))) ++p;
  return p;
}

bool inRange(const char* p, const char* end, unsigned char low, unsigned char high) {
  if (p >= end) return false;
  const auto c = static_cast<unsigned char>(*p);
  return c >= low && c <= high;
}

// The length of the well-formed UTF-8 sequence of more than one byte at p,
// or 0 when there is none (overlong forms, surrogates and scalars beyond
// U+10FFFF are ill-formed).
std::size_t sequenceLength(const char* p, const char* end) {
  const auto c = static_cast<unsigned char>(*p);
  unsigned char low = 0x80, high = 0xBF;
  std::size_t length = 0;
  if (c >= 0xC2 && c <= 0xDF) {
    length = 2;
  } else if (c >= 0xE0 && c <= 0xEF) {
    length = 3;
    if (c == 0xE0) low = 0xA0;
    if (c == 0xED) high = 0x9F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    length = 4;
    if (c == 0xF0) low = 0x90;
    if (c == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (!inRange(p + 1, end, low, high)) return 0;
  for (std::size_t i = 2; i < length; ++i) {
    if (!inRange(p + i, end, 0x80, 0xBF)) return 0;
  }
  return length;
}

}  // namespace

void JSONPullReader::literal(std::string_view word) {
  if (static_cast<std::size_t>(end_ - next_) < word.size() ||
      std::memcmp(next_, word.data(), word.size()) != 0) {
    throw Unreadable{};
  }
  next_ += word.size();
}

bool JSONPullReader::takeNull() {
  if (peek() != 'n') return false;
  literal("null");
  return true;
}

bool JSONPullReader::boolean() {
  if (peek() == 't') {
    literal("true");
    return true;
  }
  literal("false");
  return false;
}

std::string_view JSONPullReader::string() {
  expect('"');
  const char* const start = next_;
  const char* at = start;
  for (;;) {
    at = plainRunEnd(at, end_);
    if (at == end_) throw Unreadable{};
    const auto c = static_cast<unsigned char>(*at);
    if (c == '"') {
      next_ = at + 1;
      return {start, static_cast<std::size_t>(at - start)};
    }
    if (c < 0x80) break;  // a backslash or a control character
    const std::size_t length = sequenceLength(at, end_);
    if (length == 0) throw Unreadable{};
    at += length;
  }
  return escapedString(start, at);
}

// The rest of a string that holds an escape: its text goes to the buffer.
std::string_view JSONPullReader::escapedString(const char* start, const char* at) {
  buffer_.assign(start, at);
  next_ = at;
  for (;;) {
    const char* run = plainRunEnd(next_, end_);
    buffer_.append(next_, run);
    next_ = run;
    if (next_ == end_) throw Unreadable{};
    const auto c = static_cast<unsigned char>(*next_);
    if (c == '"') {
      ++next_;
      return buffer_;
    }
    if (c == '\\') {
      ++next_;
      appendEscape();
    } else if (c >= 0x80) {
      const std::size_t length = sequenceLength(next_, end_);
      if (length == 0) throw Unreadable{};
      buffer_.append(next_, length);
      next_ += length;
    } else {
      throw Unreadable{};  // a control character must be escaped
    }
  }
}

unsigned JSONPullReader::hexQuad() {
  if (end_ - next_ < 4) throw Unreadable{};
  unsigned value = 0;
  for (int i = 0; i < 4; ++i) {
    const char c = *next_++;
    unsigned digit;
    if (c >= '0' && c <= '9') {
      digit = static_cast<unsigned>(c - '0');
    } else if (c >= 'a' && c <= 'f') {
      digit = static_cast<unsigned>(c - 'a' + 10);
    } else if (c >= 'A' && c <= 'F') {
      digit = static_cast<unsigned>(c - 'A' + 10);
    } else {
      throw Unreadable{};
    }
    value = value << 4 | digit;
  }
  return value;
}

// The escape after a backslash, decoded into the buffer.
void JSONPullReader::appendEscape() {
  if (next_ == end_) throw Unreadable{};
  const char c = *next_++;
  switch (c) {
    case '"': buffer_ += '"'; return;
    case '\\': buffer_ += '\\'; return;
    case '/': buffer_ += '/'; return;
    case 'b': buffer_ += '\b'; return;
    case 'f': buffer_ += '\f'; return;
    case 'n': buffer_ += '\n'; return;
    case 'r': buffer_ += '\r'; return;
    case 't': buffer_ += '\t'; return;
    case 'u': break;
    default: throw Unreadable{};
  }
  const unsigned unit = hexQuad();
  if (unit >= 0xDC00 && unit <= 0xDFFF) throw Unreadable{};  // a lone low surrogate
  if (unit < 0xD800 || unit > 0xDBFF) {
    unicode::appendUTF8(buffer_, unit);
    return;
  }
  // A high surrogate is only text together with the low one after it.
  if (end_ - next_ < 2 || next_[0] != '\\' || next_[1] != 'u') throw Unreadable{};
  next_ += 2;
  const unsigned low = hexQuad();
  if (low < 0xDC00 || low > 0xDFFF) throw Unreadable{};
  unicode::appendUTF8(buffer_, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
}

double JSONPullReader::number() {
  const double value = anyNumber();
  if (value == 0) throw Unreadable{};
  return value;
}

double JSONPullReader::anyNumber() {
  skipBlanks();
  const char* const start = next_;
  const char* at = next_;
  const auto digits = [&] {
    const char* const first = at;
    while (at < end_ && *at >= '0' && *at <= '9') ++at;
    return at != first;
  };
  if (at < end_ && *at == '-') ++at;
  if (at < end_ && *at == '0') {
    ++at;
  } else if (!digits()) {
    throw Unreadable{};
  }
  if (at < end_ && *at == '.') {
    ++at;
    if (!digits()) throw Unreadable{};
  }
  if (at < end_ && (*at == 'e' || *at == 'E')) {
    ++at;
    if (at < end_ && (*at == '+' || *at == '-')) ++at;
    if (!digits()) throw Unreadable{};
  }
  // Correctly rounded, as strtod rounds a fraction and as the conversion of
  // a 64-bit integer rounds a whole number.
  double value = 0;
  const auto [last, error] = std::from_chars(start, at, value);
  if (error != std::errc{} || last != at || !std::isfinite(value)) throw Unreadable{};
  next_ = at;
  return value;
}

void JSONPullReader::skipValue() {
  if (++depth_ > maximumDepth) throw Unreadable{};
  switch (peek()) {
    case '"': string(); break;
    case '{': object([this](std::string_view) { skipValue(); }); break;
    case '[': array([this] { skipValue(); }); break;
    case 't': literal("true"); break;
    case 'f': literal("false"); break;
    case 'n': literal("null"); break;
    default: anyNumber();  // its value is of no matter, zero included
  }
  --depth_;
}

void JSONPullReader::end() {
  skipBlanks();
  if (next_ != end_) throw Unreadable{};
}

}  // namespace morvessa
