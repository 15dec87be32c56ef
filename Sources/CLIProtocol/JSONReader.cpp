/*
 * Reads nlohmann::json values into strings, numbers, booleans and nested objects, throwing a
 * DecodingError that carries the coding path of the value that failed. A KeyedReader wraps one
 * object together with the path to it; each accessor appends its key to that path before handing
 * the value to the free read functions, and nested() gives a reader one level down. Null is
 * checked before type in each reader, so null reports valueNotFound and any other wrong JSON type
 * reports typeMismatch.
 */
#include "CLIProtocol/JSONReader.hpp"

namespace morvessa {

namespace {

using Kind = DecodingError::Kind;

}  // namespace

// Copies the path, so the caller's path stays as it is for the sibling keys read next.
CodingPath appended(const CodingPath& path, std::string_view key) {
  CodingPath result = path;
  result.emplace_back(key);
  return result;
}

// Element 2 of an array is named "Index 2" in a coding path.
std::string indexKey(std::size_t index) { return "Index " + std::to_string(index); }

void throwTypeMismatch(std::string_view expected, const CodingPath& path,
                       const nlohmann::json& found) {
  throw DecodingError(Kind::typeMismatch, std::string(expected), path,
                      "Expected to decode " + std::string(expected) + " but found " +
                          found.type_name() + " instead.");
}

void throwValueNotFound(std::string_view expected, const CodingPath& path) {
  throw DecodingError(Kind::valueNotFound, std::string(expected), path,
                      "Expected " + std::string(expected) + " value but found null instead.");
}

KeyedReader::KeyedReader(const nlohmann::json& value, CodingPath path)
    : object_(value), path_(std::move(path)) {
  if (value.is_null()) throwValueNotFound("Dictionary", path_);
  if (!value.is_object()) throwTypeMismatch("Dictionary", path_, value);
}

// Counts how many of caseNames are keys of the object; other keys are ignored. With two case keys
// present, count is 2 and the refusal names the enumeration, not a key.
std::size_t KeyedReader::singleCase(std::span<const std::string_view> caseNames,
                                    std::string_view enumeration) const {
  // Keys are compared byte for byte: every key of the contract is ASCII
  // without a letter that has a canonical singleton, so canonical
  // equivalence and byte equality agree on them.
  std::size_t found = caseNames.size();
  std::size_t count = 0;
  for (std::size_t i = 0; i < caseNames.size(); ++i) {
    if (object_.contains(caseNames[i])) {
      found = i;
      ++count;
    }
  }
  if (count != 1) {
    throw DecodingError(Kind::typeMismatch, std::string(enumeration), path_,
                        invalidCaseCountDescription);
  }
  return found;
}

// A missing key and an explicit null both give nullptr.
const nlohmann::json* KeyedReader::optional(std::string_view key) const {
  auto it = object_.find(key);
  if (it == object_.end() || it->is_null()) return nullptr;
  return &*it;
}

// Only absence throws here, with no type named; a null value is returned for the read functions to
// report as valueNotFound.
const nlohmann::json& KeyedReader::required(std::string_view key) const {
  auto it = object_.find(key);
  if (it == object_.end()) {
    throw DecodingError(Kind::keyNotFound, "", path_,
                        "No value associated with key \"" + std::string(key) + "\".");
  }
  return *it;
}

KeyedReader KeyedReader::nested(std::string_view key) const {
  return KeyedReader(required(key), appended(path_, key));
}

std::string KeyedReader::string(std::string_view key) const {
  return readString(required(key), appended(path_, key));
}

std::optional<std::string> KeyedReader::optionalString(std::string_view key) const {
  const nlohmann::json* value = optional(key);
  if (!value) return std::nullopt;
  return readString(*value, appended(path_, key));
}

bool KeyedReader::boolean(std::string_view key) const {
  return readBoolean(required(key), appended(path_, key));
}

std::string readString(const nlohmann::json& value, const CodingPath& path) {
  if (value.is_null()) throwValueNotFound("String", path);
  if (!value.is_string()) throwTypeMismatch("String", path, value);
  return value.get<std::string>();
}

// Integers are accepted too and converted by get<double>.
double readNumber(const nlohmann::json& value, const CodingPath& path) {
  if (value.is_null()) throwValueNotFound("Double", path);
  if (!value.is_number()) throwTypeMismatch("Double", path, value);
  return value.get<double>();
}

bool readBoolean(const nlohmann::json& value, const CodingPath& path) {
  if (value.is_null()) throwValueNotFound("Bool", path);
  if (!value.is_boolean()) throwTypeMismatch("Bool", path, value);
  return value.get<bool>();
}

}  // namespace morvessa
