// The error of reading a message or record from JSON. Each carries its kind,
// the coding path (the keys from the top of the document down to the value
// that failed; array elements appear as "Index N"), the type that was being
// read and a description for developers. No user sees these texts.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

namespace morvessa {

class DecodingError : public std::runtime_error {
 public:
  enum class Kind {
    typeMismatch,   // a value of another JSON type, or the case-count refusal
    keyNotFound,    // a required member is missing
    valueNotFound,  // null where a value is required
    dataCorrupted,  // not JSON at all, or a string that is no UUID or kind
  };

  DecodingError(Kind kind, std::string type, std::vector<std::string> codingPath,
                std::string description);

  Kind kind() const { return kind_; }
  // The type being read: "String", "Bool", "Double", "Dictionary", "Array",
  // "UUID", "ItemKind", or an enumeration such as "AgentResponse".
  const std::string& type() const { return type_; }
  const std::vector<std::string>& codingPath() const { return codingPath_; }
  const std::string& description() const { return description_; }

 private:
  Kind kind_;
  std::string type_;
  std::vector<std::string> codingPath_;
  std::string description_;
};

// The description of the refusal of an object that names zero or several
// cases of a message enumeration.
inline constexpr const char* invalidCaseCountDescription =
    "Invalid number of keys found, expected one.";

}  // namespace morvessa
