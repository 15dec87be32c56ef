// Replies read straight from their bytes must give exactly what the tree
// decoder gives: the same records byte for byte, or, for every reply that the
// direct reader leaves to it, the same answer or the same error.
#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "CLIProtocol/DirectDecoding.hpp"
#include "CLIProtocol/MessageCoding.hpp"

using namespace morvessa;

namespace {

// The answer or the error of one reading, in a form that compares exactly:
// the answer as its wire text (the records' bytes, not their canonical
// equality), the error by kind, type, coding path and description.
struct Outcome {
  std::optional<std::string> answer;
  std::optional<DecodingError::Kind> kind;
  std::string type;
  std::vector<std::string> path;
  std::string description;
  bool operator==(const Outcome&) const = default;
};

template <typename Read>
Outcome outcome(Read read) {
  Outcome result;
  try {
    result.answer = encode(read());
  } catch (const DecodingError& error) {
    result.kind = error.kind();
    result.type = error.type();
    result.path = error.codingPath();
    result.description = error.description();
  }
  return result;
}

std::ostream& operator<<(std::ostream& out, const Outcome& o) {
  if (o.answer) return out << "answer " << *o.answer;
  out << "error " << static_cast<int>(*o.kind) << " " << o.type << " at";
  for (const std::string& key : o.path) out << " " << key;
  return out << ": " << o.description;
}

// Every way of reading `bytes` gives the tree decoder's outcome.
void expectSameOutcome(const std::string& bytes) {
  const Outcome byTree = outcome([&] { return decodeResponseByTree(bytes); });
  EXPECT_EQ(outcome([&] { return decodeResponseByWholeTree(bytes); }), byTree) << bytes;
  EXPECT_EQ(outcome([&] { return decodeResponse(bytes); }), byTree) << bytes;
  EXPECT_EQ(outcome([&] { return decodeTakenResponse(std::string(bytes)); }), byTree) << bytes;
  if (std::optional<AgentResponse> direct = decodeResponseDirectly(bytes)) {
    ASSERT_TRUE(byTree.answer.has_value()) << bytes;
    EXPECT_EQ(encode(*direct), *byTree.answer) << bytes;
    EXPECT_TRUE(*direct == decodeResponseByTree(bytes)) << bytes;
  }
}

#define ID "E621E1F8-C36C-495A-93FC-0C247A3E6E5F"

struct Case {
  std::string bytes;
  bool direct;  // read without the tree
};

// Replies the direct reader reads itself, and replies it leaves to the tree
// decoder (which then answers or fails).
const Case cases[] = {
    {R"({"items":{"_0":[]}})", true},
    {R"({"items":{"_0":[{"id":")" ID R"(","kind":"login","name":"GitHub","username":"me"}]}})", true},
    // Members in any order, extra members of every kind but numbers, blanks.
    {R"({"items":{"_0":[{"username":"me","name":"GitHub","kind":"ssh-key","id":"e621e1f8-c36c-495a-93fc-0c247a3e6e5f"}]}})", true},
    {R"({"x":{"items":[]},"items":{"y":[true,false,null,"s",{}],"_0":[{"id":")" ID R"(","kind":"card","name":"n","extra":{"a":[[]]}}]},"z":"w"})", true},
    {" \t\r\n{ \"items\" : { \"_0\" : [ { \"id\" : \"" ID "\" , \"kind\" : \"note\" , \"name\" : \"n\" } ] } } \n", true},
    // Escapes, surrogate pairs, text beyond ASCII.
    {R"({"value":{"_0":"a\"b\\c\/d\b\f\n\r\te"}})", true},
    {R"({"value":{"_0":"\u00e9\u20AC\ud83d\udd11\uD83D\uDD11 \u0041"}})", true},
    {"{\"value\":{\"_0\":\"Caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x94\x91 \xF4\x8F\xBF\xBF \xEF\xBF\xBF\"}}", true},
    {R"({"value":{"_0":"nul \u0000 inside"}})", true},
    {R"({"\u0076alue":{"\u005f0":"escaped keys"}})", true},
    {"{\"value\":{\"_0\":\"" + std::string(100, 'x') + "\\n" + std::string(40, 'y') + "\xC3\xA9\"}}", true},
    // Null optionals; present empty texts.
    {R"({"items":{"_0":[{"id":")" ID R"(","kind":"login","name":"","username":null}]}})", true},
    {R"({"items":{"_0":[{"id":")" ID R"(","kind":"login","name":"","username":""}]}})", true},
    {R"({"credential":{"username":null,"password":"p"}})", true},
    {R"({"credential":{}})", true},
    {R"({"status":{"_0":{"account":"a","authorizedUntil":null,"sshAuthSock":null}}})", true},
    {R"({"done":{"x":{"y":[null]}}})", true},
    {R"({"item":{"_0":{"fields":[{"isSecret":true,"name":"password","value":"s"},{"name":"url","isSecret":false,"value":null}],"summary":{"id":")" ID R"(","kind":"login","name":"GitHub"}}}})", true},
    {R"({"item":{"_0":{"fields":[],"summary":{"id":")" ID R"(","kind":"login","name":"GitHub"}}}})", true},
    // Nested error answers.
    {R"({"failure":{"_0":{"notFound":{"_0":"x"}}}})", true},
    {R"({"failure":{"_0":{"loggedOut":{"x":1}}}})", true},
    {R"({"failure":{"_0":{"cancelled":{}}}})", true},
    {R"({"failure":{"_0":{"ambiguous":{"_0":[{"id":")" ID R"(","kind":"login","name":"a"},{"id":")" ID R"(","kind":"note","name":"b"}]}}}})", true},
    {R"({"failure":{"_0":{"fieldNotFound":{"available":["username","url"],"_0":"otp"}}}})", true},
    {R"({"failure":{"_0":{}}})", false},
    {R"({"failure":{"_0":{"notFound":{"_0":"x"},"failed":{"_0":"y"}}}})", false},
    {R"({"failure":{"_0":{"fieldNotFound":{"_0":"otp"}}}})", false},
    {R"({"failure":{"_0":{"ambiguous":{"_0":[{"id":"nope","kind":"login","name":"a"}]}}}})", false},
    // Duplicate keys, at every level.
    {R"({"value":{"_0":"a"},"value":{"_0":"b"}})", false},
    {R"({"value":{"_0":"a","_0":"b"}})", false},
    {R"({"items":{"_0":[{"id":")" ID R"(","kind":"login","name":"a","name":"b"}]}})", false},
    {R"({"items":{"_0":[{"id":")" ID R"(","kind":"login","name":"a","username":null,"username":"u"}]}})", false},
    {R"({"status":{"_0":{"account":"a","account":"b"}}})", false},
    {R"({"status":{"_0":{"authorizedUntil":1,"authorizedUntil":2}}})", false},
    {R"({"credential":{"password":"a","password":"b"}})", false},
    {R"({"item":{"_0":{"fields":[],"fields":[],"summary":{"id":")" ID R"(","kind":"login","name":"a"}}}})", false},
    {R"({"item":{"_0":{"fields":[{"name":"a","isSecret":true,"isSecret":false}],"summary":{"id":")" ID R"(","kind":"login","name":"a"}}}})", false},
    {R"({"failure":{"_0":{"notFound":{"_0":"x"},"notFound":{"_0":"y"}}}})", false},
    {R"({"failure":{"_0":{"fieldNotFound":{"_0":"x","available":[],"available":["a"]}}}})", false},
    // Inside members that are skipped, a duplicate changes nothing.
    {R"({"done":{"x":{"a":1,"a":2}}})", true},
    {R"({"x":{"a":1,"a":[]},"x":2,"done":{}})", true},
    // Wrong shapes: missing, null or mistyped values; bad ids and kinds.
    {R"({})", false},
    {R"({"Value":{"_0":"a"}})", false},
    {R"({"value":{"_0":"a"},"done":{}})", false},
    {R"({"value":{}})", false},
    {R"({"value":{"_0":null}})", false},
    {R"({"value":{"_0":5}})", false},
    {R"({"value":{"_0":["a"]}})", false},
    {R"({"done":null})", false},
    {R"({"done":[]})", false},
    {R"([])", false},
    {R"("value")", false},
    {R"({"items":{"_0":{}}})", false},
    {R"({"items":{"_0":[null]}})", false},
    {R"({"items":{"_0":[{"id":")" ID R"(","kind":"login"}]}})", false},
    {R"({"items":{"_0":[{"id":")" ID R"(","kind":"login","name":null}]}})", false},
    {R"({"items":{"_0":[{"id":")" ID R"(","kind":"Login","name":"a"}]}})", false},
    {R"({"items":{"_0":[{"id":")" ID R"(","kind":"password","name":"a"}]}})", false},
    {R"({"items":{"_0":[{"id":"E621E1F8C36C495A93FC0C247A3E6E5F","kind":"login","name":"a"}]}})", false},
    {R"({"items":{"_0":[{"id":")" ID R"(","kind":"login","name":"a","username":7}]}})", false},
    {R"({"item":{"_0":{"fields":[{"name":"n","isSecret":1}],"summary":{"id":")" ID R"(","kind":"login","name":"a"}}}})", false},
    {R"({"item":{"_0":{"fields":[{"name":"n"}],"summary":{"id":")" ID R"(","kind":"login","name":"a"}}}})", false},
    // Numbers, rounded as the tree parser rounds them; zero and numbers out
    // of range are left to it.
    {R"({"status":{"_0":{"authorizedUntil":1.5}}})", true},
    {R"({"status":{"_0":{"authorizedUntil":-1}}})", true},
    {R"({"status":{"_0":{"authorizedUntil":787654321.123456789}}})", true},
    {R"({"status":{"_0":{"authorizedUntil":9007199254740993}}})", true},
    {R"({"status":{"_0":{"authorizedUntil":18446744073709551615}}})", true},
    {R"({"status":{"_0":{"authorizedUntil":18446744073709551616}}})", true},
    {R"({"status":{"_0":{"authorizedUntil":-9223372036854775809}}})", true},
    {R"({"status":{"_0":{"authorizedUntil":1E+2}}})", true},
    {R"({"status":{"_0":{"authorizedUntil":2.5e-3}}})", true},
    {R"({"status":{"_0":{"authorizedUntil":1.7976931348623157e308}}})", true},
    {R"({"status":{"_0":{"authorizedUntil":0}}})", false},
    {R"({"status":{"_0":{"authorizedUntil":-0}}})", false},
    {R"({"status":{"_0":{"authorizedUntil":-0.0}}})", false},
    {R"({"status":{"_0":{"authorizedUntil":1e-400}}})", false},
    {R"({"status":{"_0":{"authorizedUntil":-1e400}}})", false},
    {R"({"status":{"_0":{"authorizedUntil":1e309}}})", false},
    {R"({"status":{"_0":{"authorizedUntil":"1"}}})", false},
    {R"({"status":{"_0":{"authorizedUntil":01}}})", false},
    {R"({"status":{"_0":{"authorizedUntil":1.}}})", false},
    {R"({"status":{"_0":{"authorizedUntil":.5}}})", false},
    {R"({"status":{"_0":{"authorizedUntil":+1}}})", false},
    {R"({"status":{"_0":{"authorizedUntil":-}}})", false},
    {R"({"status":{"_0":{"authorizedUntil":1e}}})", false},
    {R"({"status":{"_0":{"authorizedUntil":1e+}}})", false},
    {R"({"status":{"_0":{"authorizedUntil":0x10}}})", false},
    {R"({"status":{"_0":{"authorizedUntil":Infinity}}})", false},
    {R"({"x":1,"done":{}})", true},
    // A zero that is skipped is read; the tree decoder's tree leaves it out.
    {R"({"value":{"_0":"x"},"junk":[[0],[-0],[0.0,-0e5]]})", true},
    {R"({"items":{"_0":[{"id":")" ID R"(","kind":"card","name":"n","x":0}]}})", true},
    // Lists that the tree decoder reads as they are parsed: all read, a key
    // given twice, an element that does not read in the middle, a list given
    // twice, elements of every wrong type.
    {R"({"items":{"_0":[{"id":")" ID R"(","kind":"card","name":"n","name":"m"},{"id":")" ID R"(","kind":"note","name":"o"}]}})", false},
    {R"({"items":{"_0":[{"id":")" ID R"(","kind":"card","name":"n"},{"kind":"note"},5,"s"]}})", false},
    {R"({"items":{"_0":[{}]},"items":{"_0":[{"id":")" ID R"(","kind":"card","name":"n"}]}})", false},
    {R"({"items":{"_0":[{"id":")" ID R"(","kind":"card","name":"n"}]},"items":{"_0":[null]}})", false},
    {R"({"item":{"_0":{"fields":[{"name":"a","isSecret":true},{"name":"b","isSecret":0}],"summary":{"id":")" ID R"(","kind":"card","name":"n"}}}})", false},
    {R"({"item":{"_0":{"fields":[{"name":"a","isSecret":true},{"name":"a","isSecret":false,"isSecret":true}],"summary":{"id":")" ID R"(","kind":"card","name":"n"}}}})", false},
    {R"({"failure":{"_0":{"fieldNotFound":{"available":["a",[],"b"],"_0":"f"}}}})", false},
    {R"({"failure":{"_0":{"fieldNotFound":{"available":["a","b"],"_0":"f","_0":"g"}}}})", false},
    {R"({"failure":{"_0":{"ambiguous":{"_0":[[],{}]},"cancelled":{}}}})", false},
    {R"([{"done":{}},{"done":{}}])", false},
    {R"({"status":[{"_0":{}}],"k0":0,"k1":[0]})", false},
    {R"({"done":{"x":[12345678901234567890123,-5e-5]}})", true},
    // Not JSON, or JSON beyond what the reader takes.
    {R"({"value":{"_0":"\ud83d"}})", false},
    {R"({"value":{"_0":"\udd11"}})", false},
    {R"({"value":{"_0":"\ud83d\u0041"}})", false},
    {R"({"value":{"_0":"\ud83dx"}})", false},
    {R"({"value":{"_0":"\u12"}})", false},
    {R"({"value":{"_0":"\x"}})", false},
    {"{\"value\":{\"_0\":\"tab\tinside\"}}", false},
    {"{\"value\":{\"_0\":\"\xC0\xAF\"}}", false},          // overlong "/"
    {"{\"value\":{\"_0\":\"\xE0\x80\xAF\"}}", false},      // overlong, three bytes
    {"{\"value\":{\"_0\":\"\xED\xA0\x80\"}}", false},      // a surrogate in UTF-8
    {"{\"value\":{\"_0\":\"\xF4\x90\x80\x80\"}}", false},  // beyond U+10FFFF
    {"{\"value\":{\"_0\":\"\xF0\x80\x80\xAF\"}}", false},  // overlong, four bytes
    {"{\"value\":{\"_0\":\"\xE2\x82\"}}", false},          // cut short
    {"{\"value\":{\"_0\":\"\x80\"}}", false},              // a lone continuation byte
    {"{\"value\":{\"_0\":\"\xFF\"}}", false},
    {"{\"value\":{\"_0\":\"\xC1\xBF\"}}", false},              // overlong, two bytes
    {"{\"value\":{\"_0\":\"\xF5\x80\x80\x80\"}}", false},      // a lead byte beyond U+10FFFF
    {"{\"value\":{\"_0\":\"\xF8\x88\x80\x80\x80\"}}", false},  // a five-byte form
    {"{\"value\":{\"_0\":\"\xEF\xBF\xBE\"}}", true},            // a noncharacter is text
    {R"({"value":{"_0":"a\u0000"},"\u0000":1})", true},
    {"{\"done\":\f{}}", false},  // not a JSON blank
    {"{\"done\":\v{}}", false},
    {"{\"done\":\xC2\xA0{}}", false},
    {std::string("{\"value\":{\"_0\":\"a\0b\"}}", 21), false},
    {std::string("{\"done\":{}}\0", 12), false},
    {"\xEF\xBB\xBF{\"done\":{}}", false},  // a byte order mark, which the parser skips
    {R"({"done":{}} x)", false},
    {R"({"done":{}}{})", false},
    {R"({"done":{},})", false},
    {R"({"done":{"a":tru}})", false},
    {R"({"done":{"a":nul}})", false},
    {R"({'done':{}})", false},
    {"", false},
    {"   ", false},
    {"{\"done\":{\"x\":" + std::string(100, '[') + std::string(100, ']') + "}}", false},
    {"{\"done\":{\"x\":" + std::string(30, '[') + std::string(30, ']') + "}}", true},
};

