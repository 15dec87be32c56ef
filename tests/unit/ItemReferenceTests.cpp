#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "CLIProtocol/ItemReference.hpp"

using morvessa::ItemReference::Parsed;
using morvessa::ItemReference::parse;

TEST(ItemReference, Scheme) { EXPECT_EQ(morvessa::ItemReference::scheme, "morvessa"); }

TEST(ItemReference, Accepted) {
  const struct {
    std::string reference;
    std::string item;
    std::string field;
  } cases[] = {
      {"morvessa://GitHub/password", "GitHub", "password"},
      {"MORVESSA://GitHub/Password", "GitHub", "Password"},
      {"Morvessa://GitHub/Password", "GitHub", "Password"},
      {"mOrVeSsA://a/b", "a", "b"},
      {"morvessa://Work/GitHub/password", "Work/GitHub", "password"},
      {"morvessa://a//b", "a/", "b"},
      {"morvessa://My%20Bank/pin", "My Bank", "pin"},
      {"morvessa://GitHub/API%20key", "GitHub", "API key"},
      {"morvessa://a/b%2Fc", "a", "b/c"},
      {"morvessa://a/b%2fc", "a", "b/c"},
      {"morvessa://a%2Fb/c", "a/b", "c"},
      {"morvessa://%C3%A9/x", "\xC3\xA9", "x"},
      // Decoding fails, so the part is used as written.
      {"morvessa://100%/x", "100%", "x"},
      {"morvessa://a/%", "a", "%"},
      {"morvessa://a/%zz", "a", "%zz"},
      {"morvessa://a/%2", "a", "%2"},
      {"morvessa://a/%FF", "a", "%FF"},
      {"morvessa://a/%C3", "a", "%C3"},
      {"morvessa://a%20b%/%41", "a%20b%", "A"},
      {"morvessa://a/%20", "a", " "},
      {"morvessa://a+b/c", "a+b", "c"},
      {"morvessa://a/b?x=1", "a", "b?x=1"},
      {"morvessa://a/b#f", "a", "b#f"},
      {"morvessa://u@h/b", "u@h", "b"},
      {"morvessa://a/b ", "a", "b "},
      {"morvessa:// a/ b", " a", " b"},
      // Whole characters: a "/" carrying a combining mark does not divide.
      {"morvessa://a/b/\xCC\x81" "c", "a", "b/\xCC\x81" "c"},
      {"morvessa://\xC3\xA9t\xC3\xA9/\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD", "\xC3\xA9t\xC3\xA9",
       "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD"},
      // A digit carrying a combining mark is no hexadecimal digit.
      {"morvessa://a/%4\xCC\x81" "1", "a", "%4\xCC\x81" "1"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(parse(c.reference), (Parsed{c.item, c.field})) << c.reference;
  }
}

TEST(ItemReference, Rejected) {
  const std::string cases[] = {
      "morvessa://GitHub",
      "morvessa://",
      "morvessa:///",
      "morvessa://GitHub/",
      "morvessa:///password",
      "morvessa://a/b/",
      "morvessa://%/",  // an empty field stays empty whatever the item
      " morvessa://a/b",
      "morvessa:/a/b",
      "morvessa:a/b",
      "GitHub/password",
      "other://a/b",
      "",
      "morvessa//a/b",
      "morvessa://a/\xCC\x81",    // the only "/" carries a combining mark
      "morvessa:/\xCC\x81/a/b",   // so does the scheme's second "/"
      "morvessa://a\xCC\x81",
  };
  for (const auto& reference : cases) {
    EXPECT_EQ(parse(reference), std::nullopt) << reference;
  }
}

// The scheme test alone, which `run` also makes on its trimmed values: only
// the start counts, whole characters, any letter case.
TEST(ItemReference, HasScheme) {
  const struct {
    std::string text;
    bool scheme;
  } cases[] = {
      {"morvessa://", true},
      {"MorVessa://GitHub", true},
      {"morvessa:///", true},
      {"morvessa://\xFF", true},
      {"morvessa://\xCC\x81" "a/b", false},  // the mark joins the "/"
      {" morvessa://a/b", false},
      {"morvessa:/", false},
      {"morvessa", false},
      {"xmorvessa://a/b", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(morvessa::ItemReference::hasScheme(c.text), c.scheme) << c.text;
}
