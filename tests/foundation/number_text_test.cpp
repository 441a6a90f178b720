// The short number text (six significant digits, no leading blanks, no "0"
// before the decimal point) against texts worked out by hand.
#include <gtest/gtest.h>

#include <limits>

#include "model/util/number_text.h"

namespace dvx {
namespace {

TEST(NumberText, SixSignificantDigitsWithoutALeadingZero) {
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {0, "0"},          {1, "1"},           {-1, "-1"},          {0.5, ".5"},
        {-0.25, "-.25"},   {2.5, "2.5"},       {1234567, "1.23457e+06"}, {123456, "123456"},
        {0.0001, ".0001"}, {0.00001, "1e-05"}, {-3.14159265, "-3.14159"}, {100, "100"},
        {std::numeric_limits<double>::infinity(), "inf"},
    };
    for (const auto& c : cases) EXPECT_EQ(floatToString(c.value), c.text) << c.value;
}

}  // namespace
}  // namespace dvx
