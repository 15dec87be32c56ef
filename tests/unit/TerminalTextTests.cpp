// Supplied text on a terminal: control characters in their visible escaped
// form, everything else unchanged; through a pipe, every byte as received.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include <fcntl.h>
#include <pty.h>
#include <unistd.h>

#include "MorvessaCLI/TerminalText.hpp"

using morvessa::ControlCharacters;
using morvessa::shown;
using namespace std::string_literals;

namespace {

// Two lowercase hex digits. The buffer holds those two plus the terminating NUL, which is enough
// for values up to 0xFF.
std::string hex(unsigned value) {
    char text[3];
    std::snprintf(text, sizeof text, "%02x", value);
    return text;
}

TEST(TerminalText, EachSingleByte) {
    for (unsigned b = 0; b < 256; ++b) {
        const std::string text(1, static_cast<char>(b));
        std::string expected = text;
        // The visible form escapes C0 controls other than tab and line feed, DEL, and lone bytes
        // 0x80–0x9F as `\xNN`. For example, 0x0D becomes `\x0d`. The raw form never changes
        // anything.
        if ((b < 0x20 && b != '\t' && b != '\n') || b == 0x7F || (b >= 0x80 && b <= 0x9F)) expected = "\\x" + hex(b);
        EXPECT_EQ(shown(text, ControlCharacters::visible), expected) << b;
        EXPECT_EQ(shown(text, ControlCharacters::raw), text) << b;
    }
}

TEST(TerminalText, EachC1Character) {
    for (unsigned c = 0x80; c <= 0x9F; ++c) {
        const std::string text = {static_cast<char>(0xC0 | (c >> 6)), static_cast<char>(0x80 | (c & 0x3F))};
        EXPECT_EQ(shown(text, ControlCharacters::visible), "\\u{" + hex(c) + "}") << c;
        EXPECT_EQ(shown(text, ControlCharacters::raw), text) << c;
    }
}

// A 0x80–0x9F byte that continues a well-formed character stays as it is, and one outside any
// well-formed sequence is escaped as `\xNN`, while the bytes before it are kept. A carriage return
// is escaped even inside CR LF.
TEST(TerminalText, SequencesInText) {
    struct Case {
        const char* label;
        std::string text, visible;
    } cases[] = {
        {"window title", "a\x1b]0;owned\x07z", "a\\x1b]0;owned\\x07z"},
        {"clear screen", "\x1b[2J\x1b[H", "\\x1b[2J\\x1b[H"},
        {"clipboard", "\x1b]52;c;cHduZWQ=\x1b\\", "\\x1b]52;c;cHduZWQ=\\x1b\\"},
        {"C1 CSI and OSC characters", "\xC2\x9B" "2J\xC2\x9D" "0;t\xC2\x9C", "\\u{9b}2J\\u{9d}0;t\\u{9c}"},
        {"carriage return and NUL", "ok\r\0over"s, "ok\\x0d\\x00over"},
        {"tab, line feed and CR LF", "a\tb\nc\r\n", "a\tb\nc\\x0d\n"},
        {"ordinary text", "K\xC3\xBC" "che \xF0\x9F\x94\x91 \"q\" C:\\x1b", "K\xC3\xBC" "che \xF0\x9F\x94\x91 \"q\" C:\\x1b"},
        {"0x9B inside well-formed characters", "\xD9\x9B \xE2\x80\x9B", "\xD9\x9B \xE2\x80\x9B"},
        {"no-break space and format characters", "\xC2\xA0\xE2\x80\xAE\xE2\x80\x8B", "\xC2\xA0\xE2\x80\xAE\xE2\x80\x8B"},
        {"a truncated sequence before 0x9B", "\xE2\x9B" "x", "\xE2\\x9bx"},
        {"an overlong CSI", "\xC1\x9B", "\xC1\\x9b"},
        {"an encoded surrogate", "\xED\xA0\x80", "\xED\xA0\\x80"},
        {"a lead byte without its continuation", "\xC2" "A\xC2", "\xC2" "A\xC2"},
        {"empty", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(shown(c.text, ControlCharacters::visible), c.visible) << c.label;
        EXPECT_EQ(shown(c.text, ControlCharacters::raw), c.text) << c.label;
    }
}

TEST(TerminalText, VisibleOnlyForATerminal) {
    int master = -1, slave = -1;
    // The slave end of a pseudo-terminal is a terminal. The pipe and /dev/null are not.
    ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    const int file = ::open("/dev/null", O_WRONLY);
    ASSERT_GE(file, 0);
    EXPECT_EQ(morvessa::controlCharactersFor(slave), ControlCharacters::visible);
    EXPECT_EQ(morvessa::controlCharactersFor(ends[1]), ControlCharacters::raw);
    EXPECT_EQ(morvessa::controlCharactersFor(file), ControlCharacters::raw);
    for (int fd : {master, slave, ends[0], ends[1], file}) ::close(fd);
    // Also checked once the descriptor is closed, which must give the raw form as well.
    EXPECT_EQ(morvessa::controlCharactersFor(file), ControlCharacters::raw);  // a closed descriptor
}

}  // namespace
