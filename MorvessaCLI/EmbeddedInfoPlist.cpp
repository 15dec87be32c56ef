// The executable's information property list (Info.plist beside this file),
// copied into the image for the version text and the bundle identifier.
#include "Bundle/MainBundle.hpp"

BUNDLE_EMBED_INFO_PLIST(MORVESSA_INFO_PLIST);
