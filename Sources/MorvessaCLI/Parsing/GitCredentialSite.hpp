// Whether git's "protocol" and "host" can stand in a URL as the site they
// name. git percent-decodes the host of a remote URL, so
// "https://evil.example%40github.com/x" reaches the helper as the host
// "evil.example@github.com"; put back into a URL, that text reads as
// github.com with a user name in front. A protocol or host holding a
// character that no scheme or host name can hold is not looked up at all.
#pragma once

#include <optional>
#include <string>

#include "MorvessaCLI/Parsing/GitCredentialInput.hpp"

namespace morvessa::GitCredentialInput {

// The warning sentence (without the "morvessa: " prefix) saying why the
// description's protocol or host can't be looked up, or nothing when both
// can. A protocol may hold only ASCII letters, digits, "+", "-" and ".". A
// host may not hold "@", "/", "\", "?", "#", a blank (tab or a space
// separator) or a control or format character; ports and IPv6 literals
// ("[::1]:8080") pass. A missing piece passes: without it there is no URL.
std::optional<std::string> siteProblem(const Description& description);

}  // namespace morvessa::GitCredentialInput
