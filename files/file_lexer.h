// The one reading primitive of the diagram reader.
//
// A FileLexer owns the whole text of one diagram file (read into memory
// once, in text mode: CR LF becomes LF and a Ctrl-Z ends the file), the read
// position and the line number. Every field of every record is read through
// it, so every message knows its line and every field delimiter is consumed
// in one place:
//
//   readInt16 / readInt32  skip separators (tab LF CR space , |), an optional
//                          "-" and decimal digits; the character after the
//                          digits is consumed and becomes `ended()`.
//   readReal               skips separators, collects at most 64 characters
//                          of [sign] digits [. [#QNAN] digits] [EeDd [sign]
//                          digits]; the character after the number is NOT
//                          consumed but still becomes `ended()`.
//   readText               a double-quoted text with backslash escapes, cut
//                          to a capacity (the rest is read and dropped).
//
// Messages: "Bad Float char '%c'(%d) at line %d", "Bad %s encountered at
// line %d!", and the status note "Read Floating point NAN".
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace dvx {

constexpr int kEndOfFile = -1;

class FileLexer {
public:
    FileLexer() = default;
    explicit FileLexer(std::string_view text) { reset(text); }

    // Takes raw file bytes and applies the text-mode rules (into a text of
    // its own: the bytes are not kept).
    void reset(std::string_view rawBytes);
    // The same, converting the bytes where they are (a diagram of a
    // million blocks is some 80 MB: no second copy of it is made).
    void reset(std::string&& rawBytes);
    // Back to the start of the text (the second pass of old files).
    void rewind();

    int get();                 // next character, or kEndOfFile
    int peek() const { return pos_ < text_.size() ? static_cast<unsigned char>(text_[pos_]) : kEndOfFile; }
    void unget();              // puts the last character read back
    bool atEnd() const { return pos_ >= text_.size(); }
    long line() const { return line_; }
    std::size_t position() const { return pos_; }
    std::size_t size() const { return text_.size(); }
    std::string_view slice(std::size_t from, std::size_t to) const {
        return std::string_view(text_).substr(from, to - from);
    }

    // The character that ended the last numeric field (kEndOfFile at the end).
    int ended() const { return ended_; }
    void setEnded(int c) { ended_ = c; }

    void skipSeparators();
    std::int16_t readInt16();
    std::int32_t readInt32();
    // An integer field read whole, for a caller that checks its range
    // instead of letting it wrap: beyond kWideMagnitude the magnitude stops
    // growing (the digits are still consumed).
    static constexpr std::int64_t kWideMagnitude = 1000000000000000LL;
    std::int64_t readWide();
    double readReal();
    // Reads a quoted text into `out` (at most `capacity` characters kept).
    // False, with the "string const" message and `out` unchanged, when the
    // next character is not a double quote.
    bool readText(std::string& out, std::size_t capacity);
    // Skips a quoted text without keeping it (no message when absent).
    void skipText();
    // Skips to just after the next newline (or to the end).
    void skipLine();

    // "Bad %s encountered at line %d!" with `what`, at the current line.
    void reportBad(const char* what) const;
    // "Line %d: Bad input char '%c' (%d)!" for character `c`.
    void reportBadInput(int c) const;

    static bool isSeparator(int c) {
        return c == '\t' || c == '\n' || c == '\r' || c == ' ' || c == ',' || c == '|';
    }

private:
    std::int32_t readInteger(bool sixteenBits);

    std::string text_;
    std::size_t pos_ = 0;
    long line_ = 1;
    int ended_ = kEndOfFile;
};

}  // namespace dvx
