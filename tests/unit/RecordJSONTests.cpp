/*
 * Checks the JSON objects that the list and item commands print with --json. Each value is
 * converted to nlohmann::json and then dumped. The dump is compact with keys sorted, and absent
 * optionals are left out while empty ones are kept.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "CLIProtocol/RecordJSON.hpp"

using namespace morvessa;
using nlohmann::json;

namespace {
const UUID id = *UUID::fromString("e621e1f8-c36c-495a-93fc-0c247a3e6e5f");
}

// The objects that `list --json` and `item --json` print.
TEST(RecordJSON, KeyedByFieldNamesWithAbsentOptionalsLeftOut) {
  // The value member is built by implicit conversion from each type into json.
  const struct {
    const char* label;
    json value;
    const char* expected;
  } cases[] = {
      {"summary without username", ItemSummary(id, "GitHub", ItemKind::login),
       R"({"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","kind":"login","name":"GitHub"})"},
      {"summary with empty username", ItemSummary(id, "k", ItemKind::sshKey, ""),
       R"({"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","kind":"ssh-key","name":"k","username":""})"},
      {"list of summaries", std::vector<ItemSummary>{ItemSummary(id, "a", ItemKind::card)},
       R"([{"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","kind":"card","name":"a"}])"},
      {"empty list", std::vector<ItemSummary>{}, "[]"},
      {"detail with a withheld value",
       ItemDetail(ItemSummary(id, "a", ItemKind::identity),
                  {ItemField("password", std::nullopt, true), ItemField("url", "https://a/", false)}),
       R"({"fields":[{"isSecret":true,"name":"password"},{"isSecret":false,"name":"url","value":"https://a/"}],)"
       R"("summary":{"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","kind":"identity","name":"a"}})"},
      {"status with nothing", AgentStatus(), "{}"},
  };
  // dump() with no indent writes compact text, and nlohmann::json's default object type keeps its
  // keys sorted, so a plain string compare is exact.
  for (const auto& c : cases) {
    EXPECT_EQ(c.value.dump(), c.expected) << c.label;
  }
}
