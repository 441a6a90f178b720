// The reading primitive: numbers, texts, delimiters, line numbers and the
// text-mode rules.
#include <gtest/gtest.h>

#include <cmath>

#include "files/file_lexer.h"
#include "files/file_sink.h"
#include "support/scripted_host.h"

namespace dvx {
namespace {

using test::testHost;

// One input, the value it must give and the character that must end it. The field ended is an int
// so that it can hold kEndOfFile beside the character codes.
struct RealCase {
    const char* text;
    double value;
    int ended;
};

TEST(FileLexerReal, ReadsTheNumberFormsAndLeavesTheEndingCharacter) {
    // Blanks, commas and bars before a number are skipped, and d or D marks an exponent as e does:
    // 3.d-1 is 3 * 10^-1 = 0.3. Too large a number becomes infinity with its sign, too small a one
    // becomes zero, both without a message.
    const RealCase cases[] = {
        {"1.5\n", 1.5, '\n'},
        {"  ,|-2.25e3,", -2250.0, ','},
        {"+7", 7.0, kEndOfFile},
        {"1D2 ", 100.0, ' '},
        {"3.d-1)", 0.3, ')'},
        {".5x", 0.5, 'x'},
        {"1e999\n", HUGE_VAL, '\n'},
        {"-1e999\n", -HUGE_VAL, '\n'},
        {"1e-999\n", 0.0, '\n'},
    };
    for (const auto& c : cases) {
        FileLexer lex(c.text);
        EXPECT_DOUBLE_EQ(lex.readReal(), c.value) << c.text;
        EXPECT_EQ(lex.ended(), c.ended) << c.text;
        // The ending character is reported but stays unread, unlike the delimiter of an integer
        // field.
        EXPECT_EQ(lex.peek(), c.ended) << c.text;
    }
    EXPECT_TRUE(testHost().messages.empty());
}

TEST(FileLexerReal, NotANumberMarkerReadsAsOneWithANote) {
    for (const char* text : {"1.#QNAN\n", "-1.#Q\n", "1.#\n", "1.#QNAN0\n"}) {
        // The notes must be cleared for each text, since exactly one is expected below.
        testHost().clear();
        FileLexer lex(text);
        EXPECT_EQ(lex.readReal(), 1.0) << text;
        EXPECT_EQ(lex.peek(), '\n') << text;
        ASSERT_EQ(testHost().notes.size(), 1u);
        EXPECT_EQ(testHost().notes[0], "Read Floating point NAN");
    }
}

TEST(FileLexerReal, NoNumberGivesBadFloatAndConsumesTheCharacter) {
    FileLexer lex("\n\nabc");
    EXPECT_EQ(lex.readReal(), 0.0);
    EXPECT_EQ(testHost().lastMessage(), "Bad Float char 'a'(97) at line 3");
    EXPECT_EQ(lex.peek(), 'b');
}

TEST(FileLexerReal, CollectsAtMostSixtyFourCharacters) {
    std::string digits(70, '1');
    FileLexer lex(digits);
    double v = lex.readReal();
    // 64 ones make about 1.11e63; one digit more would give ten times that, far outside the
    // tolerance.
    EXPECT_NEAR(v, 1.111111111111111e63, 1e50);
    EXPECT_EQ(lex.peek(), '1');   // the 65th character stays
}

TEST(FileLexerInt, SixteenBitFieldsWrapAndConsumeTheDelimiter) {
    FileLexer lex("12x-7*70000,99999999999\n");
    EXPECT_EQ(lex.readInt16(), 12);
    EXPECT_EQ(lex.ended(), 'x');
    EXPECT_EQ(lex.readInt16(), -7);
    EXPECT_EQ(lex.ended(), '*');
    // 70000 - 65536 = 4464 is what remains in 16 bits.
    EXPECT_EQ(lex.readInt16(), static_cast<std::int16_t>(70000 & 0xFFFF));
    EXPECT_EQ(lex.ended(), ',');
    lex.readInt32();   // wraps in 32 bits without undefined behaviour
    EXPECT_EQ(lex.ended(), '\n');
    EXPECT_EQ(lex.readInt16(), 0);
    EXPECT_EQ(lex.ended(), kEndOfFile);
}

TEST(FileLexerText, EscapesCapacityAndLineBreaks) {
    FileLexer lex("\"a\\\"b\\\\c\nd\" \"0123456789\"");
    std::string s;
    ASSERT_TRUE(lex.readText(s, 64));
    EXPECT_EQ(s, "a\"b\\c\nd");
    EXPECT_EQ(lex.line(), 2);
    // Takes the blank between the two texts, so that the next read starts at the opening quote.
    lex.get();
    ASSERT_TRUE(lex.readText(s, 4));
    EXPECT_EQ(s, "0123");
    // Only four characters are kept, but the rest is still read up to and including the closing
    // quote.
    EXPECT_TRUE(lex.atEnd());
}

TEST(FileLexerText, MissingQuoteLeavesTheFieldAndSaysSo) {
    FileLexer lex("\nabc");
    lex.get();
    std::string s = "kept";
    EXPECT_FALSE(lex.readText(s, 64));
    EXPECT_EQ(s, "kept");
    EXPECT_EQ(testHost().lastMessage(), "Bad string const encountered at line 2!");
}

TEST(FileLexerText, UnterminatedTextEndsAtTheEndOfTheFile) {
    // The lone backslash at the end has nothing to escape and is dropped.
    FileLexer lex("\"abc\\");
    std::string s;
    EXPECT_TRUE(lex.readText(s, 64));
    EXPECT_EQ(s, "abc");
    EXPECT_TRUE(lex.atEnd());
}

TEST(FileLexerTextMode, CrLfReadsAsLfAndCtrlZEndsTheFile) {
    // The literal is split because the d would otherwise count as a further hex digit of \x1a. A
    // CR without LF stays as it is, and the d after Ctrl-Z is not delivered.
    FileLexer lex("a\r\nb\rc\x1a" "d");
    std::string got;
    for (int c = lex.get(); c != kEndOfFile; c = lex.get()) got.push_back(static_cast<char>(c));
    EXPECT_EQ(got, "a\nb\rc");
}

TEST(FileSinkFormat, RealsMatchPrintfInTheCLocale) {
    const double values[] = {0.0, 1.0, -0.05, 1e-6, 123456789.123456789, 1.0 / 3.0, 1e300, -2.5e-300};
    for (double v : values) {
        char expect14[64], expect6[64];
        std::snprintf(expect14, sizeof expect14, "%.14g", v);
        std::snprintf(expect6, sizeof expect6, "%g", v);
        EXPECT_EQ(formatReal(v, 14), expect14);
        EXPECT_EQ(formatReal(v, 6), expect6);
    }
    // The reader accepts both spellings: the first comes back as 1.0 with a note, the second
    // overflows to minus infinity.
    EXPECT_EQ(formatReal(NAN, 14), "1.#QNAN");
    EXPECT_EQ(formatReal(-INFINITY, 6), "-1e999");
}

TEST(FileSinkFormat, QuotedTextEscapesAndCutsAndLinesEndInCrLf) {
    FileSink out;
    // A line break inside plain text becomes CR LF just as newline() writes it.
    out.quoted("a\"b\\c", 64).newline().quoted("0123456789", 4).text("x\ny");
    EXPECT_EQ(out.bytes(), "\"a\\\"b\\\\c\"\r\n\"0123\"x\r\ny");
}

}  // namespace
}  // namespace dvx
