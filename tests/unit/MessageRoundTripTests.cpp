/*
 * Round-trip tests for the agent message codec, driven by a seeded random generator. The generator
 * builds requests, responses and errors of every case, filling their texts from a fixed pool of
 * awkward strings. Each test encodes a generated value, decodes the bytes and compares the result
 * with the value. Requests and responses are also checked the other way, from bytes to value and
 * back to the same bytes, so every value has exactly one written form.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "CLIProtocol/MessageCoding.hpp"

using namespace morvessa;

namespace {

// Generates values of every case, with optionals present and absent and
// texts that are empty, non-ASCII, escaped on the wire or canonically
// ambiguous.
class Generator {
 public:
  // A fixed seed gives each test the same sequence of values on every run, so a failure can be
  // reproduced.
  explicit Generator(unsigned seed) : random_(seed) {}

  std::string text() {
    // The entry built with an explicit length of 5 keeps its embedded NUL byte; a plain literal
    // would end at that byte.
    static const std::vector<std::string> pool = {
        "", "a", "GitHub", "\xC3\xA9", "e\xCC\x81", "a/b", "\\\"quoted\"\\", "\xE6\x97\xA5\xE6\x9C\xAC",
        "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD", "tab\tline\nfeed\r\n", std::string("nul\0x", 5),
        "\x7F\x01", "morvessa://GitHub/password", "   "};
    return pool[pick(pool.size())];
  }
  std::optional<std::string> optionalText() {
    if (flip()) return std::nullopt;
    return text();
  }
  std::vector<std::string> texts() {
    // pick(4) yields 0 to 3, so empty lists are generated too.
    std::vector<std::string> list(pick(4));
    for (auto& t : list) t = text();
    return list;
  }
  bool flip() { return pick(2) == 0; }
  // Draws only from the first five entries of ItemKind::allCases.
  ItemKind kind() { return ItemKind::allCases[pick(5)]; }
  UUID uuid() {
    UUID id;
    // Every byte is random, so the identifiers need not follow any UUID version layout.
    for (auto& b : id.bytes) b = static_cast<std::uint8_t>(pick(256));
    return id;
  }
  Date date() {
    // The pool covers zero, negatives, a fraction with no exact binary form, a magnitude near the
    // bottom of the double range and the smallest positive subnormal.
    static const double pool[] = {0, 1.5, -1, 0.1, 1e-9, 787654321.123456, -1e300, 5e-324};
    return Date{pool[pick(std::size(pool))]};
  }
  ItemSummary summary() { return ItemSummary(uuid(), text(), kind(), optionalText()); }
  std::vector<ItemSummary> summaries() {
    std::vector<ItemSummary> list;
    for (std::size_t n = pick(4); n > 0; --n) list.push_back(summary());
    return list;
  }
  ItemDetail detail() {
    std::vector<ItemField> fields;
    for (std::size_t n = pick(4); n > 0; --n) fields.emplace_back(text(), optionalText(), flip());
    return ItemDetail(summary(), std::move(fields));
  }
  AgentStatus status() {
    std::optional<Date> until;
    if (flip()) until = date();
    return AgentStatus(optionalText(), until, optionalText());
  }

  // Cycling on index % 7 covers every request case in turn: 400 rounds give 57 full cycles plus
  // one extra read.
  AgentRequest request(std::size_t index) {
    switch (index % 7) {
      case 0: return AgentRequest::read(text(), text());
      case 1: {
        std::optional<ItemKind> k;
        if (flip()) k = kind();
        return AgentRequest::list(optionalText(), k);
      }
      case 2: return AgentRequest::item(text(), flip());
      case 3: return AgentRequest::credential(text(), optionalText());
      case 4: return AgentRequest::completeItems();
      case 5: return AgentRequest::status();
      default: return AgentRequest::lock();
    }
  }
  // index % 9 walks through all nine error cases in the same way.
  AgentError error(std::size_t index) {
    switch (index % 9) {
      case 0: return AgentError::loggedOut();
      case 1: return AgentError::biometricUnlockOff();
      case 2: return AgentError::cancelled();
      case 3: return AgentError::notFound(text());
      case 4: return AgentError::ambiguous(summaries());
      case 5: return AgentError::fieldNotFound(text(), texts());
      case 6: return AgentError::protectedItem(text());
      case 7: return AgentError::passwordHidden(text());
      default: return AgentError::failed(text());
    }
  }
  AgentResponse response(std::size_t index) {
    switch (index % 7) {
      case 0: return AgentResponse::value(text());
      case 1: return AgentResponse::items(summaries());
      case 2: return AgentResponse::item(detail());
      case 3: return AgentResponse::status(status());
      case 4: return AgentResponse::credential(optionalText(), optionalText());
      case 5: return AgentResponse::done();
      // The error inside a failure is drawn at random, not from the round index.
      default: return AgentResponse::failure(error(pick(9)));
    }
  }

 private:
  // Uniform over 0 to n - 1, so n must be at least 1.
  std::size_t pick(std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(random_); }
  std::mt19937 random_;
};

// Number of values each test generates and checks.
constexpr std::size_t rounds = 400;

}  // namespace

// Besides decode(encode(x)) == x, re-encoding the decoded value must reproduce the exact bytes, so
// the encoding is canonical.
TEST(MessageRoundTrip, Requests) {
  Generator generate(1);
  for (std::size_t i = 0; i < rounds; ++i) {
    const AgentRequest request = generate.request(i);
    const std::string bytes = encode(request);
    EXPECT_EQ(decodeRequest(bytes), request) << bytes;
    EXPECT_EQ(encode(decodeRequest(bytes)), bytes);
  }
}

TEST(MessageRoundTrip, Responses) {
  Generator generate(2);
  for (std::size_t i = 0; i < rounds; ++i) {
    const AgentResponse response = generate.response(i);
    const std::string bytes = encode(response);
    EXPECT_EQ(decodeResponse(bytes), response) << bytes;
    EXPECT_EQ(encode(decodeResponse(bytes)), bytes);
    // decodeTakenResponse receives its own copy of the bytes and must decode to the same response
    // as decodeResponse.
    EXPECT_EQ(decodeTakenResponse(std::string(bytes)), response) << bytes;
  }
}

// Errors are checked in one direction only: the decoded error must equal the error that was
// encoded.
TEST(MessageRoundTrip, Refusals) {
  Generator generate(3);
  for (std::size_t i = 0; i < rounds; ++i) {
    const AgentError error = generate.error(i);
    const std::string bytes = encode(error);
    EXPECT_EQ(decodeError(bytes), error) << bytes;
  }
}
