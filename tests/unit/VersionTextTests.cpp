#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "Bundle/InfoDictionary.hpp"
#include "CLIProtocol/AgentConnection.hpp"
#include "MorvessaCLI/VersionText.hpp"

namespace {

std::string plist(const std::string& entries) {
  return R"(<?xml version="1.0" encoding="UTF-8"?><plist version="1.0"><dict>)" + entries +
         "</dict></plist>";
}

const std::string shortVersion = "<key>CFBundleShortVersionString</key><string>2.98.0</string>";

std::string repositoryInfoPlist() {
  std::ifstream file(MORVESSA_SOURCE_DIR "/MorvessaCLI/Info.plist", std::ios::binary);
  std::stringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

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
    auto info = bundle::InfoDictionary::fromBytes(plist(c.entries));
    ASSERT_TRUE(info) << c.label;
    EXPECT_EQ(morvessa::versionText(&*info), c.expected) << c.label;
  }
  EXPECT_EQ(morvessa::versionText(nullptr), "") << "no dictionary";
}

TEST(VersionText, PropertyListsThatHoldNoDictionary) {
  for (const std::string& bytes : {std::string(), std::string("not a plist"),
                                  std::string(R"(<plist version="1.0"><array/></plist>)")}) {
    EXPECT_FALSE(bundle::InfoDictionary::fromBytes(bytes)) << bytes;
  }
}

TEST(VersionText, RepositoryPropertyList) {
  auto info = bundle::InfoDictionary::fromBytes(repositoryInfoPlist());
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

// This test program carries the tool's property list the way the tool does,
// so the run-time reading is exercised in-process.
#include "Bundle/MainBundle.hpp"
BUNDLE_EMBED_INFO_PLIST(MORVESSA_SOURCE_DIR "/MorvessaCLI/Info.plist");

TEST(VersionText, ReadsTheEmbeddedPropertyList) {
  const bundle::InfoDictionary* info = bundle::mainInfoDictionary();
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info, bundle::mainInfoDictionary());
  EXPECT_EQ(info->text("CFBundleIdentifier"), std::string(morvessa::AgentService::cliIdentifier));
  EXPECT_EQ(morvessa::versionText(), "2.98.0 (190)");
}