TEST(DirectDecoding, GivesTheTreeDecodersAnswerOrLeavesTheReplyToIt) {
  for (const Case& c : cases) {
    EXPECT_EQ(decodeResponseDirectly(c.bytes).has_value(), c.direct) << c.bytes;
    expectSameOutcome(c.bytes);
  }
}

TEST(DirectDecoding, ReadsNumbersAsTheTreeDecoderDoes) {
  // Numbers near the edges of a double's range and precision; whether the
  // direct reader takes them or not, the answer is the tree decoder's.
  const char* numbers[] = {"4.9e-324", "2.2250738585072014e-308", "2.2250738585072011e-308",
                           "1e-320",   "9223372036854775807",     "-9223372036854775808",
                           "1e308",    "123456789012345678901234567890", "0.1e1", "100e-2",
                           "-1E-2",    "9007199254740992.5",      "1.00000000000000011102230246251565404236316680908203125"};
  for (const char* number : numbers) {
    expectSameOutcome(std::string(R"({"status":{"_0":{"authorizedUntil":)") + number + "}}}");
  }
}

TEST(DirectDecoding, EveryCutShortReplyFailsAsTheTreeDecoderFails) {
  const std::string reply =
      R"({"items":{"_0":[{"id":")" ID R"(","kind":"login","name":"Caf\u00e9 \ud83d\udd11","username":"me"},)"
      R"({"id":")" ID "\",\"kind\":\"ssh-key\",\"name\":\"\xF0\x9F\x94\x91\\n\",\"username\":null}]}}";
  ASSERT_TRUE(decodeResponseDirectly(reply).has_value());
  for (std::size_t length = 0; length < reply.size(); ++length) {
    const std::string cut = reply.substr(0, length);
    EXPECT_FALSE(decodeResponseDirectly(cut).has_value()) << cut;
    expectSameOutcome(cut);
  }
}

TEST(DirectDecoding, ReadsEveryTextTheTreeDecoderReads) {
  // Every character escaped and every one written plainly, one per name.
  std::vector<std::string> replies;
  for (unsigned c = 0; c < 0x80; ++c) {
    char escaped[8];
    std::snprintf(escaped, sizeof escaped, "\\u%04X", c);
    replies.push_back(std::string(R"({"value":{"_0":")") + escaped + "\"}}");
    if (c >= 0x20 && c != '"' && c != '\\') replies.push_back(std::string(R"({"value":{"_0":"a)") + char(c) + "\"}}");
  }
  for (const std::string& reply : replies) {
    EXPECT_TRUE(decodeResponseDirectly(reply).has_value()) << reply;
    expectSameOutcome(reply);
  }
}

}  // namespace
