/*
 * Reduces a URL to its lowercased scheme and host, and refuses any text whose authority other
 * parsers might read differently. siteOf checks the scheme and requires "//". It then cuts the
 * authority at the first '/', '?' or '#', drops the user information, splits off the port, and
 * keeps only the host.
 */
#include "SiteURL.hpp"

#include <algorithm>

#include "Unicode/Unicode.hpp"

namespace agent {

namespace {

bool isAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// unreserved, pct-encoded, sub-delims, ":", "@", "[" and "]" in ASCII; every
// byte of a non-ASCII character (RFC 3987's ucschar, loosely).
bool isAuthorityByte(char c) {
    // Each byte of a multi-byte character is accepted as it is; only ASCII bytes are checked.
    if (static_cast<unsigned char>(c) >= 0x80) return true;
    if (isAlpha(c) || isDigit(c)) return true;
    return std::string_view("-._~%!$&'()*+,;=:@[]").find(c) != std::string_view::npos;
}

bool allDigits(std::string_view text) { return std::all_of(text.begin(), text.end(), isDigit); }

}  // namespace

std::optional<Site> siteOf(std::string_view url) {
    const size_t colon = url.find(':');
    // A scheme must be non-empty and start with a letter.
    if (colon == std::string_view::npos || colon == 0 || !isAlpha(url[0])) return std::nullopt;
    const std::string_view scheme = url.substr(0, colon);
    if (!std::all_of(scheme.begin(), scheme.end(),
                     [](char c) { return isAlpha(c) || isDigit(c) || c == '+' || c == '-' || c == '.'; }))
        return std::nullopt;
    std::string_view rest = url.substr(colon + 1);
    if (!rest.starts_with("//")) return std::nullopt;
    rest.remove_prefix(2);
    // The authority ends at the first '/', '?' or '#', or at the end of the text.
    std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
    if (!std::all_of(authority.begin(), authority.end(), isAuthorityByte)) return std::nullopt;

    if (const size_t at = authority.find('@'); at != std::string_view::npos) {
        authority.remove_prefix(at + 1);
        // Only the first '@' is read past, so "a@b@host" leaves "b@host", which is refused.
        if (authority.find('@') != std::string_view::npos) return std::nullopt;
    }
    std::string_view host;
    std::string_view port;
    if (authority.starts_with('[')) {
        const size_t close = authority.find(']');
        if (close == std::string_view::npos) return std::nullopt;
        // The brackets stay in the host, so "[::1]" is compared with its brackets.
        host = authority.substr(0, close + 1);
        const std::string_view after = authority.substr(close + 1);
        if (!after.empty() && !after.starts_with(':')) return std::nullopt;
        port = after.empty() ? after : after.substr(1);
        if (host.substr(1).find('[') != std::string_view::npos) return std::nullopt;
    } else {
        const size_t portColon = authority.find(':');
        host = authority.substr(0, portColon);
        if (portColon != std::string_view::npos) port = authority.substr(portColon + 1);
        // Outside a bracketed literal, any bracket is refused. "host:1:2" fails later, because its
        // port "1:2" is not all digits.
        if (host.find_first_of("[]") != std::string_view::npos) return std::nullopt;
    }
    // An empty port, as in "host:", passes, because allDigits is true for an empty text.
    if (host.empty() || !allDigits(port)) return std::nullopt;
    return Site{unicode::lowercased(scheme), unicode::lowercased(host)};
}

}  // namespace agent
