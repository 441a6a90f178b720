#include "files/file_lexer.h"

#include <algorithm>

#include <charconv>
#include <cmath>
#include <cstring>

#include "dravex.h"
#include "model/util/host.h"

namespace dvx {

void FileLexer::reset(std::string_view rawBytes) {
    // Text mode: CR LF reads as LF, a Ctrl-Z is the end of the file.
    std::string text;
    text.reserve(rawBytes.size());
    for (std::size_t i = 0; i < rawBytes.size(); ++i) {
        char c = rawBytes[i];
        if (c == '\x1a') break;
        if (c == '\r' && i + 1 < rawBytes.size() && rawBytes[i + 1] == '\n') continue;
        text.push_back(c);
    }
    text_ = std::move(text);
    rewind();
}

void FileLexer::reset(std::string&& rawBytes) {
    // As above; the text only ever shrinks, so it is written over itself.
    std::string text = std::move(rawBytes);
    std::size_t out = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\x1a') break;
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        text[out++] = c;
    }
    text.resize(out);
    text_ = std::move(text);
    rewind();
}

void FileLexer::rewind() {
    pos_ = 0;
    line_ = 1;
    ended_ = kEndOfFile;
}

int FileLexer::get() {
    if (pos_ >= text_.size()) {
        // Reading past the end still counts as one character, so that an
        // unget after it has nothing to put back.
        pos_ = text_.size() + 1;
        return kEndOfFile;
    }
    int c = static_cast<unsigned char>(text_[pos_++]);
    if (c == '\n') ++line_;
    return c;
}

void FileLexer::unget() {
    if (pos_ == 0) return;
    if (pos_ > text_.size()) {
        pos_ = text_.size();
        return;
    }
    --pos_;
    if (text_[pos_] == '\n') --line_;
}

void FileLexer::skipSeparators() {
    while (isSeparator(peek())) get();
}

std::int32_t FileLexer::readInteger(bool sixteenBits) {
    skipSeparators();
    bool negative = false;
    if (peek() == '-') {
        negative = true;
        get();
    }
    // Accumulate in the field's width; an over-long number wraps as it
    // would in that width (unsigned arithmetic, so no overflow is undefined).
    std::uint32_t value = 0;
    while (peek() >= '0' && peek() <= '9') {
        value = value * 10u + static_cast<std::uint32_t>(get() - '0');
        if (sixteenBits) value &= 0xFFFFu;
    }
    if (negative) value = 0u - value;
    ended_ = get();
    if (sixteenBits) return static_cast<std::int16_t>(static_cast<std::uint16_t>(value));
    return static_cast<std::int32_t>(value);
}

std::int64_t FileLexer::readWide() {
    skipSeparators();
    bool negative = false;
    if (peek() == '-') {
        negative = true;
        get();
    }
    std::int64_t value = 0;
    while (peek() >= '0' && peek() <= '9') {
        const int digit = get() - '0';
        if (value < kWideMagnitude) value = std::min(kWideMagnitude, value * 10 + digit);
    }
    ended_ = get();
    return negative ? -value : value;
}

std::int16_t FileLexer::readInt16() {
    return static_cast<std::int16_t>(readInteger(true));
}

std::int32_t FileLexer::readInt32() {
    return readInteger(false);
}

double FileLexer::readReal() {
    constexpr int kMaxChars = 64;
    skipSeparators();
    char buf[kMaxChars + 1];
    int n = 0;
    bool notANumber = false;
    auto take = [&](void) {
        int c = get();
        buf[n++] = static_cast<char>(c);
    };
    auto isDigit = [&]() { return peek() >= '0' && peek() <= '9'; };

    if (n < kMaxChars && (peek() == '-' || peek() == '+')) take();
    while (n < kMaxChars && isDigit()) take();
    if (n < kMaxChars && peek() == '.') {
        take();
        if (peek() == '#') {
            // The run time's not-a-number text: "1.#QNAN", each letter optional.
            get();
            for (char letter : {'Q', 'N', 'A', 'N'})
                if (peek() == letter) get();
            notANumber = true;
        }
        while (n < kMaxChars && isDigit()) take();
    }
    if (n > 0 && n < kMaxChars &&
        (peek() == 'E' || peek() == 'e' || peek() == 'D' || peek() == 'd')) {
        take();
        if (n < kMaxChars && (peek() == '-' || peek() == '+')) take();
        while (n < kMaxChars && isDigit()) take();
    }
    ended_ = peek();
    if (notANumber) {
        host().statusNote("Read Floating point NAN");
        return 1.0;
    }
    if (n == 0) {
        int c = get();
        _WINMSG("Bad Float char '%c'(%d) at line %d", c == kEndOfFile ? ' ' : c, c,
                static_cast<int>(line_));
        ended_ = peek();
        return 0.0;
    }
    // Convert with the C rules whatever the process locale: the exponent
    // letters D and d are Fortran style; a leading "+" is not accepted by
    // from_chars.
    buf[n] = '\0';
    const char* first = buf;
    if (*first == '+') ++first;
    for (int i = 0; i < n; ++i)
        if (buf[i] == 'D' || buf[i] == 'd') buf[i] = 'e';
    double value = 0.0;
    auto [ptr, ec] = std::from_chars(first, buf + n, value);
    if (ec == std::errc::result_out_of_range) {
        // Keep the sign and magnitude class: huge values saturate, tiny ones
        // become zero, like the run time's converter.
        bool negative = buf[0] == '-';
        const char* e = std::strpbrk(buf, "e");
        bool tiny = e && e[1] == '-';
        value = tiny ? 0.0 : (negative ? -HUGE_VAL : HUGE_VAL);
    } else if (ec != std::errc()) {
        value = 0.0;
    }
    (void)ptr;
    return value;
}

bool FileLexer::readText(std::string& out, std::size_t capacity) {
    if (peek() != '"') {
        reportBad("string const");
        return false;
    }
    get();
    std::string text;
    for (;;) {
        int c = get();
        if (c == kEndOfFile || c == '"') break;
        if (c == '\\') {
            c = get();
            if (c == kEndOfFile) break;
        }
        if (text.size() < capacity) text.push_back(static_cast<char>(c));
    }
    out = std::move(text);
    return true;
}

void FileLexer::skipText() {
    if (peek() != '"') return;
    get();
    for (;;) {
        int c = get();
        if (c == kEndOfFile || c == '"') return;
        if (c == '\\' && get() == kEndOfFile) return;
    }
}

void FileLexer::skipLine() {
    for (;;) {
        int c = get();
        if (c == kEndOfFile || c == '\n') return;
    }
}

void FileLexer::reportBad(const char* what) const {
    _WINMSG("Bad %s encountered at line %d!", what, static_cast<int>(line_));
}

void FileLexer::reportBadInput(int c) const {
    _WINMSG("Line %d: Bad input char '%c' (%d)!", static_cast<int>(line_),
            c == kEndOfFile ? ' ' : c, c);
}

}  // namespace dvx
