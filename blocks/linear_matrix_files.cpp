/*
 * Loads the four matrices of a linear system from a file, either as binary MAT-file records or as
 * bracketed text, the file name deciding which. The file is first read whole into a string, up to
 * a size limit, and one of two parsers then walks it front to back, taking up to four matrices in
 * turn. Both parsers return a SystemMatrixRead: on success a null entry stands for a missing
 * matrix, while a failure sets the status and leaves all four entries null. The parsers see only
 * bytes in memory, so they also work without a file.
 */
#include "blocks/linear_matrix_files.h"

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "numerics/matrix.h"

namespace dvx {

namespace {

constexpr char kLetters[4] = {'A', 'B', 'C', 'D'};
constexpr int kMaxDimension = 32767;
// What a ".mat" reader can use: four headers, names and data blocks below
// 64 KB each, an imaginary part included.
constexpr std::size_t kMatReadLimit = 4 * (kMatHeaderBytes + 3 * kMatFieldLimit);
constexpr std::size_t kTextReadLimit = 32u << 20;

// Builds the value from the highest byte down, so the result does not depend on the host's byte
// order: bytes 01 02 00 00 give 513. The caller must have checked that four bytes are there.
std::int32_t int32At(std::string_view bytes, std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(bytes[at + i]);
    return static_cast<std::int32_t>(v);
}

double doubleAt(std::string_view bytes, std::size_t at) {
    std::uint64_t v = 0;
    for (int i = 7; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(bytes[at + i]);
    double d;
    std::memcpy(&d, &v, sizeof d);
    return d;
}

// Reads a file whole, up to `limit` bytes; false when it cannot be opened.
// `truncated` tells whether more was there.
bool readFile(const char* name, std::size_t limit, std::string& out, bool& truncated) {
    std::FILE* f = name ? std::fopen(name, "rb") : nullptr;
    if (!f) return false;
    out.clear();
    truncated = false;
    char buffer[65536];
    for (;;) {
        const std::size_t got = std::fread(buffer, 1, sizeof buffer, f);
        if (got == 0) break;
        // Truncation is noted only once a byte beyond the limit has arrived; a file of exactly
        // `limit` bytes counts as complete.
        if (out.size() + got > limit) {
            out.append(buffer, limit - out.size());
            truncated = true;
            break;
        }
        out.append(buffer, got);
    }
    std::fclose(f);
    return true;
}

// ---- text files -------------------------------------------------------------

class TextCursor {
public:
    explicit TextCursor(std::string_view text) : text_(text) {}
    bool atEnd() const { return pos_ >= text_.size(); }
    // The end of the text reads as NUL, which endsToken accepts, so token loops stop there without
    // a test of their own.
    char peek() const { return atEnd() ? '\0' : text_[pos_]; }
    char get() { return atEnd() ? '\0' : text_[pos_++]; }
    void skipLine() {
        while (!atEnd() && get() != '\n') {}
    }
    std::string_view rest() const { return text_.substr(pos_); }
    std::size_t position() const { return pos_; }
    void moveTo(std::size_t p) { pos_ = p; }
    std::string_view slice(std::size_t from, std::size_t to) const { return text_.substr(from, to - from); }

private:
    std::string_view text_;
    std::size_t pos_ = 0;
};

bool isSeparator(char c) { return c == ' ' || c == '\t' || c == ',' || c == '\r'; }
bool endsToken(char c) { return isSeparator(c) || c == ';' || c == ']' || c == '\n' || c == '%' || c == '\0'; }

// The first word of the file, in lower case: "function" skips the line.
void skipFunctionLine(TextCursor& cur) {
    std::size_t start = cur.position();
    while (!cur.atEnd() && std::isspace(static_cast<unsigned char>(cur.peek()))) cur.get();
    // Only a first word equal to "function" drops its line; otherwise a bracketed output list
    // there would be taken for matrix A. For "A = [1 2]" the word is "a" and the cursor goes back
    // to where it started.
    std::string word;
    while (!cur.atEnd() && std::isalpha(static_cast<unsigned char>(cur.peek())))
        word += static_cast<char>(std::tolower(static_cast<unsigned char>(cur.get())));
    if (word == "function")
        cur.skipLine();
    else
        cur.moveTo(start);
}

// Moves past the next "[" outside comments; false at the end of the text.
bool findOpeningBracket(TextCursor& cur) {
    while (!cur.atEnd()) {
        const char c = cur.get();
        if (c == '[') return true;
        if (c == '%') cur.skipLine();
    }
    return false;
}

// strtod needs a terminated string, hence the copy. The whole token must be used up: "1e3" passes,
// "1.5x" and an empty token do not.
bool parseNumber(std::string_view token, double& value) {
    const std::string copy(token);
    char* end = nullptr;
    value = std::strtod(copy.c_str(), &end);
    return end != copy.c_str() && *end == '\0';
}

// One bracketed matrix; the cursor stands after its "[".
SystemMatrixRead::Status readBracketedMatrix(TextCursor& cur, char letter, OwnedMatrix& result,
                                             SystemMatrixRead& read) {
    // The last row is the one being filled, and it exists from the start. A row end adds a new row
    // only when the last one has numbers, so blank lines and doubled ";" leave no empty rows
    // between others.
    std::vector<std::vector<double>> rows(1);
    long elements = 0;
    bool closed = false;
    while (!cur.atEnd()) {
        const char c = cur.peek();
        if (c == ']') {
            cur.get();
            closed = true;
            break;
        }
        if (c == ';' || c == '\n') {
            cur.get();
            if (!rows.back().empty()) rows.emplace_back();
            continue;
        }
        // skipLine also consumes the line end, so the comment has to close the row itself.
        if (c == '%') {
            cur.skipLine();
            if (!rows.back().empty()) rows.emplace_back();
            continue;
        }
        if (isSeparator(c)) {
            cur.get();
            continue;
        }
        // A NUL byte inside the text gives an empty token here, which fails as a bad number
        // instead of looping forever.
        const std::size_t start = cur.position();
        while (!endsToken(cur.peek())) cur.get();
        double value = 0.0;
        if (!parseNumber(cur.slice(start, cur.position()), value)) {
            cur.moveTo(start);
            read.detail = std::string(cur.rest());
            return SystemMatrixRead::kBadNumber;
        }
        if (++elements > kMaxTextMatrixElements || static_cast<long>(rows.size()) > kMaxDimension) {
            read.letter = letter;
            return SystemMatrixRead::kTooLarge;
        }
        rows.back().push_back(value);
    }
    // A ";" or line end before the "]" leaves one empty row at the end. Once it is dropped, no
    // rows at all means the brackets held no numbers.
    if (rows.back().empty()) rows.pop_back();
    if (!closed || rows.empty()) return SystemMatrixRead::kRead;   // missing
    std::size_t cols = 0;
    for (const auto& row : rows) cols = std::max(cols, row.size());
    // Padding can make the matrix far larger than the numbers typed: 2000 rows of one number, one
    // of them with 1000, are only 2999 numbers but 2000000 elements, and are refused.
    const std::size_t count = rows.size() * cols;
    if (cols > static_cast<std::size_t>(kMaxDimension) || count > static_cast<std::size_t>(kMaxTextMatrixElements)) {
        read.letter = letter;
        return SystemMatrixRead::kTooLarge;
    }
    bool ragged = false;
    for (const auto& row : rows) ragged = ragged || row.size() != cols;
    result.reset(matDecl(static_cast<int>(rows.size()), static_cast<int>(cols)));
    for (std::size_t i = 0; i < rows.size(); ++i)
        for (std::size_t j = 0; j < rows[i].size(); ++j)
            matAt(result.get(), static_cast<int>(i), static_cast<int>(j)) = rows[i][j];
    if (ragged)
        read.paddedRows.push_back({letter, static_cast<int>(rows.size()), static_cast<int>(cols)});
    return SystemMatrixRead::kRead;
}

}  // namespace

void MatrixDeleter::operator()(Matrix* m) const { matFree(m); }

bool isMatFileName(const char* name) {
    if (!name) return false;
    std::string lower(name);
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower.find(".mat") != std::string::npos;
}

// Reversing the linear order reverses rows and columns together: [1 2; 3 4], stored by columns as
// 1 3 2 4, becomes 4 2 3 1, which is [4 3; 2 1]. A middle element stays in place.
void turnHalfway(Matrix* m) {
    const int count = matElementCount(m);
    for (int i = 0, j = count - 1; i < j; ++i, --j) matSwapElements(m->elements[i], m->elements[j]);
}

SystemMatrixRead readMatFileBytes(std::string_view bytes) {
    SystemMatrixRead read;
    std::size_t at = 0;
    for (int k = 0; k < 4; ++k) {
        if (at >= bytes.size()) break;   // no header at all: missing
        auto fail = [&read]() {
            read.status = SystemMatrixRead::kReadError;
            for (auto& m : read.abcd) m.reset();
            return std::move(read);
        };
        // `at` is below the size here, so the subtraction cannot wrap around.
        if (bytes.size() - at < static_cast<std::size_t>(kMatHeaderBytes)) return fail();
        const std::int32_t type = int32At(bytes, at);
        const std::int32_t rows = int32At(bytes, at + 4);
        const std::int32_t cols = int32At(bytes, at + 8);
        const std::int32_t imaginary = int32At(bytes, at + 12);
        const std::int32_t nameLength = int32At(bytes, at + 16);
        at += kMatHeaderBytes;
        if (type != 0 || rows < 0 || cols < 0 || nameLength < 0 || nameLength >= kMatFieldLimit) return fail();
        // rows x columns x 8 below 64 KB, without overflowing on the way.
        if (rows > 0 && cols > (kMatFieldLimit - 1) / 8 / rows) return fail();
        // With 100 rows the check above admits at most 8191 / 100 = 81 columns, or 64800 bytes.
        // With 0 rows it is skipped and the product is 0.
        const std::int64_t dataBytes = std::int64_t{rows} * cols * 8;
        if (dataBytes >= kMatFieldLimit) return fail();
        const std::size_t blockBytes =
            static_cast<std::size_t>(nameLength) + static_cast<std::size_t>(dataBytes) * (imaginary != 0 ? 2 : 1);
        if (bytes.size() - at < blockBytes) return fail();
        const std::size_t data = at + static_cast<std::size_t>(nameLength);
        // The position moves to the next header before the test for an empty matrix, so `continue`
        // resumes at the right place.
        at += blockBytes;
        if (rows == 0 || cols == 0) continue;   // no elements: missing
        OwnedMatrix m(matDecl(rows, cols));
        for (std::int32_t i = 0; i < rows * cols; ++i)
            m->elements[i] = doubleAt(bytes, data + 8 * static_cast<std::size_t>(i));
        turnHalfway(m.get());
        read.abcd[k] = std::move(m);
    }
    return read;
}

SystemMatrixRead readMatrixText(std::string_view text) {
    SystemMatrixRead read;
    TextCursor cur(text);
    skipFunctionLine(cur);
    for (int k = 0; k < 4; ++k) {
        if (!findOpeningBracket(cur)) break;
        const SystemMatrixRead::Status status = readBracketedMatrix(cur, kLetters[k], read.abcd[k], read);
        if (status != SystemMatrixRead::kRead) {
            // Matrices already read are dropped too, but `detail` and `letter` stay for the
            // message.
            read.status = status;
            for (auto& m : read.abcd) m.reset();
            return read;
        }
    }
    return read;
}

SystemMatrixRead readSystemMatrixFile(const char* name) {
    const bool mat = isMatFileName(name);
    std::string bytes;
    bool truncated = false;
    if (!readFile(name, mat ? kMatReadLimit : kTextReadLimit, bytes, truncated)) {
        SystemMatrixRead read;
        read.status = SystemMatrixRead::kCannotOpen;
        return read;
    }
    // Truncation does not matter here: the limit covers the largest four records the parser
    // accepts, so it would not look at the bytes cut off.
    if (mat) return readMatFileBytes(bytes);
    if (truncated) {
        SystemMatrixRead read;
        read.status = SystemMatrixRead::kTooLarge;
        return read;
    }
    return readMatrixText(bytes);
}

}  // namespace dvx
