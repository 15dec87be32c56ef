// Text that the tool did not write itself (names, user names, field values,
// the account and refusal texts from the agent; the repository URL from git),
// as it goes into output for a person to read. Messages on standard error are
// escaped as a whole where they are written (writeMessage).
//
// Where such text goes to a terminal, each control character other than tab
// and line feed is written in the visible escaped form of
// Unicode/VisibleControls.hpp, so that it cannot drive the terminal; where it
// goes to a pipe or a file, the bytes are written exactly as received, for the
// programs that read them.
#pragma once

#include <string>
#include <string_view>

namespace morvessa {

// How supplied text goes into one output stream.
enum class ControlCharacters {
    raw,      // exactly as received
    visible,  // control characters in the visible escaped form
};

// `visible` when the descriptor is a terminal, `raw` otherwise.
ControlCharacters controlCharactersFor(int fd);

// `text` with its control characters as `controls` says.
std::string shown(std::string_view text, ControlCharacters controls);

}  // namespace morvessa
