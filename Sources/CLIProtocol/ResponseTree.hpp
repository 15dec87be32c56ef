// The JSON tree of an agent's reply as the tree decoder reads it, and no
// more: members and elements that the decoder never looks at are skipped
// while parsing instead of built. A tree costs tens of bytes for each value,
// so a reply padded with members nobody reads ("junk":[[0],[0],…]), with
// millions of keys, or with a list whose records stop reading at the first
// one would otherwise take many times its own size.
//
// What is left out:
// - members whose key the decoder does not ask for at that place (an
//   unknown case, an unknown payload key or record field);
// - the contents of a value that stands where only its type is read (an
//   array where a payload object belongs, an object where a text belongs):
//   it is kept, empty, so that the decoder refuses it by the same type;
// - the lists of records and texts that the decoder reads in order are read
//   as they are parsed, element by element, into `lists`: a record costs
//   little beside the tree of its members. The element that does not read,
//   if one does not, stays in the tree, and every element after it is left
//   out, since the decoder stops there.
// Whether the text is JSON at all is still decided by the whole text, as
// parseWireJSON decides it. Decoding this tree with its lists gives exactly
// the answer or the error that decoding the whole tree gives.
#pragma once

#include <nlohmann/json.hpp>
#include <string_view>

#include "CLIProtocol/RecordDecoding.hpp"

namespace morvessa {

struct ResponseTree {
  nlohmann::json document;
  ReadAheadLists lists;
};

// Throws DecodingError (data corrupted) where parseWireJSON would.
ResponseTree parseResponseTree(std::string_view bytes);

}  // namespace morvessa
