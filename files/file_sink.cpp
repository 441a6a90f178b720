#include "files/file_sink.h"

#include <charconv>
#include <cmath>

namespace dvx {

std::string formatReal(double value, int precision) {
    // Not-a-number is written as the run time's text, which the reader
    // knows ("1.#QNAN" reads as 1.0 with a note); infinities as an exponent
    // too large for a double, which reads back as the same infinity.
    if (std::isnan(value)) return "1.#QNAN";
    if (std::isinf(value)) return value < 0 ? "-1e999" : "1e999";
    char buf[64];
    // to_chars with a precision is printf's %.*g in the C locale; it does
    // not depend on the process locale (a GUI toolkit may set a locale
    // whose decimal separator is a comma).
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general,
                                   precision);
    if (ec != std::errc()) return "0";
    return std::string(buf, end);
}

FileSink& FileSink::text(std::string_view s) {
    for (char c : s) {
        if (c == '\n') out_.push_back('\r');
        out_.push_back(c);
    }
    return *this;
}

FileSink& FileSink::ch(char c) {
    if (c == '\n') out_.push_back('\r');
    out_.push_back(c);
    return *this;
}

FileSink& FileSink::integer(long value) {
    char buf[24];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    (void)ec;
    out_.append(buf, end);
    return *this;
}

FileSink& FileSink::hex(unsigned long value) {
    char buf[24];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, 16);
    (void)ec;
    out_.append(buf, end);
    return *this;
}

FileSink& FileSink::quoted(std::string_view s, std::size_t capacity) {
    out_.push_back('"');
    std::size_t n = 0;
    for (char c : s) {
        if (n++ >= capacity) break;
        if (c == '"' || c == '\\') out_.push_back('\\');
        // Line breaks inside a text are written as the file's line end.
        if (c == '\n') out_.push_back('\r');
        out_.push_back(c);
    }
    out_.push_back('"');
    return *this;
}

}  // namespace dvx
