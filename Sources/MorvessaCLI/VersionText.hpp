#pragma once

#include <string>

namespace bundle {
class InfoDictionary;
}

namespace morvessa {

// The version text shown by --version: the short version from the
// executable's embedded information property list, then " (<build>)" when
// there is a build entry. Empty when there is no short version, in which case
// the command line offers no --version option.
std::string versionText();

// The same rule for a given dictionary; `info` may be null (no dictionary).
std::string versionText(const bundle::InfoDictionary* info);

}  // namespace morvessa
