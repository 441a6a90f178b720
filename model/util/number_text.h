// The short number text of faces, plot labels, coefficient lists and
// matrix prints: six significant digits as "%4.6g" gives them, without
// leading blanks and without the "0" before the decimal point ("-.5",
// ".25", "1.23457e+06"; 0 stays "0"). The decimal point is a point in
// every locale (the text goes into diagram files and exports too).
#pragma once

#include <string>

namespace dvx {

std::string floatToString(double value);

}  // namespace dvx
