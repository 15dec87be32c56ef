// A strict JSON reader that hands out one token at a time, so that a reply
// can be read straight into its records without building a JSON tree.
//
// It reads only text that the tree parser (WireJSON) also accepts, and gives
// the same strings: UTF-8 checked, escapes and surrogate pairs decoded. What
// it does not read, it refuses by throwing Unreadable: malformed JSON, and
// also well-formed JSON that it leaves to the tree parser (a byte order
// mark, nesting deeper than any message has, a number read for its value
// that is zero, and numbers out of range). A caller that catches Unreadable
// reads the text again with the tree parser, which then gives the answer or
// the exact error.
#pragma once

#include <string>
#include <string_view>

namespace morvessa {

class JSONPullReader {
 public:
  // The text is not one that this reader reads; see above.
  struct Unreadable {};

  explicit JSONPullReader(std::string_view text)
      : next_(text.data()), end_(text.data() + text.size()) {}

  // The next token's first byte, blanks skipped, without taking it.
  char peek() {
    skipBlanks();
    if (next_ == end_) throw Unreadable{};
    return *next_;
  }
  // Takes the next token, which must be the single byte `token`.
  void expect(char token) {
    if (peek() != token) throw Unreadable{};
    ++next_;
  }
  // Takes the next token when it is the single byte `token`.
  bool take(char token) {
    if (peek() != token) return false;
    ++next_;
    return true;
  }
  // Takes the next token when it is null.
  bool takeNull();

  // The next token as a string. The view stays valid until the next call
  // (it points into the text, or into a buffer when there were escapes).
  std::string_view string();
  bool boolean();
  // The next token as a number, as a 64-bit floating-point value rounded as
  // the tree parser rounds it. Zero, and numbers beyond the range of a
  // double, are left to the tree parser (it reads "-0" as the integer 0).
  double number();
  // Takes the next value whole, checking it as strictly.
  void skipValue();
  // Nothing but blanks is left.
  void end();
  // The number of bytes not read yet.
  std::size_t remaining() const { return static_cast<std::size_t>(end_ - next_); }

  // Reads an object: `member(key)` is called with the reader at the value
  // of each member, in the text's order, and must take that value. The key's
  // view lasts only until the value is read.
  template <typename Member>
  void object(Member&& member) {
    expect('{');
    if (take('}')) return;
    do {
      const std::string_view key = string();
      expect(':');
      member(key);
    } while (take(','));
    expect('}');
  }

  // Reads an array: `element()` is called with the reader at each element.
  template <typename Element>
  void array(Element&& element) {
    expect('[');
    if (take(']')) return;
    do element();
    while (take(','));
    expect(']');
  }

 private:
  void skipBlanks() {
    while (next_ < end_ && (*next_ == ' ' || *next_ == '\t' || *next_ == '\n' || *next_ == '\r')) ++next_;
  }
  std::string_view escapedString(const char* start, const char* at);
  void appendEscape();
  unsigned hexQuad();
  void literal(std::string_view word);
  // A number as number() reads it, zero included.
  double anyNumber();

  const char* next_;
  const char* end_;
  std::string buffer_;
  int depth_ = 0;
};

}  // namespace morvessa
