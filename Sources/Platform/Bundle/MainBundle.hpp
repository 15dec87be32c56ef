// The running executable's own information property list.
//
// An executable carries one by expanding BUNDLE_EMBED_INFO_PLIST("path") in
// one of its own source files: the file's bytes are copied into the image
// (section ".info_plist") when that file is assembled, between two symbols
// that this module reads. An executable without them carries no list.
#pragma once

#include "Bundle/InfoDictionary.hpp"

namespace bundle {

// The embedded dictionary, parsed on first use (once, also under concurrent
// first calls); nullptr when the executable carries none or it does not
// parse as a dictionary.
const InfoDictionary* mainInfoDictionary();

}  // namespace bundle

#define BUNDLE_EMBED_INFO_PLIST(path)             \
  __asm__(".pushsection .info_plist, \"a\"\n"     \
          ".global bundle_info_plist_start\n"     \
          "bundle_info_plist_start:\n"            \
          ".incbin \"" path "\"\n"                \
          ".global bundle_info_plist_end\n"       \
          "bundle_info_plist_end:\n"              \
          ".popsection\n")
