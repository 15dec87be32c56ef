/*
 * Checks git's protocol and host before they are put back into a URL. Each is walked one Unicode
 * scalar at a time against a test for its kind of piece, and the first scalar that fails is
 * described and worded into a warning. The protocol is checked before the host, so a description
 * that fails both gets only the protocol's warning.
 */
#include "MorvessaCLI/Parsing/GitCredentialSite.hpp"

#include <string_view>

#include "Unicode/Unicode.hpp"

namespace morvessa::GitCredentialInput {

namespace {

// ASCII only: any non-ASCII scalar fails here, while the host's test lets one through unless it is
// a blank or a control or format character.
bool isSchemeCharacter(char32_t c) {
    return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') || (c >= U'0' && c <= U'9') || c == U'+' ||
           c == U'-' || c == U'.';
}

// ":" and brackets are not in this list, which is why a port or an IPv6 literal passes as a host.
bool endsOrSplitsAHost(char32_t c) {
    return c == U'@' || c == U'/' || c == U'\\' || c == U'?' || c == U'#';
}

// How a warning names the character: a blank or a control character by its
// kind (it would not show, or would act on the terminal), any other as
// itself in quotation marks.
std::string described(char32_t c) {
    if (unicode::isControlOrFormat(c)) return "a control character";
    if (unicode::isSpaceSeparator(c)) return "a blank";
    std::string quoted = "\"";
    unicode::appendUTF8(quoted, c);
    return quoted + "\"";
}

// Because the text is walked as scalars, a multi-byte character is judged and quoted whole. An
// empty text has nothing to reject and gives nothing.
std::optional<std::string> firstCharacter(std::string_view text, bool (*allowed)(char32_t)) {
    for (char32_t c : unicode::scalars(text))
        if (!allowed(c)) return described(c);
    return std::nullopt;
}

bool isHostCharacter(char32_t c) {
    return !endsOrSplitsAHost(c) && !unicode::isControlOrFormat(c) && !unicode::isSpaceSeparator(c);
}

// Example: ("host", "\"@\"", "host name") gives: The repository's host holds "@", which no host
// name can hold, so Morvessa gives git no login for it.
std::string refusal(std::string_view piece, const std::string& character, std::string_view holder) {
    return "The repository's " + std::string(piece) + " holds " + character + ", which no " + std::string(holder) +
           " can hold, so Morvessa gives git no login for it.";
}

}  // namespace

// A key that is present but empty passes, since it has no character to reject.
std::optional<std::string> siteProblem(const Description& description) {
    if (const auto protocol = description.find("protocol"); protocol != description.end())
        if (const auto character = firstCharacter(protocol->second, isSchemeCharacter))
            return refusal("protocol", *character, "URL scheme");
    if (const auto host = description.find("host"); host != description.end())
        if (const auto character = firstCharacter(host->second, isHostCharacter))
            return refusal("host", *character, "host name");
    return std::nullopt;
}

}  // namespace morvessa::GitCredentialInput
