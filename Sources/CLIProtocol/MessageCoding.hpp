// The wire form of the agent messages: each request, answer and refusal is
// one JSON object with exactly one member, named after its case, whose value
// is the payload object. Written compact, with "/" inside strings escaped as
// "\/"; read in any member order and either form of "/".
//
// Decoding throws DecodingError and never yields a partly read value.
// Encoding fails only with the JSON writer's own errors (nlohmann::json
// type_error for text that is not valid UTF-8), passed on unchanged.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "CLIProtocol/AgentMessages.hpp"
#include "CLIProtocol/DecodingError.hpp"

namespace morvessa {

std::string encode(const AgentRequest& request);
std::string encode(const AgentResponse& response);
std::string encode(const AgentError& error);

// The request as encode writes it, when that text fits in one frame of the
// agent's transport, or nothing: a longer request never reaches the agent.
// Escapes only lengthen texts, so a request whose texts alone are longer than
// a frame is refused without being written out.
std::optional<std::string> encodeWithinOneFrame(const AgentRequest& request);

AgentRequest decodeRequest(std::string_view bytes);
AgentResponse decodeResponse(std::string_view bytes);
// The same, taking the text: its memory is given back once it is parsed and
// before the records are read, so a long listing never holds the text, its
// JSON tree and its records all at once.
AgentResponse decodeTakenResponse(std::string&& bytes);
AgentError decodeError(std::string_view bytes);

// The reference reading of a reply: the text parsed into a JSON tree of what
// the decoder reads (ResponseTree.hpp), then the answer read out of it. decodeResponse reads most replies straight
// from their bytes (DirectDecoding.hpp) and gives this answer or this error.
AgentResponse decodeResponseByTree(std::string_view bytes);
// The same from the whole text's tree, members nobody reads and all: what
// the tree of what is read must agree with (for tests and fuzzing).
AgentResponse decodeResponseByWholeTree(std::string_view bytes);

}  // namespace morvessa
