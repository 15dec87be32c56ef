// Reading values out of a parsed JSON document with the coding path kept, so
// that every failure is a DecodingError of the right kind at the right place:
// a missing member is "key not found", null where a value is required is
// "value not found", a value of another JSON type is "type mismatch".
// Optional values are absent when the member is missing or null.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "CLIProtocol/DecodingError.hpp"

namespace morvessa {

using CodingPath = std::vector<std::string>;

CodingPath appended(const CodingPath& path, std::string_view key);
std::string indexKey(std::size_t index);

// An object being read, with its coding path.
class KeyedReader {
 public:
  // Opens `value` as an object; null and every other JSON type are refused.
  KeyedReader(const nlohmann::json& value, CodingPath path);

  const CodingPath& path() const { return path_; }

  // The position in `caseNames` of the one member key that names a case.
  // Members naming no case are ignored; zero or several case members fail
  // with a type mismatch for `enumeration`.
  std::size_t singleCase(std::span<const std::string_view> caseNames,
                         std::string_view enumeration) const;

  // The required member `key`: fails when it is missing or null.
  const nlohmann::json& required(std::string_view key) const;
  // The member `key`, or nullptr when it is missing or null.
  const nlohmann::json* optional(std::string_view key) const;

  KeyedReader nested(std::string_view key) const;
  std::string string(std::string_view key) const;
  std::optional<std::string> optionalString(std::string_view key) const;
  bool boolean(std::string_view key) const;

 private:
  const nlohmann::json& object_;
  CodingPath path_;
};

// Scalar readers for a value already found at `path`.
std::string readString(const nlohmann::json& value, const CodingPath& path);
double readNumber(const nlohmann::json& value, const CodingPath& path);
bool readBoolean(const nlohmann::json& value, const CodingPath& path);

// The array at `path`, each element read by `element(value, elementPath)`.
template <typename Reader>
auto readArray(const nlohmann::json& value, const CodingPath& path, Reader element)
    -> std::vector<decltype(element(value, path))>;

[[noreturn]] void throwTypeMismatch(std::string_view expected, const CodingPath& path,
                                    const nlohmann::json& found);
[[noreturn]] void throwValueNotFound(std::string_view expected, const CodingPath& path);

template <typename Reader>
auto readArray(const nlohmann::json& value, const CodingPath& path, Reader element)
    -> std::vector<decltype(element(value, path))> {
  if (value.is_null()) throwValueNotFound("Array", path);
  if (!value.is_array()) throwTypeMismatch("Array", path, value);
  std::vector<decltype(element(value, path))> result;
  result.reserve(value.size());
  for (std::size_t i = 0; i < value.size(); ++i) {
    result.push_back(element(value[i], appended(path, indexKey(i))));
  }
  return result;
}

}  // namespace morvessa
