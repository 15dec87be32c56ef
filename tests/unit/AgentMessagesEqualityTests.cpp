/*
 * Checks how the agent protocol's messages and records compare, and how ItemKind and UUID read and
 * write their text. A table of cases builds two values per case in separate lambdas and states
 * whether they should be equal; one test runs them all and names each failure by its label. The
 * cases pin the rules: well-formed UTF-8 text compares by canonical equivalence, while letter
 * case, list order, absent versus empty, kind and exact dates all count, and ill-formed bytes
 * compare only byte for byte. The last tests walk ItemKind's cases and feed UUID::fromString every
 * byte at every position.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <optional>
#include <string>
#include <vector>

#include "CLIProtocol/AgentMessages.hpp"

using namespace morvessa;

namespace {

// The two spellings differ in bytes but are canonically equivalent, so every case that expects
// them equal shows that comparison goes by canonical form rather than by bytes.
const std::string precomposed = "\xC3\xA9";  // é as one scalar
const std::string decomposed = "e\xCC\x81";  // e + combining acute accent

// Dereferences without a check, so it is only given the well-formed identifiers below.
UUID uuid(const char* text) { return *UUID::fromString(text); }
const UUID idA = uuid("E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
// A second identifier that differs from idA, used where only the identifier should make two
// summaries differ.
const UUID idB = uuid("00000000-0000-0000-0000-000000000001");

// Fixes the identifier to idA and the kind to login, so cases built with it vary only in name and
// username.
ItemSummary summary(std::string name, std::optional<std::string> username = std::nullopt) {
  return ItemSummary(idA, std::move(name), ItemKind::login, std::move(username));
}

// label is streamed with a failing check, equal is the expected result of compare, and compare is
// a captureless lambda that decays to this function pointer.
struct EqualityCase {
  const char* label;
  bool equal;
  bool (*compare)();
};

// Each case compares two values built differently; `equal` is the expected
// result. Grouped by type so a failure names the rule that broke.
const EqualityCase cases[] = {
    // Requests
    {"read: canonical é", true,
     [] { return AgentRequest::read(precomposed, "p") == AgentRequest::read(decomposed, "p"); }},
    {"read: letter case kept", false,
     [] { return AgentRequest::read("GitHub", "p") == AgentRequest::read("github", "p"); }},
    {"read: payload order matters", false,
     [] { return AgentRequest::read("a", "b") == AgentRequest::read("b", "a"); }},
    {"status equals status", true,
     [] { return AgentRequest::status() == AgentRequest::status(); }},
    {"status differs from completeItems", false,
     [] { return AgentRequest::status() == AgentRequest::completeItems(); }},
    {"status differs from lock", false,
     [] { return AgentRequest::status() == AgentRequest::lock(); }},
    {"list: absent search differs from empty", false,
     [] { return AgentRequest::list() == AgentRequest::list(""); }},
    {"list: same kind", true,
     [] {
       return AgentRequest::list(std::nullopt, ItemKind::sshKey) ==
              AgentRequest::list(std::nullopt, ItemKind::sshKey);
     }},
    {"list: different kind", false,
     [] {
       return AgentRequest::list(std::nullopt, ItemKind::note) ==
              AgentRequest::list(std::nullopt, ItemKind::card);
     }},
    {"item: reveal differs", false,
     [] { return AgentRequest::item("a", true) == AgentRequest::item("a", false); }},
    {"credential: canonical username", true,
     [] {
       // Only the username's spelling of é differs between the sides, and it is compared
       // canonically.
       return AgentRequest::credential("u", precomposed) ==
              AgentRequest::credential("u", decomposed);
     }},
    {"credential: absent username differs from empty", false,
     [] { return AgentRequest::credential("u") == AgentRequest::credential("u", ""); }},
    // Responses
    {"value: canonical é", true,
     [] { return AgentResponse::value(precomposed) == AgentResponse::value(decomposed); }},
    {"value: letter case kept", false,
     [] { return AgentResponse::value("A") == AgentResponse::value("a"); }},
    {"done equals done", true, [] { return AgentResponse::done() == AgentResponse::done(); }},
    {"done never equals value", false,
     [] { return AgentResponse::done() == AgentResponse::value(""); }},
    {"credential: absent password differs from empty", false,
     [] {
       // An absent password and an empty one must stay apart, as with the other optional texts in
       // these cases.
       return AgentResponse::credential("u", std::nullopt) == AgentResponse::credential("u", "");
     }},
    {"credential: both absent", true,
     [] {
       return AgentResponse::credential(std::nullopt, std::nullopt) ==
              AgentResponse::credential(std::nullopt, std::nullopt);
     }},
    {"items: order matters", false,
     [] {
       // The same two summaries in swapped order make unequal lists, so items compares as an
       // ordered sequence.
       return AgentResponse::items({summary("a"), summary("b")}) ==
              AgentResponse::items({summary("b"), summary("a")});
     }},
    {"items: canonical names", true,
     [] {
       return AgentResponse::items({summary(precomposed)}) ==
              AgentResponse::items({summary(decomposed)});
     }},
    {"failure: canonical refusal text", true,
     [] {
       // A failure response carries its refusal, and the refusal's text is also compared
       // canonically.
       return AgentResponse::failure(AgentError::notFound(precomposed)) ==
              AgentResponse::failure(AgentError::notFound(decomposed));
     }},
    // Refusals
    {"notFound: canonical é", true,
     [] { return AgentError::notFound(precomposed) == AgentError::notFound(decomposed); }},
    {"notFound differs from protectedItem with the same text", false,
     [] { return AgentError::notFound("x") == AgentError::protectedItem("x"); }},
    {"fieldNotFound: list order matters", false,
     [] {
       // Same field and same names, only swapped in the available list: unequal, so that list is
       // ordered.
       return AgentError::fieldNotFound("otp", {"username", "url"}) ==
              AgentError::fieldNotFound("otp", {"url", "username"});
     }},
    {"fieldNotFound: canonical field names", true,
     [] {
       return AgentError::fieldNotFound(precomposed, {precomposed}) ==
              AgentError::fieldNotFound(decomposed, {decomposed});
     }},
    {"loggedOut differs from cancelled", false,
     [] { return AgentError::loggedOut() == AgentError::cancelled(); }},
    {"passwordHidden: canonical", true,
     [] {
       return AgentError::passwordHidden(precomposed) == AgentError::passwordHidden(decomposed);
     }},
    {"failed: letter case kept", false,
     [] { return AgentError::failed("Boom") == AgentError::failed("boom"); }},
    // Records
    {"summary: id differs", false,
     [] { return ItemSummary(idA, "a", ItemKind::login) == ItemSummary(idB, "a", ItemKind::login); }},
    {"summary: absent username differs from empty", false,
     [] { return summary("a") == summary("a", ""); }},
    {"summary: canonical username", true,
     [] { return summary("a", precomposed) == summary("a", decomposed); }},
    {"field: canonical value", true,
     [] { return ItemField("n", precomposed, true) == ItemField("n", decomposed, true); }},
    {"field: isSecret differs", false,
     [] { return ItemField("n", "v", true) == ItemField("n", "v", false); }},
    {"detail: field order matters", false,
     [] {
       // Each field keeps its own value, one absent and one set; only their order differs between
       // the two sides.
       return ItemDetail(summary("a"), {ItemField("x", std::nullopt, false), ItemField("y", "v", true)}) ==
              ItemDetail(summary("a"), {ItemField("y", "v", true), ItemField("x", std::nullopt, false)});
     }},
    {"status: canonical account", true,
     [] {
       // The dates match exactly, so only the account's spelling of é differs.
       return AgentStatus(precomposed, Date{1.5}, std::nullopt) ==
              AgentStatus(decomposed, Date{1.5}, std::nullopt);
     }},
    {"status: date presence differs", false,
     [] { return AgentStatus("a", Date{0}, std::nullopt) == AgentStatus("a", std::nullopt, std::nullopt); }},
    {"status: dates compared exactly", false,
     [] { return AgentStatus({}, Date{0.1 + 0.2}, {}) == AgentStatus({}, Date{0.3}, {}); }},
    // Texts that are not well-formed UTF-8: equal only byte for byte, never
    // after repairing both to U+FFFD.
    {"value: different ill-formed bytes", false,
     [] { return AgentResponse::value("\xFF") == AgentResponse::value("\xFE"); }},
    {"value: the same ill-formed bytes", true,
     [] { return AgentResponse::value("a\xFF" + precomposed) == AgentResponse::value("a\xFF" + precomposed); }},
    {"value: ill-formed bytes beside canonically equal text", false,
     [] { return AgentResponse::value("\xFF" + precomposed) == AgentResponse::value("\xFF" + decomposed); }},
    {"read: an ill-formed byte differs from U+FFFD", false,
     [] { return AgentRequest::read("\xFF", "f") == AgentRequest::read("\xEF\xBF\xBD", "f"); }},
    {"read: U+FFFD differs from an ill-formed byte", false,
     [] { return AgentRequest::read("f", "\xEF\xBF\xBD") == AgentRequest::read("f", "\xC3"); }},
    {"read: a truncated sequence differs from another", false,
     [] { return AgentRequest::read("\xC3", "f") == AgentRequest::read("\xE2\x82", "f"); }},
    {"read: U+FFFD equals U+FFFD", true,
     [] { return AgentRequest::read("\xEF\xBF\xBD", "f") == AgentRequest::read("\xEF\xBF\xBD", "f"); }},
    {"notFound: different ill-formed bytes", false,
     [] { return AgentError::notFound("x\x80") == AgentError::notFound("x\x81"); }},
    {"fieldNotFound: different ill-formed names available", false,
     [] { return AgentError::fieldNotFound("f", {"\xFF"}) == AgentError::fieldNotFound("f", {"\xFE"}); }},
    {"summary: different ill-formed names", false,
     [] { return summary("\xFF") == summary("\xFE"); }},
    {"credential: different ill-formed usernames", false,
     [] { return AgentRequest::credential("u", "\xFF") == AgentRequest::credential("u", "\xFE"); }},
};

}  // namespace

// EXPECT rather than ASSERT lets every case run, and the streamed label names each one that
// breaks.
TEST(AgentMessagesEquality, Table) {
  for (const auto& c : cases) {
    EXPECT_EQ(c.compare(), c.equal) << c.label;
  }
}

TEST(ItemKind, RawValues) {
  std::vector<std::string_view> raw;
  for (ItemKind kind : ItemKind::allCases) raw.push_back(kind.rawValue());
  // The expected list fixes both the order of allCases and each raw text, including the hyphen in
  // ssh-key.
  EXPECT_EQ(raw, (std::vector<std::string_view>{"login", "note", "card", "identity", "ssh-key"}));
  for (ItemKind kind : ItemKind::allCases) {
    // Each raw text must read back as the kind that wrote it.
    EXPECT_EQ(ItemKind::fromRawValue(kind.rawValue()), kind);
  }
  for (ItemKind kind : ItemKind::allCases) {
    // Hashing a kind must give the same value as hashing its raw text.
    EXPECT_EQ(std::hash<ItemKind>{}(kind), std::hash<std::string_view>{}(kind.rawValue()));
  }
  // fromRawValue takes only an exact match: no other letter case, no camelCase, no surrounding
  // space and not the empty text.
  for (const char* text : {"sshKey", "Login", " login", "login ", "LOGIN", "SSH-KEY", ""}) {
    EXPECT_EQ(ItemKind::fromRawValue(text), std::nullopt) << text;
  }
}

// Lower and upper case hex read as the same identifier, and uuidString always writes the upper
// form.
TEST(UUIDText, ReadsEitherCaseWritesUpper) {
  auto lower = UUID::fromString("e621e1f8-c36c-495a-93fc-0c247a3e6e5f");
  ASSERT_TRUE(lower);
  EXPECT_EQ(lower, UUID::fromString("E621E1F8-C36C-495A-93FC-0C247A3E6E5F"));
  EXPECT_EQ(lower->uuidString(), "E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
  // Rejected texts: empty, without dashes, one digit short, one digit over, a non-hex letter, an
  // underscore in a dash's place, and braces around it.
  for (const char* bad : {"", "E621E1F8C36C495A93FC0C247A3E6E5F", "E621E1F8-C36C-495A-93FC-0C247A3E6E5",
                          "E621E1F8-C36C-495A-93FC-0C247A3E6E5FF", "G621E1F8-C36C-495A-93FC-0C247A3E6E5F",
                          "E621E1F8_C36C-495A-93FC-0C247A3E6E5F", "{E621E1F8-C36C-495A-93FC-0C247A3E6E5}"}) {
    EXPECT_EQ(UUID::fromString(bad), std::nullopt) << bad;
  }
}

// 36 places times 256 byte values make 9216 parses, each checked against a rule stated here apart
// from the parser.
TEST(UUIDText, EveryByteAtEveryPlace) {
  // Each place of a valid text takes each of the 256 byte values in turn.
  const std::string valid = "0F5A3D8C-1B2E-4C6D-8E9F-A0B1C2D3E4F5";
  const std::string hexDigits = "0123456789abcdefABCDEF";
  for (std::size_t at = 0; at < valid.size(); ++at) {
    // Dashes follow groups of 8, 4, 4 and 4 digits, at indices 8, 13, 18 and 23, with 12 digits
    // after the last one.
    const bool dash = at == 8 || at == 13 || at == 18 || at == 23;
    for (int byte = 0; byte < 256; ++byte) {
      std::string text = valid;
      text[at] = static_cast<char>(byte);
      // A dash place accepts only '-', and every other place only a hex digit of either case; byte
      // 0 is not in hexDigits, so it is rejected.
      const bool accepted = dash ? byte == '-' : hexDigits.find(static_cast<char>(byte)) != std::string::npos;
      const std::optional<UUID> id = UUID::fromString(text);
      // ASSERT stops at the first mismatch instead of reporting thousands of them, and the place
      // and byte are printed so that the failing input can be found.
      ASSERT_EQ(id.has_value(), accepted) << at << " " << byte;
      if (!id) continue;
      std::string upper = text;
      // The cast to unsigned char keeps toupper defined for bytes above 127.
      for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      // For example, 'a' at index 0 gives aF5A3D8C-..., which must be written back as
      // AF5A3D8C-....
      ASSERT_EQ(id->uuidString(), upper) << at << " " << byte;
    }
  }
}
