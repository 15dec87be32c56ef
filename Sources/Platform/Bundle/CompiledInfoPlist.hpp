// The form in which an executable carries its information property list: the
// dictionary's entries, compiled from the executable's Info.plist at build
// time (see CompileInfoPlist.cpp and bundle_embed_info_plist in this folder's
// CMakeLists.txt), so that reading it costs no parsing at start-up.
#pragma once

#include <cstddef>

namespace bundle {

struct CompiledInfoEntry {
  const char* key;
  std::size_t keyLength;
  const char* text;  // nullptr: the value is not a text
  std::size_t textLength;
};

}  // namespace bundle

extern "C" {
extern const bundle::CompiledInfoEntry bundle_info_entries[];
extern const std::size_t bundle_info_entry_count;
}
