/*
 * Pins the exact JSON that the encoder writes for each request, response and error case. A table
 * pairs each case with its expected text, and the table test compares them as parsed JSON, so
 * member order does not matter there. The table test also requires compact output with no null
 * anywhere. The remaining tests check exact bytes where order and escaping matter, dates that must
 * round-trip, writer errors that must reach the caller, and the rule that a request fits one
 * transport frame.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <functional>
#include <string>

#include "CLIProtocol/MessageCoding.hpp"
#include "XPC/Frames.hpp"

using namespace morvessa;
using nlohmann::json;

namespace {

// Parsed from lower-case text, yet the expected forms below spell it in upper case: the encoder
// writes identifiers in upper case.
const UUID id = *UUID::fromString("e621e1f8-c36c-495a-93fc-0c247a3e6e5f");

// The encoding runs inside a std::function so it happens in the test body, where a thrown error
// fails that test.
struct WrittenForm {
  const char* label;
  std::function<std::string()> encoded;
  const char* expected;  // compared as JSON: member order carries no meaning
};

// The cases separate an absent optional, which leaves out its member, from an empty one, which is
// written as "". Unlabelled payloads appear under "_0", and sshKey is written as "ssh-key".
const WrittenForm forms[] = {
    {"read", [] { return encode(AgentRequest::read("GitHub", "password")); },
     R"({"read":{"item":"GitHub","field":"password"}})"},
    {"list with neither value", [] { return encode(AgentRequest::list()); }, R"({"list":{}})"},
    {"list with an empty search", [] { return encode(AgentRequest::list("")); },
     R"({"list":{"search":""}})"},
    {"list with only the kind sshKey",
     [] { return encode(AgentRequest::list(std::nullopt, ItemKind::sshKey)); },
     R"({"list":{"kind":"ssh-key"}})"},
    {"item without reveal", [] { return encode(AgentRequest::item("GitHub", false)); },
     R"({"item":{"_0":"GitHub","reveal":false}})"},
    {"credential without username",
     [] { return encode(AgentRequest::credential("https://github.com/a/b.git")); },
     R"({"credential":{"url":"https://github.com/a/b.git"}})"},
    {"credential with an empty username", [] { return encode(AgentRequest::credential("u", "")); },
     R"({"credential":{"url":"u","username":""}})"},
    {"completeItems", [] { return encode(AgentRequest::completeItems()); }, R"({"completeItems":{}})"},
    {"status request", [] { return encode(AgentRequest::status()); }, R"({"status":{}})"},
    {"lock", [] { return encode(AgentRequest::lock()); }, R"({"lock":{}})"},

    {"value", [] { return encode(AgentResponse::value("")); }, R"({"value":{"_0":""}})"},
    {"empty items", [] { return encode(AgentResponse::items({})); }, R"({"items":{"_0":[]}})"},
    {"items",
     [] { return encode(AgentResponse::items({ItemSummary(id, "a", ItemKind::note, "me")})); },
     R"({"items":{"_0":[{"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","name":"a","kind":"note","username":"me"}]}})"},
    {"item detail, a withheld value has no member",
     [] {
       // The password field has no value, so its JSON object carries only name and isSecret.
       return encode(AgentResponse::item(ItemDetail(ItemSummary(id, "a", ItemKind::login),
                                                    {ItemField("password", std::nullopt, true)})));
     },
     R"({"item":{"_0":{"summary":{"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","name":"a","kind":"login"},"fields":[{"name":"password","isSecret":true}]}}})"},
    {"status with all fields absent", [] { return encode(AgentResponse::status(AgentStatus())); },
     R"({"status":{"_0":{}}})"},
    {"status with a fractional date",
     [] { return encode(AgentResponse::status(AgentStatus("me", Date{1.5}, "/tmp/s"))); },
     R"({"status":{"_0":{"account":"me","authorizedUntil":1.5,"sshAuthSock":"/tmp/s"}}})"},
    {"credential with neither value",
     [] { return encode(AgentResponse::credential(std::nullopt, std::nullopt)); },
     R"({"credential":{}})"},
    {"credential with only a password",
     [] { return encode(AgentResponse::credential(std::nullopt, "pw")); },
     R"({"credential":{"password":"pw"}})"},
    {"done", [] { return encode(AgentResponse::done()); }, R"({"done":{}})"},
    {"failure", [] { return encode(AgentResponse::failure(AgentError::loggedOut())); },
     R"({"failure":{"_0":{"loggedOut":{}}}})"},

    {"cancelled", [] { return encode(AgentError::cancelled()); }, R"({"cancelled":{}})"},
    {"biometricUnlockOff", [] { return encode(AgentError::biometricUnlockOff()); },
     R"({"biometricUnlockOff":{}})"},
    {"notFound", [] { return encode(AgentError::notFound("GitHub")); },
     R"({"notFound":{"_0":"GitHub"}})"},
    {"fieldNotFound", [] { return encode(AgentError::fieldNotFound("otp", {"username", "url"})); },
     R"({"fieldNotFound":{"_0":"otp","available":["username","url"]}})"},
    {"ambiguous, empty", [] { return encode(AgentError::ambiguous({})); },
     R"({"ambiguous":{"_0":[]}})"},
    {"protectedItem", [] { return encode(AgentError::protectedItem("Bank")); },
     R"({"protectedItem":{"_0":"Bank"}})"},
    {"passwordHidden", [] { return encode(AgentError::passwordHidden("Bank")); },
     R"({"passwordHidden":{"_0":"Bank"}})"},
    {"failed", [] { return encode(AgentError::failed("Boom.")); }, R"({"failed":{"_0":"Boom."}})"},
};

}  // namespace

// Parsing both sides ignores member order. The whitespace check requires compact output, and the
// "null" check requires that absent optionals are omitted rather than written as null. No text in
// the table contains "null".
TEST(MessageWriting, WrittenForms) {
  for (const auto& form : forms) {
    const std::string text = form.encoded();
    EXPECT_EQ(json::parse(text), json::parse(form.expected)) << form.label << ": " << text;
    EXPECT_EQ(text.find_first_of(" \n\t"), std::string::npos) << form.label << " is not compact";
    EXPECT_EQ(text.find("null"), std::string::npos) << form.label;
  }
}

TEST(MessageWriting, SlashesAreEscapedInKeysAndValues) {
  // These are exact string compares: "/" becomes "\/", and in this output "field" is written
  // before "item".
  EXPECT_EQ(encode(AgentRequest::read("a/b", "c")), R"({"read":{"field":"c","item":"a\/b"}})");
  EXPECT_EQ(encode(AgentResponse::status(AgentStatus(std::nullopt, std::nullopt, "/run/a.sock"))),
            R"({"status":{"_0":{"sshAuthSock":"\/run\/a.sock"}}})");
}

// Each date read back from the JSON must equal the original double exactly, from 0.1 up to the
// largest finite double.
TEST(MessageWriting, DatesKeepEveryDigit) {
  for (double seconds : {0.1, -1.0, 1e-300, 123456789.123456789, 1.7976931348623157e308}) {
    const std::string text = encode(AgentResponse::status(AgentStatus({}, Date{seconds}, {})));
    EXPECT_EQ(json::parse(text)["status"]["_0"]["authorizedUntil"].get<double>(), seconds) << text;
  }
}

TEST(MessageWriting, WriterErrorsPassOn) {
  // Text that is not UTF-8 has no JSON form; the writer's own error reaches the caller.
  EXPECT_THROW(encode(AgentRequest::read("\xFF", "x")), json::type_error);
  // A date that is not a number has no JSON form either; it is not written as null.
  EXPECT_THROW(encode(AgentResponse::status(AgentStatus({}, Date{NAN}, {}))), std::domain_error);
}

// The limit is the frame's, counted on the text as sent: escapes count, and a
// request that fits is the very text that encode writes.
TEST(MessageWriting, ARequestFitsOneFrameByItsTextAsSent) {
  // readFrame is the size of a read request whose item is empty. An item of frame - readFrame
  // plain letters therefore makes the request exactly one frame long.
  const std::size_t frame = xpc::maxFrameLength;
  const std::size_t readFrame = encode(AgentRequest::read("", "x")).size();
  const std::size_t credentialFrame = encode(AgentRequest::credential("", "")).size();
  // Each case names a request and whether its encoded text fits in one frame.
  struct Case {
    const char* name;
    AgentRequest request;
    bool fits;
  };
  // Slashes are sent as two bytes and control characters as six, so (frame - readFrame) / 2 + 1
  // slashes overflow the frame while (frame - readFrame) / 6 control characters still fit.
  const Case cases[] = {
      {"exactly one frame", AgentRequest::read(std::string(frame - readFrame, 'a'), "x"), true},
      {"one byte more", AgentRequest::read(std::string(frame - readFrame + 1, 'a'), "x"), false},
      {"slashes, two bytes each as sent", AgentRequest::read(std::string((frame - readFrame) / 2 + 1, '/'), "x"),
       false},
      {"control characters, six bytes each as sent",
       AgentRequest::read(std::string((frame - readFrame) / 6 + 1, '\x01'), "x"), false},
      {"control characters that fit", AgentRequest::read(std::string((frame - readFrame) / 6, '\x01'), "x"), true},
      {"the user name counts", AgentRequest::credential("", std::string((frame - credentialFrame) / 6 + 1, '\x1f')),
       false},
      {"texts longer than a frame", AgentRequest::credential(std::string(frame, 'u'), "x"), false},
      {"a request without texts", AgentRequest::status(), true},
  };
  for (const Case& c : cases) {
    // encodeWithinOneFrame returns no value for a request that is too long. When it does return
    // text, that text must equal what encode writes.
    const std::optional<std::string> sent = encodeWithinOneFrame(c.request);
    EXPECT_EQ(sent.has_value(), c.fits) << c.name;
    if (sent) {
      EXPECT_EQ(*sent, encode(c.request)) << c.name;
    }
  }
  // Text that is not UTF-8 raises the writer's error here; it is not reported as "does not fit".
  EXPECT_THROW(encodeWithinOneFrame(AgentRequest::read("\xFF", "x")), json::type_error);
}
