// The scheme and host of a URL, read the way RFC 3986 reads a URL's
// authority (RFC 3987's wider characters allowed), for matching a repository
// URL to the websites of logins.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace agent {

struct Site {
    std::string scheme;  // in lower case
    std::string host;    // in lower case; an IPv6 literal keeps its brackets
    bool operator==(const Site&) const = default;
};

// The site of "scheme://[userinfo@]host[:port][/path][?query][#fragment]";
// the user information and the port are read past. Nothing for a text that
// is no such URL: no scheme or no "//", an empty host, or an authority
// holding a character that no authority holds ("\", blanks, controls...),
// more than one "@", or a port that is not digits. Parsers differ on such
// texts, so none of them names a site here.
std::optional<Site> siteOf(std::string_view url);

}  // namespace agent
