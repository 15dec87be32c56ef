// The key=value text through which git talks to a credential helper: git's
// description of the credential it wants, the URL made from it for the agent,
// and the "username=" / "password=" answer. Pure functions: no streams, no
// state, no failures; input that does not fit gives an empty map or nothing.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace morvessa::GitCredentialInput {

// Keys as git wrote them (exact, case-sensitive, untrimmed) to their values.
using Description = std::map<std::string, std::string>;

// Reads key=value lines up to the first empty line. Lines end at a
// user-perceived character that is exactly a line feed (so "\r\n" does not end
// a line); the key ends at the first character that is exactly "=". Lines
// without "=" are passed over; a later duplicate key wins.
Description parse(std::string_view text);

// The same key=value pairs in the order of their lines, duplicates included,
// handed to `visit` one at a time: a caller that keeps only the keys it reads
// holds no more than those, however many lines git wrote. The views point
// into `text`.
void forEachPair(std::string_view text,
                 const std::function<void(std::string_view key, std::string_view value)>& visit);

// "<protocol>://<host>[/<path>]", or nothing without a non-empty protocol and
// host. No trimming, case change or percent-coding of any piece.
std::optional<std::string> url(const Description& from);

// "username=<u>\n" and/or "password=<p>\n", or nothing when neither is given,
// or when either line would hold a line feed or NUL: git would read such a
// line as a different answer, so the whole answer is refused.
std::optional<std::string> output(const std::optional<std::string>& username,
                                  const std::optional<std::string>& password);

}  // namespace morvessa::GitCredentialInput
