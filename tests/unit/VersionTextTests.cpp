#include <gtest/gtest.h>

#include <string>

#include "Bundle/PropertyListReader.hpp"
#include "CLIProtocol/AgentConnection.hpp"
#include "FileText.hpp"
#include "MorvessaCLI/VersionText.hpp"

namespace {

std::string plist(const std::string& entries) {
  return R"(<?xml version="1.0" encoding="UTF-8"?><plist version="1.0"><dict>)" + entries +
         "</dict></plist>";
}

const std::string shortVersion = "<key>CFBundleShortVersionString</key><string>2.98.0</string>";

}  // namespace

TEST(VersionText, RuleOverTheDictionary) {
  const struct {
    const char* label;
    std::string entries;
    std::string expected;
  } cases[] = {
      {"both texts", shortVersion + "<key>CFBundleVersion</key><string>190</string>", "2.98.0 (190)"},
      {"empty dictionary", "", ""},
      {"no short version", "<key>CFBundleVersion</key><string>190</string>", ""},
      {"short version not a text",
       "<key>CFBundleShortVersionString</key><integer>2</integer><key>CFBundleVersion</key><string>1</string>", ""},
      {"short version a list", "<key>CFBundleShortVersionString</key><array><string>2</string></array>", ""},
      {"no build entry", shortVersion, "2.98.0"},
      {"empty build text", shortVersion + "<key>CFBundleVersion</key><string></string>", "2.98.0 ()"},
      {"build not a text", shortVersion + "<key>CFBundleVersion</key><integer>190</integer>", "2.98.0"},
      {"build a Boolean", shortVersion + "<key>CFBundleVersion</key><true/>", "2.98.0"},
      {"empty short version", "<key>CFBundleShortVersionString</key><string></string>", ""},
  };
  for (const auto& c : cases) {
    auto info = bundle::infoDictionaryFromPropertyList(plist(c.entries));
    ASSERT_TRUE(info) << c.label;
    EXPECT_EQ(morvessa::versionText(&*info), c.expected) << c.label;
  }
  EXPECT_EQ(morvessa::versionText(nullptr), "") << "no dictionary";
}

TEST(VersionText, PropertyListsThatHoldNoDictionary) {
  for (const std::string& bytes : {std::string(), std::string("not a plist"),
                                  std::string(R"(<plist version="1.0"><array/></plist>)")}) {
    EXPECT_FALSE(bundle::infoDictionaryFromPropertyList(bytes)) << bytes;
  }
}

TEST(VersionText, RepositoryPropertyList) {
  auto info = bundle::infoDictionaryFromPropertyList(testsupport::readFile(MORVESSA_SOURCE_DIR "/MorvessaCLI/Info.plist"));
  ASSERT_TRUE(info);
  EXPECT_EQ(morvessa::versionText(&*info), "2.98.0 (190)");
  EXPECT_EQ(info->text("CFBundleIdentifier"), std::string(morvessa::AgentService::cliIdentifier));
  EXPECT_EQ(info->text("CFBundleExecutable"), "morvessa");
  EXPECT_EQ(info->text("CFBundleName"), "morvessa");
  EXPECT_EQ(info->text("CFBundleInfoDictionaryVersion"), "6.0");
  EXPECT_EQ(info->text("CFBundleDevelopmentRegion"), "en");
  EXPECT_EQ(info->text("LSMinimumSystemVersion"), "27.0");
  EXPECT_EQ(info->size(), 9u);
}

// This test program carries a property list the way the tool carries its own
// (see tests/CMakeLists.txt): one whose texts need escaping when compiled
// into the image, and values that are not texts.
#include "Bundle/MainBundle.hpp"

TEST(VersionText, ReadsTheEmbeddedPropertyList) {
  const bundle::InfoDictionary* info = bundle::mainInfoDictionary();
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info, bundle::mainInfoDictionary());

  const auto expected =
      bundle::infoDictionaryFromPropertyList(testsupport::readFile(MORVESSA_SOURCE_DIR "/tests/unit/data/Tricky-Info.plist"));
  ASSERT_TRUE(expected);
  ASSERT_EQ(info->size(), expected->size());
  for (std::size_t i = 0; i < info->size(); ++i) {
    EXPECT_EQ(info->entries()[i].key, expected->entries()[i].key) << i;
    EXPECT_EQ(info->entries()[i].text, expected->entries()[i].text) << i;
  }
  // "?\?" is "??", written so that the compiler sees no trigraph "??/" or "??=".
  EXPECT_EQ(info->text("CFBundleShortVersionString"), "3.0 \"beta\" \\ ?\?/ ?\?= */ // \u00fc \U0001F511");
  EXPECT_EQ(info->text("Tab\tAnd\nLine"), "a\tb\nc\x7f");
  EXPECT_EQ(info->text("Number"), std::nullopt);
  EXPECT_EQ(info->size(), 6u);
  EXPECT_EQ(morvessa::versionText(), "3.0 \"beta\" \\ ?\?/ ?\?= */ // \u00fc \U0001F511 ()");
}
