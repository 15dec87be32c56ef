#include <gtest/gtest.h>

#include <algorithm>

#include "Unicode/Unicode.hpp"

namespace {

TEST(Unicode, CanonicalEquality) {
    struct Case { const char* a; const char* b; bool equal; };
    const Case cases[] = {
        {"", "", true},
        {"abc", "abc", true},
        {"abc", "ABC", false},
        {"\xC3\xA9", "e\xCC\x81", true},            // é precomposed vs decomposed
        {"caf\xC3\xA9", "cafe\xCC\x81", true},
        {"\xC3\xA9", "\xC3\x89", false},            // é vs É
        {"\xE1\xBB\x87", "e\xCC\xA3\xCC\x82", true},  // ệ vs e + dot below + circumflex
        {"\xE1\xBB\x87", "e\xCC\x82\xCC\xA3", true},  // combining marks reordered
        {"a", "a ", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(unicode::canonicallyEqual(c.a, c.b), c.equal) << c.a << " / " << c.b;
}

TEST(Unicode, GraphemesKeepCRLFAndCombiningMarksTogether) {
    auto clusters = unicode::graphemes("a\r\nb/\xCC\x81\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x92\xBB");
    std::vector<std::string> got(clusters.begin(), clusters.end());
    std::vector<std::string> want = {"a", "\r\n", "b", "/\xCC\x81", "\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x92\xBB"};
    EXPECT_EQ(got, want);
    EXPECT_TRUE(unicode::graphemes("").empty());
}

TEST(Unicode, GraphemesOfASCIITextAgreeWithTheBreakRules) {
    // ASCII text takes a shortcut; the same text with one non-ASCII
    // character appended goes through the break rules and must split alike.
    const std::string ascii = "\r\r\n\n\n\ra b\t\x01;\x7F\r";
    const auto clusters = unicode::graphemes(ascii);
    std::vector<std::string> fast(clusters.begin(), clusters.end());
    EXPECT_EQ(fast, (std::vector<std::string>{"\r", "\r\n", "\n", "\n", "\r", "a", " ", "b", "\t", "\x01", ";",
                                              "\x7F", "\r"}));
    const std::string mixed = ascii + "\xC3\xA9";
    auto slow = unicode::graphemes(mixed);
    slow.pop_back();
    EXPECT_EQ(fast, std::vector<std::string>(slow.begin(), slow.end()));
}

// The cursor walks the same clusters as the list, and answers where
// boundaries stand, over ASCII runs, scalars beyond ASCII and their seams
// (a prepended mark, regional indicator pairs, an emoji sequence, CR LF).
TEST(Unicode, GraphemeCursorAgreesWithTheList) {
    const std::string texts[] = {
        "",
        "plain ascii\r\n",
        "a\r\nb/\xCC\x81\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x92\xBB=x",
        "\xD8\x80" "1=\xCC\x81#",                                      // U+0600 prepends to "1"
        "\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA\xF0\x9F\x87\xAB" "ab",  // three regional indicators
        "\xE0\xA4\x95\xE0\xA4\xBF x\r",                                // a spacing mark
        "\xFF\xFE" "a",                                                 // not UTF-8
    };
    for (const std::string& text : texts) {
        const auto list = unicode::graphemes(text);
        std::vector<std::string_view> walked;
        std::vector<size_t> starts;
        unicode::GraphemeCursor cursor(text);
        for (std::string_view c = cursor.next(); !c.empty(); c = cursor.next()) {
            starts.push_back(static_cast<size_t>(c.data() - text.data()));
            walked.push_back(c);
            EXPECT_EQ(cursor.position(), starts.back() + c.size());
        }
        EXPECT_EQ(walked, list) << text;
        unicode::GraphemeCursor probe(text);
        for (size_t i = 0; i <= text.size(); ++i) {
            const bool boundary = i == text.size() || std::find(starts.begin(), starts.end(), i) != starts.end();
            EXPECT_EQ(probe.isBoundary(i), boundary) << text << " at " << i;
        }
        // Two cursors alive at once on one thread each walk their own text.
        unicode::GraphemeCursor first(text), second("e\xCC\x81x");
        EXPECT_EQ(second.next(), "e\xCC\x81");
        if (!list.empty()) {
            EXPECT_EQ(first.next(), list.front());
        }
        EXPECT_EQ(second.next(), "x");
    }
}

TEST(Unicode, LowercasedIsLocaleIndependentAndFull) {
    EXPECT_EQ(unicode::lowercased("GitHub"), "github");
    EXPECT_EQ(unicode::lowercased("\xC3\x89T\xC3\x89"), "\xC3\xA9t\xC3\xA9");
    // Dotted capital I maps to i + combining dot above without a Turkish locale.
    EXPECT_EQ(unicode::lowercased("\xC4\xB0"), "i\xCC\x87");
    EXPECT_EQ(unicode::lowercased("I"), "i");
}

TEST(Unicode, RepairReplacesIllFormedSequences) {
    struct Case { std::string in, out; bool valid; };
    const Case cases[] = {
        {"plain", "plain", true},
        {"\xC3\xA9", "\xC3\xA9", true},
        {"a\xFF" "b", "a\xEF\xBF\xBD" "b", false},
        {"\xE2\x82", "\xEF\xBF\xBD", false},             // truncated sequence is one subpart
        {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD", false},  // surrogate
        {std::string("a\0b", 3), std::string("a\0b", 3), true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(unicode::repairedUTF8(c.in), c.out);
        EXPECT_EQ(unicode::isValidUTF8(c.in), c.valid);
    }
}

TEST(Unicode, Properties) {
    EXPECT_TRUE(unicode::isControlOrFormat(U'\n'));
    EXPECT_TRUE(unicode::isControlOrFormat(U'\u200D'));   // ZWJ is Cf
    EXPECT_FALSE(unicode::isControlOrFormat(U'a'));
    EXPECT_TRUE(unicode::isSpaceSeparator(U'\u00A0'));
    EXPECT_TRUE(unicode::isSpaceSeparator(U'\u3000'));
    EXPECT_FALSE(unicode::isSpaceSeparator(U'\t'));
    EXPECT_TRUE(unicode::isAlphabetic(U'\u00E9'));
    EXPECT_TRUE(unicode::isNumeric(U'\u2163'));  // Roman numeral four
    EXPECT_TRUE(unicode::isNumeric(U'\u00BD'));  // one half
    EXPECT_FALSE(unicode::isNumeric(U'-'));
}

TEST(Unicode, TrimmedRemovesTabsAndSpaceSeparatorsOnly) {
    EXPECT_EQ(unicode::trimmed(" \t\xC2\xA0value\xE3\x80\x80 "), "value");
    EXPECT_EQ(unicode::trimmed("\nvalue\r"), "\nvalue\r");
    EXPECT_EQ(unicode::trimmed("   "), "");
    EXPECT_EQ(unicode::trimmed("a b"), "a b");
    EXPECT_EQ(unicode::trimmed("\xC2\xA0" "caf\xC3\xA9\xE3\x80\x80"), "caf\xC3\xA9");
    EXPECT_EQ(unicode::trimmed(" x\x80 "), "x\x80");  // a stray continuation byte stays
    EXPECT_EQ(unicode::trimmed("\xE3\x80"), "\xE3\x80");  // a cut-off space separator is no space
}

}  // namespace
