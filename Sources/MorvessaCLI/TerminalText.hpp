// Text that the tool did not write itself (names, user names, field values,
// the account and refusal texts from the agent; the repository URL from git),
// as it goes into output for a person to read.
//
// A terminal obeys the control characters it is given: ESC ] 0 retitles the
// window, ESC [ 2J clears the screen, ESC ] 52 writes the clipboard, and a
// lone byte 0x9B is CSI to a terminal in an 8-bit mode. So where such text
// goes to a terminal, each control character other than tab and line feed is
// written in a visible escaped form; where it goes to a pipe or a file, the
// bytes are written exactly as received, for the programs that read them.
//
// The escaped form, always with two lower-case hexadecimal digits:
//   \xHH    the one byte HH: a C0 control (0x00-0x1F, tab and line feed
//           excepted), DEL (0x7F), or a byte 0x80-0x9F that is not part of a
//           well-formed UTF-8 sequence;
//   \u{HH}  the C1 control character U+0080-U+009F, two bytes in UTF-8.
// So the form tells the byte from the character: "\x9b" was a stray byte,
// "\u{9b}" the character CSI. Everything else, backslashes and format
// characters included, is written unchanged, so that ordinary text looks the
// same on a terminal as anywhere else; text that itself holds "\x1b" reads
// like an escaped ESC.
#pragma once

#include <string>
#include <string_view>

namespace morvessa {

// How supplied text goes into one output stream.
enum class ControlCharacters {
    raw,      // exactly as received
    visible,  // in the escaped form above
};

// `visible` when the descriptor is a terminal, `raw` otherwise.
ControlCharacters controlCharactersFor(int fd);

// `text` with its control characters as `controls` says.
std::string shown(std::string_view text, ControlCharacters controls);

}  // namespace morvessa
