// The JSON text of one message on the agent connection: parsed strictly
// (UTF-8, no comments, numbers within double range), written compact with
// "/" inside strings escaped as "\/".
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace morvessa {

// The document in `bytes`; DecodingError (data corrupted) when it is not
// one well-formed JSON value, or when it nests deeper than any message can
// (hundreds of levels).
nlohmann::json parseWireJSON(std::string_view bytes);

// The parts of parseWireJSON for a parser of one's own over the same text:
// true when the text is refused before any parser sees it (a NUL byte, or
// nesting too deep), and the error for text that is not JSON.
bool refusedBeforeParsing(std::string_view bytes);
[[noreturn]] void throwNotWireJSON();

// `document` as compact text. Throws nlohmann::json::type_error for a string
// that is not valid UTF-8.
std::string writeWireJSON(const nlohmann::json& document);

}  // namespace morvessa
