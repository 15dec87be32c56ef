/*
 * Works out the wrapping width for help from COLUMNS, LINES and the terminal size. The environment
 * lookup is passed in, so a caller can replace the real process environment.
 */
#include "ArgumentParser/ScreenWidth.hpp"

#include <charconv>
#include <cstdlib>

#include <sys/ioctl.h>
#include <unistd.h>

namespace argparse {

std::optional<std::string> processEnvironment(const std::string& name) {
    if (const char* v = std::getenv(name.c_str())) return std::string(v);
    return std::nullopt;
}

std::optional<long long> wholeNumber(const std::string& text) {
    std::string_view s = text;
    bool negative = false;
    if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
        negative = s[0] == '-';
        s.remove_prefix(1);
    }
    // Rejects a second sign such as "--5". Without this check, from_chars would read the remaining
    // "-5" itself and the result would be negated twice.
    if (s.empty() || s[0] == '+' || s[0] == '-') return std::nullopt;
    long long value = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    // Trailing text, as in "12px", or a value outside the range of long long gives nothing.
    if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return negative ? -value : value;
}

long long screenWidth(const EnvironmentLookup& environment, int terminalFd) {
    std::optional<long long> columns;
    if (auto text = environment("COLUMNS")) columns = wholeNumber(*text);
    std::optional<long long> lines;
    if (auto text = environment("LINES")) lines = wholeNumber(*text);
    long long terminalColumns = 0;
    // The terminal is asked only when either variable is unset or is not a whole number. A failed
    // ioctl, for example on output that is not a terminal, leaves the count at 0.
    if (!columns || !lines) {
        struct winsize size {};
        if (::ioctl(terminalFd, TIOCGWINSZ, &size) == 0) terminalColumns = size.ws_col;
    }
    // A whole-number COLUMNS wins even when it is 0 or negative.
    if (columns) return *columns;
    if (terminalColumns != 0) return terminalColumns;
    return 80;
}

}  // namespace argparse
