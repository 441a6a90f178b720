/*
 * Formats a double with to_chars, then strips a lone zero before the decimal point.
 */
#include "model/util/number_text.h"

#include <charconv>

namespace dvx {

std::string floatToString(double value) {
    char buffer[48];
    const std::to_chars_result r =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 6);
    // to_chars writes no terminating zero, so r.ptr marks the text's end.
    std::string text(buffer, r.ptr);
    if (text.size() > 1 && text[0] == '0' && text[1] == '.')
        text.erase(0, 1);
    else if (text.size() > 2 && text[0] == '-' && text[1] == '0' && text[2] == '.')
        text.erase(1, 1);
    return text;
}

}  // namespace dvx
