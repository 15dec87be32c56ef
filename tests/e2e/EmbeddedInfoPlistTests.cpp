#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace {

std::string fileBytes(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

}  // namespace

// The tool's image carries the repository's property list byte for byte.
TEST(EmbeddedInfoPlist, TheBinaryCarriesTheRepositoryList) {
  const std::string plist = fileBytes(MORVESSA_SOURCE_DIR "/MorvessaCLI/Info.plist");
  ASSERT_NE(plist.find("<key>CFBundleShortVersionString</key>"), std::string::npos);
  EXPECT_NE(fileBytes(MORVESSA_BIN).find(plist), std::string::npos);
}
