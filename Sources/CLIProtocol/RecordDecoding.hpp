// Reading the records out of a parsed message, at the given coding path.
// Members that name no field are ignored; a UUID or kind string that is not
// accepted is corrupted data.
#pragma once

#include <deque>
#include <nlohmann/json.hpp>
#include <unordered_map>
#include <variant>

#include "CLIProtocol/AgentMessages.hpp"
#include "CLIProtocol/JSONReader.hpp"

namespace morvessa {

// Lists read while their text was parsed (ResponseTree.hpp), by the address
// of their array in the tree: the records of the elements that read, in
// order. The array keeps only the element that did not read, if one did not.
// Held in blocks, which grow without copying what they hold while the text
// is still held too.
using ReadAheadList = std::variant<std::deque<ItemSummary>, std::deque<ItemField>, std::deque<std::string>>;
using ReadAheadLists = std::unordered_map<const nlohmann::json*, ReadAheadList>;

// The array at `path` as readArray reads it, taking what `lists` read ahead
// of it when they hold it.
template <typename Record, typename Reader>
std::vector<Record> readList(const nlohmann::json& value, const CodingPath& path, Reader element,
                             ReadAheadLists* lists) {
  const auto found = lists && value.is_array() ? lists->find(&value) : ReadAheadLists::iterator();
  if (!lists || !value.is_array() || found == lists->end()) return readArray(value, path, element);
  std::deque<Record>& read = std::get<std::deque<Record>>(found->second);
  std::vector<Record> records;
  records.reserve(read.size() + value.size());
  // Each block is given back once it is moved.
  for (; !read.empty(); read.pop_front()) records.push_back(std::move(read.front()));
  // The element that did not read fails here as it would in its place.
  for (const nlohmann::json& rest : value) records.push_back(element(rest, appended(path, indexKey(records.size()))));
  return records;
}

ItemKind decodeItemKind(const nlohmann::json& value, const CodingPath& path);
UUID decodeUUID(const nlohmann::json& value, const CodingPath& path);
ItemSummary decodeItemSummary(const nlohmann::json& value, const CodingPath& path);
ItemField decodeItemField(const nlohmann::json& value, const CodingPath& path);
ItemDetail decodeItemDetail(const nlohmann::json& value, const CodingPath& path, ReadAheadLists* lists);
AgentStatus decodeAgentStatus(const nlohmann::json& value, const CodingPath& path);

}  // namespace morvessa
