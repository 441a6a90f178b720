// The writer's output: the whole file is built in memory with the record
// formats of the diagram format (CR LF line ends, "%.14g" and "%g" reals in
// the C locale whatever the process locale, quoted texts with backslash
// escapes), then handed to `replaceFileSafely`.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace dvx {

// "%.14g" (precision 14) or "%g" (precision 6) of `value`, C locale.
std::string formatReal(double value, int precision);

class FileSink {
public:
    // Appends text; every "\n" becomes CR LF.
    FileSink& text(std::string_view s);
    FileSink& ch(char c);
    FileSink& integer(long value);
    FileSink& hex(unsigned long value);
    FileSink& real14(double value) { return text(formatReal(value, 14)); }
    FileSink& real6(double value) { return text(formatReal(value, 6)); }
    // A double-quoted text: a backslash before every double quote and every
    // backslash; at most `capacity` characters of `s` are written.
    FileSink& quoted(std::string_view s, std::size_t capacity);
    FileSink& newline() { return text("\n"); }

    const std::string& bytes() const { return out_; }
    void reserve(std::size_t n) { out_.reserve(n); }

private:
    std::string out_;
};

}  // namespace dvx
