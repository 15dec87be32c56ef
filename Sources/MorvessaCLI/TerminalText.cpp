/*
 * Chooses how supplied text is written for a descriptor and writes it that way. With `raw`, the
 * text is returned unchanged.
 */
#include "MorvessaCLI/TerminalText.hpp"

#include <unistd.h>

#include "Unicode/VisibleControls.hpp"

namespace morvessa {

ControlCharacters controlCharactersFor(int fd) {
    return ::isatty(fd) == 1 ? ControlCharacters::visible : ControlCharacters::raw;
}

std::string shown(std::string_view text, ControlCharacters controls) {
    if (controls == ControlCharacters::raw) return std::string(text);
    return unicode::visibleControls(text);
}

}  // namespace morvessa
