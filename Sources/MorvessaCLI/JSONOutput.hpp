// The --json output of the tool: pretty-printed, the keys of every object in
// sorted order, "/" written as itself.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

namespace morvessa {

// The JSON text of `value`, without a final line feed. Throws the writer's
// error for a text that is not valid UTF-8.
std::string jsonText(const nlohmann::json& value);

// Prints the JSON text of `value` and a line feed on the buffered standard
// output; prints nothing when the text cannot be written.
void printJSON(const nlohmann::json& value);

}  // namespace morvessa
