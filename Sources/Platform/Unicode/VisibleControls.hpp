// Control characters written so that a terminal shows them instead of
// obeying them. A terminal acts on the controls it is given: ESC ] 0 retitles
// the window, ESC [ 2J clears the screen, ESC ] 52 writes the clipboard, and a
// lone byte 0x9B is CSI to a terminal in an 8-bit mode.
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

namespace unicode {

// `text` (UTF-8, ill-formed sequences allowed) with each control character
// other than tab and line feed in the escaped form above.
std::string visibleControls(std::string_view text);

}  // namespace unicode
