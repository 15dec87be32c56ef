// The running executable's own information property list.
//
// An executable carries one by calling bundle_embed_info_plist(target plist)
// in its CMakeLists.txt: the list's entries are compiled into the image. An
// executable without them carries no list.
#pragma once

#include "Bundle/InfoDictionary.hpp"

namespace bundle {

// The embedded dictionary, built on first use (once, also under concurrent
// first calls); nullptr when the executable carries none.
const InfoDictionary* mainInfoDictionary();

}  // namespace bundle
