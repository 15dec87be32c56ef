#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MorvessaCLI/Parsing/EnvFile.hpp"

namespace {

using morvessa::EnvFile::Assignment;
using morvessa::EnvFile::parse;
using Pairs = std::vector<Assignment>;

TEST(EnvFile, LineForms) {
    struct Case {
        std::string text;
        Pairs want;
    };
    const Case cases[] = {
        // Blank, whitespace and comment lines.
        {"", {}},
        {"\n\n   \n\t\n# note\n  # note\n#A=1\n", {}},
        {"A=1\nA=2\n", {{"A", "1"}, {"A", "2"}}},
        // "export " once, lower case, one space; the comment test comes first.
        {"export A=1", {{"A", "1"}}},
        {"  export   A = 1 ", {{"A", "1"}}},
        {"EXPORT A=1", {{"EXPORT A", "1"}}},
        {"export\tA=1", {{"export\tA", "1"}}},
        {"export A\nexport\nexport =1", {}},
        {"export export A=1", {{"export A", "1"}}},
        {"export #A=1", {{"#A", "1"}}},
        // Names and values.
        {"=1\nA\n", {}},
        {"A=", {{"A", ""}}},
        {" A = b = c ", {{"A", "b = c"}}},
        {"MY VAR=1", {{"MY VAR", "1"}}},
        {"1a.b-c=x", {{"1a.b-c", "x"}}},
        // Comments after a value.
        {"A=1 # note", {{"A", "1"}}},
        {"A=1# note", {{"A", "1# note"}}},
        {"A=1\t# note", {{"A", "1\t# note"}}},
        {"A=#1", {{"A", "#1"}}},
        {"A=1  #x #y", {{"A", "1"}}},
        // Quoting: literal between matching outer marks.
        {"A=\"x y\"", {{"A", "x y"}}},
        {"A=' x '", {{"A", " x "}}},
        {"A=\"\"", {{"A", ""}}},
        {"A=\"a # b\"", {{"A", "a # b"}}},
        {"A=\"a\\nb\"", {{"A", "a\\nb"}}},
        {"A=\"x\" # note", {{"A", "\"x\""}}},
        {"A=\"x", {{"A", "\"x"}}},
        {"A=\"", {{"A", "\""}}},
        {"A='x\"", {{"A", "'x\""}}},
        {"A=\"x\" # \"y\"", {{"A", "x\" # \"y"}}},
        {"A=\"it's\"", {{"A", "it's"}}},
        {"A=\"x\ny\"", {{"A", "\"x"}}},
        // Line ends: LF, CR LF, lone CR, VT, FF, NEL, LS, PS; none stays in a value.
        {"A=1\nB=2\n", {{"A", "1"}, {"B", "2"}}},
        {"A=1\r\nB=2\r\n", {{"A", "1"}, {"B", "2"}}},
        {"A=1\rB=2\r", {{"A", "1"}, {"B", "2"}}},
        {"A=1\u2028B=2", {{"A", "1"}, {"B", "2"}}},
        {"A=1\u2029B=2\u0085C=3\vD=4\fE=5", {{"A", "1"}, {"B", "2"}, {"C", "3"}, {"D", "4"}, {"E", "5"}}},
        {"\r\n\r\nA='x'\r\n", {{"A", "x"}}},
        {"A=\"x\r\ny\"", {{"A", "\"x"}}},
        // No-break and ideographic spaces trim like a space; other blanks do not.
        {"\u00A0A\u00A0=\u00A01\u00A0", {{"A", "1"}}},
        {"\u3000A\u3000=\u3000 1\u3000", {{"A", "1"}}},
        {"\u3000# note", {}},
        {"A=1\u00A0# note", {{"A", "1\u00A0# note"}}},
        {"A=\u200B1", {{"A", "\u200B1"}}},
        // Characters are user-perceived: a mark joined to "=", "#", a quotation
        // mark or the space of "export " changes what the line says.
        {"#\u0301A=1", {{"#\u0301A", "1"}}},
        {"A=\u0301B=c", {{"A=\u0301B", "c"}}},
        {"export \u0301A=1", {{"export \u0301A", "1"}}},
        {"A=\"x\"\u0301", {{"A", "\"x\"\u0301"}}},
        {"A=1 #\u0301 x", {{"A", "1 #\u0301 x"}}},
        {"A=\"\u00E9\"", {{"A", "\u00E9"}}},
        {"\u00C9T\u00C9=caf\u00E9 # note", {{"\u00C9T\u00C9", "caf\u00E9"}}},
    };
    for (const auto& c : cases) EXPECT_EQ(parse(c.text), c.want) << "text: " << c.text;
}

TEST(EnvFile, KeepsNulAndOtherControlsInsideValues) {
    EXPECT_EQ(parse(std::string("A=x\0y", 5)), (Pairs{{"A", std::string("x\0y", 3)}}));
}

}  // namespace
