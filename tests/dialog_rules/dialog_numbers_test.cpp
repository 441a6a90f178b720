/*
 * Checks how numbers typed into dialogs are read and how numbers are written back as text. A table
 * runs the same texts through a lenient reading, which keeps the leading number it can use, and a
 * strict one, which refuses a text that isn't wholly a number. Two tests repeat reading and
 * writing under a locale with a decimal comma, held by a guard object for the length of the test,
 * because the C library's number functions follow that process-wide setting. The remaining tests
 * pin down digits, hex, integer ranges, number lists and the base name cut from a file name.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <clocale>
#include <filesystem>
#include <cstdlib>
#include <string>
#include <cmath>

#include "app/dialog_rules/dialog_numbers.h"
#include "blocks/linear_system.h"
#include "blocks/plot_axis.h"
#include "model/util/list.h"
#include "model/util/number_text.h"
#include "numerics/matrix.h"
#include "dravex.h"

namespace dvx {
namespace {

struct NumberCase {
    const char* text;
    double lenient;                 // the field helpers' reading
    bool strictAccepts;             // the reading used when a dialog is confirmed
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// NumberCase; failures then show the quoted text instead of raw bytes.
void PrintTo(const NumberCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class DialogNumberReading : public ::testing::TestWithParam<NumberCase> {};

// One expected number serves both readings: where the strict one accepts, it must give the lenient
// value. "12abc" reads leniently as 12 while the strict reading returns no value.
TEST_P(DialogNumberReading, LenientAndStrictReadings) {
    const NumberCase& c = GetParam();
    EXPECT_DOUBLE_EQ(readDialogNumber(c.text), c.lenient) << c.text;
    const std::optional<double> strict = parseDialogNumber(c.text);
    EXPECT_EQ(strict.has_value(), c.strictAccepts) << c.text;
    if (strict) {
        EXPECT_DOUBLE_EQ(*strict, c.lenient) << c.text;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, DialogNumberReading, ::testing::Values(
    NumberCase{"PI", 3.141592653589793, true},
    NumberCase{"Pi", 3.141592653589793, true},
    NumberCase{" pi ", 3.141592653589793, true},
    NumberCase{"E", 2.718281828, true},
    NumberCase{"e", 2.718281828, true},
    NumberCase{"1.5", 1.5, true},
    NumberCase{"+2.5E3", 2500.0, true},
    NumberCase{"-.25", -0.25, true},
    NumberCase{"1e-3", 0.001, true},
    NumberCase{"1,5", 1.0, false},       // a comma is no decimal point
    NumberCase{"1e", 1.0, false},
    NumberCase{"12abc", 12.0, false},
    NumberCase{"abc", 0.0, false},
    NumberCase{"", 0.0, false},
    NumberCase{"pie", 0.0, false},
    NumberCase{"inf", 0.0, false},       // not a decimal number
    NumberCase{"-nan", 0.0, false},
    NumberCase{"+.5", 0.5, true},
    NumberCase{"+-1", 0.0, false}),
    // Test names from the text: letters and digits kept, the rest spelt out.
    [](const ::testing::TestParamInfo<NumberCase>& info) {
        std::string name;
        // The cast matters because isalnum is undefined for negative char values.
        for (const char* c = info.param.text; *c; ++c) {
            if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
            else if (*c == '.') name += "_dot_";
            else if (*c == ',') name += "_comma_";
            else if (*c == '-') name += "_minus_";
            else if (*c == '+') name += "_plus_";
            else name += '_';
        }
        // GoogleTest needs unique names made of letters, digits and underscores. The index keeps
        // texts apart that are spelt alike: "-.25", at index 7, becomes "7__minus__dot_25".
        return std::to_string(info.index) + "_" + (name.empty() ? "empty" : name);
    });

// A locale whose decimal point is a comma: made with localedef into a
// folder of the test's own when the system has none installed.
bool selectCommaLocale(std::string* madeFolder) {
    for (const char* name : {"de_DE.UTF-8", "fr_FR.UTF-8"})
        if (std::setlocale(LC_NUMERIC, name)) return true;
    // A writable array, since mkdtemp replaces the X characters in place.
    char folder[] = "/tmp/dravex-locale-XXXXXX";
    if (!mkdtemp(folder)) return false;
    const std::string command = std::string("localedef -i de_DE -f UTF-8 ") + folder +
                                "/de_DE.UTF-8 >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) return false;
    *madeFolder = folder;
    // glibc looks for locales in LOCPATH, so it has to be set before the setlocale call that loads
    // the new one.
    setenv("LOCPATH", folder, 1);
    return std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
}

// A locale with a decimal comma while it lives (selectCommaLocale); the
// previous locale comes back and a made locale folder goes.
class CommaLocale {
public:
    // The old name is copied into a string before the locale changes, because a later setlocale
    // call may overwrite the buffer it returned.
    CommaLocale() : saved_(std::setlocale(LC_NUMERIC, nullptr)) { selected_ = selectCommaLocale(&made_); }
    ~CommaLocale() {
        std::setlocale(LC_NUMERIC, saved_.c_str());
        // The folder name is empty when an installed locale was used, so nothing is deleted then.
        if (!made_.empty()) std::filesystem::remove_all(made_);
    }
    // A copy would restore the locale and remove the folder a second time.
    CommaLocale(const CommaLocale&) = delete;
    CommaLocale& operator=(const CommaLocale&) = delete;
    bool selected() const { return selected_; }

private:
    std::string saved_;
    std::string made_;
    bool selected_ = false;
};

TEST(DialogNumbers, ReadAndWrittenWithAPointUnderACommaLocale) {
    const CommaLocale comma;
    if (!comma.selected()) GTEST_SKIP() << "no locale with a decimal comma can be made";
    // Without this check the test could pass under a point locale and prove nothing.
    ASSERT_STREQ(std::localeconv()->decimal_point, ",");
    EXPECT_EQ(formatDialogNumber(0.1), "0.1");
    EXPECT_EQ(formatDialogNumber(2.5e-7), "2.5e-07");
    EXPECT_DOUBLE_EQ(*parseDialogNumber("2.25"), 2.25);
    EXPECT_FALSE(parseDialogNumber("2,25"));
    EXPECT_DOUBLE_EQ(readDialogNumber("1.75x"), 1.75);
    EXPECT_EQ(floatToString(-0.5), "-.5");
}

// The short number text was written with printf in four places, which
// take the decimal comma of a locale such as de_DE (the window sets the
// user's locale): a coefficient list was saved as "-0,5" in the diagram file.
TEST(DialogNumbers, ShortNumberTextsKeepTheirPointUnderACommaLocale) {
    const CommaLocale comma;
    if (!comma.selected()) GTEST_SKIP() << "no locale with a decimal comma can be made";
    ASSERT_STREQ(std::localeconv()->decimal_point, ",");
    EXPECT_EQ(floatToString(-0.5), "-.5");
    EXPECT_STREQ(_FLOATTOSTRING(2.25), "2.25");
    DList list{};
    appendDList(&list, 0.5);
    appendDList(&list, -1.75);
    // A space follows each number, the last one included, and the zero before the point is
    // dropped.
    EXPECT_EQ(formatCoefficientList(&list, CoefficientList::polynomial), ".5 -1.75 ");
    freeDListItems(&list);
    Matrix* m = matDecl(1, 2);
    matFill(m, 0.25);
    // Both cells hold 0.25; only this row is searched for, so the text around it may change
    // freely.
    EXPECT_NE(matFormat("m", m).find(".25 .25 "), std::string::npos) << matFormat("m", m);
    matFree(m);
}

TEST(DialogNumbers, FormatsWithFourteenSignificantDigits) {
    EXPECT_EQ(formatDialogNumber(3.141592653589793), "3.1415926535898");
    EXPECT_EQ(formatDialogNumber(1e-5), "1e-05");
    EXPECT_EQ(formatDialogNumber(128000), "128000");
    // The sum is stored as 0.30000000000000004; rounding to fourteen digits hides the error.
    EXPECT_EQ(formatDialogNumber(0.1 + 0.2), "0.3");
}

TEST(DialogNumbers, HexReadsAndWritesTheLowByte) {
    EXPECT_EQ(formatDialogHex(0x1AB), "AB");
    EXPECT_EQ(formatDialogHex(5), "05");
    EXPECT_EQ(readDialogHex("ff"), 255);
    EXPECT_EQ(readDialogHex("0x1f"), 31);
    EXPECT_EQ(readDialogHex("7FFFFFFF"), 0x7FFFFFFF);
    // Reading stops at the first character that isn't a hex digit, so "12g4" gives 0x12, which is
    // 18.
    EXPECT_EQ(readDialogHex("12g4"), 0x12);
    EXPECT_EQ(readDialogHex("zz"), 0);
}

TEST(DialogNumbers, IntegersMustBeWholeAndInRange) {
    // Both bounds belong to the range: 16 passes with a maximum of 16, and 17 is refused.
    EXPECT_EQ(parseDialogInteger("16", 1, 16), 16);
    EXPECT_FALSE(parseDialogInteger("17", 1, 16));
    EXPECT_FALSE(parseDialogInteger("2.5", 1, 16));
    EXPECT_FALSE(parseDialogInteger("x", 1, 16));
}

TEST(DialogNumbers, NumberListsStopAtTheFirstBadWord) {
    std::string bad;
    EXPECT_EQ(*parseNumberList("  1 -2.5\t3e1 "), (std::vector<double>{1, -2.5, 30}));
    // Empty text is a valid list with no numbers, distinct from the missing result of a bad word.
    EXPECT_TRUE(parseNumberList("")->empty());
    EXPECT_FALSE(parseNumberList("1 2,5 3", &bad));
    EXPECT_EQ(bad, "2,5");
    // Six significant digits are kept here, so 1234567 loses its last digit, unlike in
    // formatDialogNumber.
    EXPECT_EQ(numberListText({1, 0.5, -0.25, 0, 1234567}), "1 .5 -.25 0 1.23457e+06");
}

}  // namespace
}  // namespace dvx

namespace dvx {
namespace {

// The cut is at the first dot, not the last, so a leading dot leaves an empty name; a null pointer
// gives an empty name too.
TEST(BaseName, PartBeforeTheFirstDotAtMostSixtyThreeCharacters) {
    EXPECT_STREQ(_BASENAME("tank.model.dvx"), "tank");
    EXPECT_STREQ(_BASENAME("plain"), "plain");
    EXPECT_STREQ(_BASENAME(".hidden"), "");
    EXPECT_STREQ(_BASENAME(nullptr), "");
    const std::string longName(100, 'x');
    EXPECT_EQ(std::string(_BASENAME(longName.c_str())), std::string(63, 'x'));
}

}  // namespace
}  // namespace dvx
