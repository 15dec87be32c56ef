#pragma once

#include <string>

namespace morvessa {

// The version text shown by --version: the short version from the
// executable's embedded information property list, then " (<build>)" when
// there is a build entry. Empty when there is no short version, in which case
// the command line offers no --version option.
std::string versionText();

}  // namespace morvessa
