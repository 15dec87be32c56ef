#include <gtest/gtest.h>

#include <string>

#include "Bundle/PropertyListReader.hpp"
#include "FileText.hpp"
#include "MorvessaCLI/VersionText.hpp"
#include "Subprocess.hpp"

// The tool's image carries the repository's property list: its version
// option follows whatever the list says, not a copy kept elsewhere.
TEST(EmbeddedInfoPlist, TheVersionFollowsTheRepositoryList) {
  const auto info =
      bundle::infoDictionaryFromPropertyList(testsupport::readFile(MORVESSA_SOURCE_DIR "/MorvessaCLI/Info.plist"));
  ASSERT_TRUE(info);
  const std::string expected = morvessa::versionText(&*info);
  ASSERT_FALSE(expected.empty());
  const auto r = testsupport::runProcess(MORVESSA_BIN, {"--version"}, {});
  EXPECT_EQ(r.out, expected + "\n");
  EXPECT_EQ(r.status, 0);
}
