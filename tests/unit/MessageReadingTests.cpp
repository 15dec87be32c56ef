/*
 * Tables of agent message texts, each paired either with the message a decoder should produce or
 * with the `DecodingError` kind, coding path and type name it should throw. A message is an object
 * with exactly one key naming a case. Its value is an object of fields, with positional values
 * under "_0". Unknown keys are ignored, and the letter case and spaces in keys matter.
 * `expectRefusals` runs any decoder over a refusal table, and the later tests cover malformed
 * bytes, nesting depth and duplicate keys.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "CLIProtocol/MessageCoding.hpp"

using namespace morvessa;
using Kind = DecodingError::Kind;
using Path = std::vector<std::string>;

namespace {

// The dereference relies on both texts being well-formed UUIDs; S1 spells id1 in lower case, so
// readings using S1 expect UUID text to match whatever its letter case.
const UUID id1 = *UUID::fromString("E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
const UUID id2 = *UUID::fromString("0F5A3D8C-1B2E-4C6D-8E9F-A0B1C2D3E4F5");

// Macros rather than constants, so adjacent-literal concatenation can splice them into the raw
// string literals of the tables.
#define S1 R"({"id":"e621e1f8-c36c-495a-93fc-0c247a3e6e5f","name":"GitHub","kind":"login"})"
#define S2 R"({"id":"0F5A3D8C-1B2E-4C6D-8E9F-A0B1C2D3E4F5","name":"Bank","kind":"ssh-key","username":"me"})"

// The values S1 and S2 must decode to; only S2 carries a username.
const ItemSummary summary1(id1, "GitHub", ItemKind::login);
const ItemSummary summary2(id2, "Bank", ItemKind::sshKey, "me");

template <typename Message>
struct Reading {
  const char* text;
  Message expected;
};

// `path` lists keys from the root to the failing value, with array elements written as "Index n".
// When `type` is set, the helper also checks the type name and the fixed description used when a
// value does not hold exactly one case key.
template <typename Message>
struct Refusal {
  const char* text;
  Kind kind;
  Path path;
  const char* type = nullptr;  // checked when given
};

// A null "search" or "kind" reads like an absent one, while an empty username stays present as "".
// The one-key rule counts only keys naming a case: "extra", "read " and "Lock" are skipped, so the
// one exact "read" is the message.
const Reading<AgentRequest> requestReadings[] = {
    {R"({"list":{}})", AgentRequest::list()},
    {R"({"list":{"search":null,"kind":null}})", AgentRequest::list()},
    {R"({"list":{"search":null}})", AgentRequest::list()},
    {R"({"list":{"search":"","kind":"ssh-key"}})", AgentRequest::list("", ItemKind::sshKey)},
    {R"({"read":{"item":"a","field":"b"},"extra":{"lock":{}}})", AgentRequest::read("a", "b")},
    {R"({"read":{"field":"b","item":"a","note":1}})", AgentRequest::read("a", "b")},
    {R"({"read":{"item":"a\/b","field":"c/d"}})", AgentRequest::read("a/b", "c/d")},
    {R"({"read ":{},"Lock":{},"read":{"item":"\u00e9","field":"b"}})", AgentRequest::read("\xC3\xA9", "b")},
    {R"({"item":{"_0":"GitHub","reveal":true}})", AgentRequest::item("GitHub", true)},
    {R"({"credential":{"url":"u","username":null}})", AgentRequest::credential("u")},
    {R"({"credential":{"url":"u","username":""}})", AgentRequest::credential("u", "")},
    {R"({"completeItems":{}})", AgentRequest::completeItems()},
    {R"({"status":{"x":1}})", AgentRequest::status()},
    {R"({"lock":{"x":[null]}})", AgentRequest::lock()},
};

// The refusals show that a case value must be an object even when it carries no fields. A missing
// required key is reported at the path of the object holding it, while a null one is reported at
// the key itself. "sshKey" is a string but no known kind, so it is corrupted data rather than a
// type mismatch.
const Refusal<AgentRequest> requestRefusals[] = {
    {R"({})", Kind::typeMismatch, {}, "AgentRequest"},
    {R"({"read":{"item":"a","field":"b"},"lock":{}})", Kind::typeMismatch, {}, "AgentRequest"},
    {R"({"Read":{"item":"a","field":"b"}})", Kind::typeMismatch, {}, "AgentRequest"},
    // The count comes first: the second member would not read either.
    {R"({"read":{"item":"a","field":"b"},"lock":null})", Kind::typeMismatch, {}, "AgentRequest"},
    {R"({"lock":null})", Kind::valueNotFound, {"lock"}},
    {R"({"lock":true})", Kind::typeMismatch, {"lock"}},
    {R"({"lock":"x"})", Kind::typeMismatch, {"lock"}},
    {R"({"lock":[]})", Kind::typeMismatch, {"lock"}},
    {R"({"read":{"item":"a"}})", Kind::keyNotFound, {"read"}},
    {R"({"read":{"item":"a","field":null}})", Kind::valueNotFound, {"read", "field"}},
    {R"({"read":{"item":"a","field":7}})", Kind::typeMismatch, {"read", "field"}},
    // Declaration order: "item" fails before "field" is looked at.
    {R"({"read":{"item":1}})", Kind::typeMismatch, {"read", "item"}},
    {R"({"item":{"_0":"a","reveal":"true"}})", Kind::typeMismatch, {"item", "reveal"}},
    {R"({"item":{"_0":"a","reveal":1}})", Kind::typeMismatch, {"item", "reveal"}},
    {R"({"item":{"0":"a","reveal":true}})", Kind::keyNotFound, {"item"}},
    {R"({"list":{"kind":"sshKey"}})", Kind::dataCorrupted, {"list", "kind"}},
    {R"({"list":{"kind":3}})", Kind::typeMismatch, {"list", "kind"}},
    {R"({"list":{"search":false}})", Kind::typeMismatch, {"list", "search"}},
    {R"({"credential":{"username":"u"}})", Kind::keyNotFound, {"credential"}},
    {R"([])", Kind::typeMismatch, {}},
    {R"("read")", Kind::typeMismatch, {}},
    {R"(null)", Kind::valueNotFound, {}},
};

// Positional payloads sit under "_0", and `failure` wraps an `AgentError` that is itself a one-key
// object. Optional fields may be null or absent, and members may come in any order.
// `authorizedUntil` takes any JSON number, including fractions, negatives and an integer too large
// for 64 bits, which arrives as 1e20.
const Reading<AgentResponse> responseReadings[] = {
    {R"({"done":{}})", AgentResponse::done()},
    {R"({"done":{"x":1}})", AgentResponse::done()},
    {R"({"value":{"_0":"a"},"extra":{}})", AgentResponse::value("a")},
    {R"({"value":{"_0":""}})", AgentResponse::value("")},
    {R"({"value":{"_0":"\/"}})", AgentResponse::value("/")},
    {R"({"credential":{}})", AgentResponse::credential(std::nullopt, std::nullopt)},
    {R"({"credential":{"username":null,"password":"p"}})", AgentResponse::credential(std::nullopt, "p")},
    {R"({"items":{"_0":[]}})", AgentResponse::items({})},
    {R"({"items":{"_0":[)" S1 "," S2 R"(]}})", AgentResponse::items({summary1, summary2})},
    {R"({"items":{"_0":[{"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","name":"GitHub","kind":"login","username":null,"extra":{"a":[1]}}]}})",
     AgentResponse::items({summary1})},
    {R"({"items":{"_0":[{"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","name":"","kind":"note","username":""}]}})",
     AgentResponse::items({ItemSummary(id1, "", ItemKind::note, "")})},
    {R"({"item":{"_0":{"summary":)" S1 R"(,"fields":[]}}})", AgentResponse::item(ItemDetail(summary1, {}))},
    {R"({"item":{"_0":{"summary":)" S1 R"(,"fields":[{"name":"password","isSecret":true},{"name":"url","value":"x","isSecret":false}]}}})",
     AgentResponse::item(ItemDetail(summary1, {ItemField("password", std::nullopt, true), ItemField("url", "x", false)}))},
    {R"({"status":{"_0":{}}})", AgentResponse::status(AgentStatus())},
    {R"({"status":{"_0":{"authorizedUntil":0}}})", AgentResponse::status(AgentStatus({}, Date{0}, {}))},
    {R"({"status":{"_0":{"authorizedUntil":1.5}}})", AgentResponse::status(AgentStatus({}, Date{1.5}, {}))},
    {R"({"status":{"_0":{"authorizedUntil":-1}}})", AgentResponse::status(AgentStatus({}, Date{-1}, {}))},
    {R"({"status":{"_0":{"authorizedUntil":100000000000000000000}}})", AgentResponse::status(AgentStatus({}, Date{1e20}, {}))},
    {R"({"status":{"_0":{"account":"a@b","authorizedUntil":null,"sshAuthSock":"\/tmp\/s"}}})",
     AgentResponse::status(AgentStatus("a@b", std::nullopt, "/tmp/s"))},
    {R"({"failure":{"_0":{"cancelled":{},"x":1}}})", AgentResponse::failure(AgentError::cancelled())},
    {R"({"failure":{"_0":{"loggedOut":{"x":1}}}})", AgentResponse::failure(AgentError::loggedOut())},
    {R"({"failure":{"_0":{"fieldNotFound":{"_0":"otp","available":[]}}}})",
     AgentResponse::failure(AgentError::fieldNotFound("otp", {}))},
    {R"({"failure":{"_0":{"fieldNotFound":{"available":["username","url"],"_0":"otp"}}}})",
     AgentResponse::failure(AgentError::fieldNotFound("otp", {"username", "url"}))},
    {R"({"failure":{"_0":{"ambiguous":{"_0":[]}}}})", AgentResponse::failure(AgentError::ambiguous({}))},
    {R"({"failure":{"_0":{"ambiguous":{"_0":[)" S2 "," S1 R"(]}}}})",
     AgentResponse::failure(AgentError::ambiguous({summary2, summary1}))},
    {R"({"failure":{"_0":{"notFound":{"_0":""}}}})", AgentResponse::failure(AgentError::notFound(""))},
    {R"({"failure":{"_0":{"biometricUnlockOff":{}}}})", AgentResponse::failure(AgentError::biometricUnlockOff())},
    {R"({"failure":{"_0":{"protectedItem":{"_0":"p"}}}})", AgentResponse::failure(AgentError::protectedItem("p"))},
    {R"({"failure":{"_0":{"passwordHidden":{"_0":"p"}}}})", AgentResponse::failure(AgentError::passwordHidden("p"))},
    {R"({"failure":{"_0":{"failed":{"_0":"Boom."}}}})", AgentResponse::failure(AgentError::failed("Boom."))},
};

// Errors inside lists carry the element index in their path. A UUID one digit short, or a kind in
// the wrong letter case, is corrupted data. A date written as a string is a type mismatch, since
// only numbers are read. An empty or misspelled `failure` payload reports `AgentError` as the
// type, at the path "failure", "_0".
const Refusal<AgentResponse> responseRefusals[] = {
    {R"({})", Kind::typeMismatch, {}, "AgentResponse"},
    {R"({"value":{"_0":"a"},"done":{}})", Kind::typeMismatch, {}, "AgentResponse"},
    {R"({"Value":{"_0":"a"}})", Kind::typeMismatch, {}, "AgentResponse"},
    {R"({"items ":{"_0":[]},"credentials":{}})", Kind::typeMismatch, {}, "AgentResponse"},
    {R"({"done":null})", Kind::valueNotFound, {"done"}},
    {R"({"done":true})", Kind::typeMismatch, {"done"}},
    {R"({"done":"x"})", Kind::typeMismatch, {"done"}},
    {R"({"done":[]})", Kind::typeMismatch, {"done"}},
    {R"({"credential":{"username":5}})", Kind::typeMismatch, {"credential", "username"}},
    {R"({"credential":{"password":[]}})", Kind::typeMismatch, {"credential", "password"}},
    {R"({"value":{}})", Kind::keyNotFound, {"value"}},
    {R"({"value":{"_0":null}})", Kind::valueNotFound, {"value", "_0"}},
    {R"({"value":{"_0":1}})", Kind::typeMismatch, {"value", "_0"}},
    {R"({"items":{"_0":{}}})", Kind::typeMismatch, {"items", "_0"}},
    {R"({"items":{"_0":null}})", Kind::valueNotFound, {"items", "_0"}},
    {R"({"items":{"_0":[null]}})", Kind::valueNotFound, {"items", "_0", "Index 0"}},
    {R"({"items":{"_0":[)" S1 R"(,{"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","name":"x","kind":"password"}]}})",
     Kind::dataCorrupted, {"items", "_0", "Index 1", "kind"}},
    {R"({"items":{"_0":[{"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","name":"x"}]}})",
     Kind::keyNotFound, {"items", "_0", "Index 0"}},
    {R"({"items":{"_0":[{"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5","name":"x","kind":"note"}]}})",
     Kind::dataCorrupted, {"items", "_0", "Index 0", "id"}},
    {R"({"items":{"_0":[{"id":7,"name":"x","kind":"note"}]}})", Kind::typeMismatch, {"items", "_0", "Index 0", "id"}},
    {R"({"items":{"_0":[{"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","name":"x","kind":"Login"}]}})",
     Kind::dataCorrupted, {"items", "_0", "Index 0", "kind"}},
    {R"({"item":{"_0":{"summary":)" S1 R"(}}})", Kind::keyNotFound, {"item", "_0"}},
    {R"({"item":{"_0":{"summary":)" S1 R"(,"fields":[{"name":"n"}]}}})", Kind::keyNotFound, {"item", "_0", "fields", "Index 0"}},
    {R"({"item":{"_0":{"summary":)" S1 R"(,"fields":[{"name":"n","isSecret":1}]}}})",
     Kind::typeMismatch, {"item", "_0", "fields", "Index 0", "isSecret"}},
    {R"({"item":{"_0":{"summary":)" S1 R"(,"fields":[{"name":"n","value":1,"isSecret":true}]}}})",
     Kind::typeMismatch, {"item", "_0", "fields", "Index 0", "value"}},
    {R"({"item":{"_0":{"summary":null,"fields":[]}}})", Kind::valueNotFound, {"item", "_0", "summary"}},
    {R"({"status":{"_0":{"authorizedUntil":"2001-01-01T00:00:00Z"}}})", Kind::typeMismatch, {"status", "_0", "authorizedUntil"}},
    {R"({"status":{"_0":{"authorizedUntil":true}}})", Kind::typeMismatch, {"status", "_0", "authorizedUntil"}},
    {R"({"status":{"_0":[]}})", Kind::typeMismatch, {"status", "_0"}},
    {R"({"failure":{"_0":{}}})", Kind::typeMismatch, {"failure", "_0"}, "AgentError"},
    {R"({"failure":{"_0":{"NotFound":{"_0":"x"}}}})", Kind::typeMismatch, {"failure", "_0"}, "AgentError"},
    {R"({"failure":{"_0":{"notFound ":{"_0":"x"}}}})", Kind::typeMismatch, {"failure", "_0"}, "AgentError"},
    {R"({"failure":{"_0":{"notFound":{"_0":"x"},"failed":{"_0":"y"}}}})", Kind::typeMismatch, {"failure", "_0"}, "AgentError"},
    {R"({"failure":{"_0":{"loggedOut":null}}})", Kind::valueNotFound, {"failure", "_0", "loggedOut"}},
    {R"({"failure":{"_0":{"loggedOut":true}}})", Kind::typeMismatch, {"failure", "_0", "loggedOut"}},
    {R"({"failure":{"_0":{"loggedOut":"x"}}})", Kind::typeMismatch, {"failure", "_0", "loggedOut"}},
    {R"({"failure":{"_0":{"loggedOut":[]}}})", Kind::typeMismatch, {"failure", "_0", "loggedOut"}},
    {R"({"failure":{"_0":{"fieldNotFound":{"_0":"otp"}}}})", Kind::keyNotFound, {"failure", "_0", "fieldNotFound"}},
    {R"({"failure":{"_0":{"fieldNotFound":{"_0":"otp","available":[1]}}}})",
     Kind::typeMismatch, {"failure", "_0", "fieldNotFound", "available", "Index 0"}},
    {R"({"failure":{"_0":{"notFound":{}}}})", Kind::keyNotFound, {"failure", "_0", "notFound"}},
    {R"({"failure":{"_0":{"notFound":{"_0":null}}}})", Kind::valueNotFound, {"failure", "_0", "notFound", "_0"}},
    {R"({"failure":{"_0":{"notFound":{"_0":3}}}})", Kind::typeMismatch, {"failure", "_0", "notFound", "_0"}},
    {R"({"failure":{"_0":{"ambiguous":{"_0":[{"name":"x"}]}}}})", Kind::keyNotFound, {"failure", "_0", "ambiguous", "_0", "Index 0"}},
    // The list stops at its first element that does not read, wherever it
    // stands; members nobody reads never make an error; only the last of a
    // member given twice counts; a value that is read for its type alone is
    // refused by its type.
    {R"({"items":{"_0":[)" S1 "," S1 R"(,{},5]}})", Kind::keyNotFound, {"items", "_0", "Index 2"}},
    {R"({"items":{"_0":[)" S1 R"(]},"items":{"_0":[)" S1 R"(,[]]}})", Kind::typeMismatch, {"items", "_0", "Index 1"}},
    {R"({"items":{"_0":[{}]},"x":{"items":{"_0":[]}},"value":{"_0":"v"}})", Kind::typeMismatch, {}, "AgentResponse"},
    {R"({"item":{"_0":{"fields":[{}],"summary":[)" S1 R"(]}}})", Kind::typeMismatch, {"item", "_0", "summary"}},
    {R"({"failure":{"_0":{"fieldNotFound":{"_0":"f","available":["a","b",{"x":[1]},"c"]}}}})",
     Kind::typeMismatch, {"failure", "_0", "fieldNotFound", "available", "Index 2"}},
    {R"({"failure":{"_0":{"ambiguous":{"_0":[)" S1 R"(,null],"x":[0]}}}})", Kind::valueNotFound,
     {"failure", "_0", "ambiguous", "_0", "Index 1"}},
    {R"({"value":{"_0":{"a":1}},"k0":0,"k1":0})", Kind::typeMismatch, {"value", "_0"}},
    {R"([{},{},{}])", Kind::typeMismatch, {}},
    {R"({"failure":null})", Kind::valueNotFound, {"failure"}},
    {R"({"failure":{"_0":null}})", Kind::valueNotFound, {"failure", "_0"}},
    {R"([])", Kind::typeMismatch, {}},
    {R"("done")", Kind::typeMismatch, {}},
    {R"(null)", Kind::valueNotFound, {}},
    {R"(0)", Kind::typeMismatch, {}},
};

// `N` is deduced from the array and `decode` may be any callable taking the text. A decode that
// returns counts as a failure. Only `DecodingError` is caught, so any other exception escapes and
// ends the whole test.
template <typename Message, typename Decode, std::size_t N>
void expectRefusals(const Refusal<Message> (&refusals)[N], Decode decode) {
  for (const auto& refusal : refusals) {
    try {
      decode(refusal.text);
      ADD_FAILURE() << "read: " << refusal.text;
    } catch (const DecodingError& error) {
      EXPECT_EQ(error.kind(), refusal.kind) << refusal.text << ": " << error.what();
      EXPECT_EQ(error.codingPath(), refusal.path) << refusal.text << ": " << error.what();
      // The description check applies only to refusals that name a type, which are all one-key
      // failures.
      if (refusal.type) {
        EXPECT_EQ(error.type(), refusal.type) << refusal.text;
        EXPECT_EQ(error.description(), "Invalid number of keys found, expected one.") << refusal.text;
      }
    }
  }
}

}  // namespace

// Compared with `==`; a `DecodingError` is not caught here, so one bad reading ends the test
// before the rest are tried.
TEST(MessageReading, RequestsThatRead) {
  for (const auto& reading : requestReadings) {
    EXPECT_EQ(decodeRequest(reading.text), reading.expected) << reading.text;
  }
}

TEST(MessageReading, RequestsThatFail) { expectRefusals(requestRefusals, decodeRequest); }

// Unlike the request test, this one catches per reading, so every response is tried and the error
// text is shown.
TEST(MessageReading, ResponsesThatRead) {
  for (const auto& reading : responseReadings) {
    try {
      EXPECT_EQ(decodeResponse(reading.text), reading.expected) << reading.text;
    } catch (const DecodingError& error) {
      ADD_FAILURE() << reading.text << ": " << error.what();
    }
  }
}

TEST(MessageReading, ResponsesThatFail) { expectRefusals(responseRefusals, decodeResponse); }

// Decoded alone, an `AgentError` reports an empty path, not the "failure", "_0" prefix it gets
// inside a response.
TEST(MessageReading, RefusalsReadOnTheirOwnHaveTheTopLevelPath) {
  EXPECT_EQ(decodeError(R"({"notFound":{"_0":"GitHub"}})"), AgentError::notFound("GitHub"));
  const Refusal<AgentError> refusals[] = {{R"({"x":{}})", Kind::typeMismatch, {}, "AgentError"}};
  expectRefusals(refusals, decodeError);
}

// Whatever an agent sends ends in a value or a DecodingError.
TEST(MessageReading, BadBytesAreCorruptedData) {
  // Empty text, truncation, trailing text, two documents, invalid UTF-8, surrogates, a trailing
  // NUL, numbers outside the double range, NaN and non-standard JSON syntax must all be corrupted
  // data, not another kind. The NUL case needs its length of 12 to keep the byte.
  const std::string cases[] = {
      "",
      " ",
      "{",
      R"({"done":{}} x)",
      R"({"done":{}}{"done":{}})",
      std::string(R"({"value":{"_0":")") + "\xFF" + R"("}})",
      std::string(R"({"value":{"_0":")") + "\xED\xA0\x80" + R"("}})",  // an encoded surrogate
      std::string(R"({"value":{"_0":"\ud800"}})"),                     // a lone escaped surrogate
      std::string("{\"done\":{}}\0", 12),
      R"({"status":{"_0":{"authorizedUntil":1e400}}})",
      R"({"status":{"_0":{"authorizedUntil":-1e400}}})",
      R"({"status":{"_0":{"authorizedUntil":NaN}}})",
      R"({"value":{"_0":"a",}})",
      R"({'value':{'_0':'a'}})",
      R"({"value":{"_0":"a"}} // comment)",
      std::string(100000, '['),
  };
  // `substr(0, 60)` keeps failure output short for the 100000-bracket case.
  for (const auto& bytes : cases) {
    try {
      decodeResponse(bytes);
      ADD_FAILURE() << "read: " << bytes.substr(0, 60);
    } catch (const DecodingError& error) {
      EXPECT_EQ(error.kind(), Kind::dataCorrupted) << bytes.substr(0, 60);
    }
  }
}

// 100000 nested arrays must end in a `DecodingError`, so depth is limited without recursing once
// per level.
TEST(MessageReading, DeepNestingDoesNotExhaustTheStack) {
  const std::string deep = std::string(100000, '[') + std::string(100000, ']');
  EXPECT_THROW(decodeResponse(deep), DecodingError);
  // Deep values under members that are never read do not matter, up to a
  // depth far beyond any message's.
  const std::string nested = std::string(500, '[') + std::string(500, ']');
  // 500 levels under a skipped member of `done`, and under an unknown top-level key read before
  // the case, must still decode.
  EXPECT_EQ(decodeResponse(R"({"done":{"x":)" + nested + "}}"), AgentResponse::done());
  EXPECT_EQ(decodeResponse(R"({"extra":)" + nested + R"(,"done":{}})"), AgentResponse::done());
}

// Deeper still, a tree of the text would take tens of times its size: such a
// reply is refused as not readable, wherever the nesting stands, and brackets
// inside strings do not count.
TEST(MessageReading, NestingFarBeyondAnyMessageIsRefused) {
  // At this depth, nesting under skipped members is refused too.
  const std::string deep = std::string(100000, '[') + std::string(100000, ']');
  EXPECT_THROW(decodeResponse(R"({"done":{"x":)" + deep + "}}"), DecodingError);
  EXPECT_THROW(decodeResponse(R"({"extra":)" + deep + R"(,"done":{}})"), DecodingError);
  EXPECT_THROW(decodeResponse(std::string(1000, '[')), DecodingError);
  EXPECT_THROW(decodeResponse(std::string(1000, '{')), DecodingError);
  // The 100000 brackets sit inside a string and must come back intact. The "x" value holds an
  // escaped quote, a bracket, a brace and a backslash, so the depth count must follow string
  // escapes to stay in step.
  const std::string brackets(100000, '[');
  // A zero is left to the tree decoder, which then reads the whole text.
  EXPECT_EQ(decodeResponse(R"({"value":{"_0":")" + brackets + R"("},"x":"\"[{\\","y":0})"),
            AgentResponse::value(brackets));
}

// Only asks that one of the two values wins, without fixing which.
TEST(MessageReading, DuplicateKeysGiveOneOfTheirValues) {
  const AgentResponse response = decodeResponse(R"({"value":{"_0":"a"},"value":{"_0":"b"}})");
  // `ASSERT` stops the test before `getIf` is dereferenced on a response of another case.
  ASSERT_TRUE(response.is<AgentResponse::Value>());
  const std::string& text = response.getIf<AgentResponse::Value>()->text;
  EXPECT_TRUE(text == "a" || text == "b") << text;
}
