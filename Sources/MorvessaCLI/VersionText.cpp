#include "MorvessaCLI/VersionText.hpp"

namespace morvessa {

// Stand-in until the embedded information property list is read.
std::string versionText() { return "2.98.0 (190)"; }

}  // namespace morvessa
