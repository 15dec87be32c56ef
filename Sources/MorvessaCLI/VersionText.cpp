/*
 * Builds the --version text from the dictionary's short version and build entries. "2.1" and "345"
 * give "2.1 (345)", and "2.1" alone gives "2.1".
 */
#include "MorvessaCLI/VersionText.hpp"

#include "Bundle/InfoDictionary.hpp"
#include "Bundle/MainBundle.hpp"

namespace morvessa {

std::string versionText(const bundle::InfoDictionary* info) {
  if (!info || info->size() == 0) return "";
  const std::optional<std::string> shortVersion = info->text("CFBundleShortVersionString");
  if (!shortVersion) return "";
  const std::optional<std::string> build = info->text("CFBundleVersion");
  if (!build) return *shortVersion;
  return *shortVersion + " (" + *build + ")";
}

std::string versionText() { return versionText(bundle::mainInfoDictionary()); }

}  // namespace morvessa
