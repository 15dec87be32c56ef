// Reading an information dictionary out of property-list bytes (XML or
// binary). Used at build time to compile an executable's list, and by tests;
// the executables themselves never parse a property list at run time.
#pragma once

#include <optional>
#include <string_view>

#include "Bundle/InfoDictionary.hpp"

namespace bundle {

// The dictionary in `bytes`; nothing when the bytes do not parse or their top
// value is not a dictionary.
std::optional<InfoDictionary> infoDictionaryFromPropertyList(std::string_view bytes);

}  // namespace bundle
