// The five value representations: parsing rules (leading text only, 16-bit
// integers, optional "0x", locale-free reals) and the written forms.
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "files/settings.h"

namespace dvx {
namespace {

// The parsers and formatters are checked on plain strings, without a file or fixture. Each parser
// skips leading blanks, reads as far as the text makes sense and gives 0 when nothing does, so it
// has no error result. Tables cover the ordinary and edge cases, and the last test feeds the
// written forms back through the parsers.
struct IntCase {
    const char* text;
    int expected;
};

TEST(SettingIntParse, ReadsLeadingDecimalDigitsInto16Bits) {
    // Values wrap at 16 bits: 32768 becomes -32768, and 70000 becomes 70000 - 65536 = 4464. Spaces
    // and tabs are skipped in front, but a line break is not, and "0x10" stops at the x.
    const IntCase cases[] = {
        {"-10", -10},      {"abc", 0},          {"", 0},          {" \t 42", 42},
        {"+7", 7},         {"12px", 12},        {"3.9", 3},       {"- 5", 0},
        {"--5", 0},        {"32767", 32767},    {"32768", -32768}, {"-32768", -32768},
        {"-32769", 32767}, {"65537", 1},        {"70000", 4464},  {"\n5", 0},
        {"0x10", 0},       {"007", 7},
    };
    for (const IntCase& c : cases) EXPECT_EQ(parseSettingInt(c.text), c.expected) << '"' << c.text << '"';
}

TEST(SettingIntParse, ReadsAtMost31Characters) {
    // 30 zeros then "12": the reader stops after the first digit of 12.
    EXPECT_EQ(parseSettingInt(std::string(30, '0') + "12"), 1);
    // Here 29 zeros and two digits make exactly 31 characters, so both digits count.
    EXPECT_EQ(parseSettingInt(std::string(29, '0') + "12"), 12);
    // A long digit run keeps its low 16 bits: 10^30 mod 65536 is 0.
    EXPECT_EQ(parseSettingInt("1" + std::string(30, '0')), 0);
}

struct HexCase {
    const char* text;
    std::uint32_t expected;
};

TEST(SettingHexParse, ReadsHexWithOptionalPrefix) {
    // Too large a value stops at 0xffffffff here, whereas integers wrap around.
    const HexCase cases[] = {
        {"0xff0000", 0xff0000},   {"ff0000", 0xff0000},   {"0XFF", 0xff},
        {"  0x1f", 0x1f},         {"1fz", 0x1f},          {"xyz", 0},
        {"0x", 0},                {"", 0},                {"0", 0},
        {"ffffffff", 0xffffffff}, {"100000000", 0xffffffff},  // beyond 32 bits
        {"123", 0x123},
    };
    for (const HexCase& c : cases) EXPECT_EQ(parseSettingHex(c.text), c.expected) << '"' << c.text << '"';
}

TEST(SettingHexParse, ReadsAtMost31Characters) {
    // The prefix counts towards the limit: "0x" and 28 zeros take 30 characters, leaving room for
    // the 1 only.
    EXPECT_EQ(parseSettingHex("0x" + std::string(28, '0') + "12"), 0x1u);
    EXPECT_EQ(parseSettingHex(std::string(29, '0') + "ab"), 0xabu);
}

TEST(SettingRealParse, ReadsDecimalTextAndIgnoresTrailingCharacters) {
    EXPECT_DOUBLE_EQ(parseSettingReal("0.5"), 0.5);
    EXPECT_DOUBLE_EQ(parseSettingReal(" -1.25e2in"), -125.0);
    EXPECT_DOUBLE_EQ(parseSettingReal("abc"), 0.0);
    // A comma ends the number; it is not a decimal sign.
    EXPECT_DOUBLE_EQ(parseSettingReal("0.75,5"), 0.75);
    // Only the first 63 characters count.
    EXPECT_DOUBLE_EQ(parseSettingReal("0." + std::string(61, '0') + "5"), 0.0);
}

TEST(SettingRealParse, IgnoresTheUserLocale) {
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    // The name is copied because a later setlocale call may overwrite the string behind the
    // pointer.
    std::string saved = previous ? previous : "C";
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8") && !std::setlocale(LC_NUMERIC, "fr_FR.UTF-8"))
        GTEST_SKIP() << "no decimal-comma locale installed";
    EXPECT_DOUBLE_EQ(parseSettingReal("0.25"), 0.25);
    EXPECT_EQ(formatSettingReal(0.25), "0.25");
    // The locale belongs to the whole process, so later tests would inherit the decimal comma
    // without this.
    std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST(SettingForms, WrittenForms) {
    EXPECT_EQ(formatSettingInt(-32768), "-32768");
    EXPECT_EQ(formatSettingInt(0), "0");
    EXPECT_EQ(formatSettingColour(0xff0000), "0xff0000");
    EXPECT_EQ(formatSettingColour(0x0000ff), "0xff");  // no leading zeros
    EXPECT_EQ(formatSettingColour(0), "0x0");
    EXPECT_EQ(formatSettingBits(0x123), "123");
    EXPECT_EQ(formatSettingBits(0xABCDEF01u), "abcdef01");
    EXPECT_EQ(formatSettingBits(0), "0");
    EXPECT_EQ(formatSettingReal(0.5), "0.5");
    // Six significant digits cannot hold 1234567, so it is rounded and switches to exponent form.
    EXPECT_EQ(formatSettingReal(1234567.0), "1.23457e+06");
    EXPECT_EQ(formatSettingReal(0.00001), "1e-05");
    EXPECT_EQ(formatSettingReal(100.0), "100");
}

TEST(SettingForms, WrittenFormsReadBack) {
    // These values all fit into 16 bits; a larger one would be written in full but read back
    // wrapped.
    for (int v : {-32768, -10, -1, 0, 1, 32767}) EXPECT_EQ(parseSettingInt(formatSettingInt(v)), v);
    for (std::uint32_t v : {0u, 1u, 0xffu, 0xff0000u, 0x80000000u, 0xffffffffu}) {
        // One parser serves both written forms, because the prefix is optional.
        EXPECT_EQ(parseSettingHex(formatSettingColour(v)), v);
        EXPECT_EQ(parseSettingHex(formatSettingBits(v)), v);
    }
    // None of these needs more than six significant digits, 123456 being the limit, so they come
    // back unchanged.
    for (double v : {0.0, 0.5, -2.75, 1e-5, 123456.0})
        EXPECT_DOUBLE_EQ(parseSettingReal(formatSettingReal(v)), v);
    // "%.6g" keeps six significant digits only.
    EXPECT_DOUBLE_EQ(parseSettingReal(formatSettingReal(1.0 / 3.0)), 0.333333);
}

}  // namespace
}  // namespace dvx
