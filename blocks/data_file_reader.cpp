// readDataFile: the data file format.
//
//   [#I=start,end,interval ...  |  #T=n ...]     optional first line
//   lines before the first line that starts with a number are skipped
//   rows of numbers separated by blanks; text that is not a number ends
//   the row (silently when it starts with ";")
//
// The file is read into memory once and scanned twice: the first scan
// counts the rows and the longest row, so the columns (or the 2-D table)
// are sized before the second scan stores the numbers.
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "blocks/data_file.h"
#include "engine/read_input.h"
#include "model/catalogue/block_type.h"
#include "engine/run_state.h"
#include "model/blocks.h"
#include "model/names.h"
#include "model/node.h"
#include "model/util/host.h"
#include "numerics/matrix.h"

namespace dvx {
namespace {

constexpr int kMaxTwoDimensionalColumns = 255;   // the column count is 8 bits
constexpr int kMatrixDimensionLimit = 32767;     // 16-bit rows and columns

// The newline is left out on purpose, because scanRow must see it to end a row. A carriage return
// counts as a blank, so lines ending in CR LF read like lines ending in LF.
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool startsNumber(char c) { return c == '+' || c == '-' || c == '.' || isDigit(c); }

// Holds a reference to the text, so the string must outlive the cursor. peek gives '\0' past the
// end, which lets callers test a character without a bounds check; only atEnd tells that apart
// from a zero byte in the text.
struct Cursor {
    const std::string& text;
    std::size_t pos = 0;
    bool atEnd() const { return pos >= text.size(); }
    char peek() const { return pos < text.size() ? text[pos] : '\0'; }
    void skipBlanks() {
        while (pos < text.size() && isBlank(text[pos])) ++pos;
    }
    void skipLine() {
        while (pos < text.size() && text[pos] != '\n') ++pos;
        // The last line may lack a newline; the position then stays at the text's size and atEnd
        // holds.
        if (pos < text.size()) ++pos;
    }
};

enum class NumberKind { none, number, printedNan };

// One number at the cursor: sign, digits, point and digits, exponent with
// "E" or "D" in either case. At most 64 characters are taken as the number;
// further number characters are passed over. A printed not-a-number
// ("1.#QNAN", "-1.#NAN") reads as 1.0.
NumberKind readNumber(Cursor& c, double& value) {
    const std::string& t = c.text;
    std::size_t p = c.pos;
    auto at = [&](std::size_t i) { return i < t.size() ? t[i] : '\0'; };
    char buffer[kDataNumberMaxChars + 1];
    int n = 0;
    // Characters beyond the limit are dropped here while the callers still advance, so an overlong
    // number is consumed whole and its tail is not read as a second number.
    auto take = [&](char ch) {
        if (n < kDataNumberMaxChars) buffer[n++] = ch;
    };
    // A plus sign is passed over but not stored, because std::from_chars rejects a leading plus.
    if (at(p) == '+' || at(p) == '-') {
        if (at(p) == '-') take('-');
        ++p;
    }
    int digits = 0;
    while (isDigit(at(p))) take(t[p++]), ++digits;
    if (at(p) == '.') {
        take('.');
        ++p;
        while (isDigit(at(p))) take(t[p++]), ++digits;
    }
    // The cursor has not been moved yet, so for "-abc" or a lone "." the caller still stands on
    // the sign or point and can treat the rest of the line as text.
    if (digits == 0) return NumberKind::none;
    bool negativeExponent = false;
    const char e = at(p);
    if (e == 'E' || e == 'e' || e == 'D' || e == 'd') {
        // Looks ahead with q so that p moves only once a digit is found. "2.5D-3" is stored as
        // "2.5e-3" and gives 0.0025, since std::from_chars knows no "D" exponent. In "1E+" the
        // number is 1 and the cursor stays on the "E", which then ends the row.
        std::size_t q = p + 1;
        const bool sign = at(q) == '+' || at(q) == '-';
        if (sign) ++q;
        if (isDigit(at(q))) {
            take('e');
            if (sign && at(p + 1) == '-') {
                take('-');
                negativeExponent = true;
            }
            p = q;
            while (isDigit(at(p))) take(t[p++]);
        } else if (!sign) {
            ++p;   // "1E" alone: an exponent without digits adds nothing
        }
    }
    // The printed not-a-number of the run-time library.
    if (at(p) == '#') {
        // For "1.#QNAN" the digits and the point have been taken already and p stands on "#".
        // Other letters do not match: "1.#INF" returns 1, leaves the cursor on "#", and the next
        // step of scanRow ends the row there.
        std::size_t q = p + 1;
        std::string letters;
        while (std::isalpha(static_cast<unsigned char>(at(q))))
            letters += static_cast<char>(std::toupper(static_cast<unsigned char>(at(q++))));
        if (letters == "QNAN" || letters == "NAN") {
            c.pos = q;
            value = 1.0;
            return NumberKind::printedNan;
        }
    }
    c.pos = p;
    double v = 0.0;
    auto [end, ec] = std::from_chars(buffer, buffer + n, v);
    (void)end;
    // std::from_chars leaves v unchanged when the value is out of range, so the exponent's sign
    // decides between overflow and underflow: "-1e999" gives -HUGE_VAL and "1e-999" gives 0.0.
    if (ec == std::errc::result_out_of_range) {
        const bool negative = buffer[0] == '-';
        v = negativeExponent ? (negative ? -0.0 : 0.0) : (negative ? -HUGE_VAL : HUGE_VAL);
    } else if (ec != std::errc()) {
        v = 0.0;
    }
    value = v;
    return NumberKind::number;
}

struct ScanNotes {
    bool unexpected = false;
    bool printedNan = false;
    std::size_t firstUnexpected = std::string::npos;   // where the first such text starts
};

// Reads the numbers of one line into `onNumber(k, value)` and returns how
// many there were; the cursor ends at the start of the next line.
template <typename OnNumber>
int scanRow(Cursor& c, ScanNotes& notes, OnNumber onNumber) {
    int k = 0;
    for (;;) {
        c.skipBlanks();
        if (c.atEnd()) return k;
        const char ch = c.peek();
        if (ch == '\n') {
            ++c.pos;
            return k;
        }
        double v = 0.0;
        NumberKind kind = startsNumber(ch) ? readNumber(c, v) : NumberKind::none;
        if (kind == NumberKind::none) {
            if (ch != ';') {
                if (!notes.unexpected) notes.firstUnexpected = c.pos;
                notes.unexpected = true;
            }
            c.skipLine();
            return k;
        }
        if (kind == NumberKind::printedNan) notes.printedNan = true;
        onNumber(k, v);
        ++k;
    }
}

struct Header {
    bool fixedInterval = false;
    double start = 0.0, end = 0.0, interval = 0.0;
    bool timeColumn = false;
    int column = 1;
};

enum class HeaderResult { none, read, unknown };

// A missing number reads as 0.0 and one following comma is consumed. The newline is never passed,
// so for "#I=0,10" the third call finds the line's end and the interval becomes 0.
double headerNumber(Cursor& c) {
    c.skipBlanks();
    double v = 0.0;
    if (startsNumber(c.peek())) readNumber(c, v);
    c.skipBlanks();
    if (c.peek() == ',') ++c.pos;
    return v;
}

// Only the result "read" moves the cursor; with "none" the line is left for skipToFirstRow. Keys
// are matched in upper case and need the "=" directly after them, so "#i=" and "#Time" are both
// unknown.
HeaderResult readHeader(Cursor& c, Header& h) {
    if (c.peek() != '#') return HeaderResult::none;
    const char key = c.pos + 1 < c.text.size() ? c.text[c.pos + 1] : '\0';
    const char eq = c.pos + 2 < c.text.size() ? c.text[c.pos + 2] : '\0';
    if ((key == 'I' || key == 'T') && eq == '=') {
        c.pos += 3;
        if (key == 'I') {
            h.fixedInterval = true;
            h.start = headerNumber(c);
            h.end = headerNumber(c);
            h.interval = headerNumber(c);
        } else {
            h.timeColumn = true;
            const double n = headerNumber(c);
            // The range is tested before the cast, because converting a double that does not fit
            // an int is undefined and the record keeps the column in 8 bits. "#T=2.9" selects
            // column 2, "#T=0" and "#T=300" select column 1.
            h.column = n >= 1 && n <= 255 ? static_cast<int>(n) : 1;
        }
        c.skipLine();   // the writer's comment follows the numbers
        return HeaderResult::read;
    }
    if (std::isalpha(static_cast<unsigned char>(key))) return HeaderResult::unknown;
    return HeaderResult::none;   // "#" and no letter: an ordinary line, skipped below
}

// Passes the lines before the first one that starts with a number.
void skipToFirstRow(Cursor& c) {
    while (!c.atEnd()) {
        const std::size_t lineStart = c.pos;
        c.skipBlanks();
        if (startsNumber(c.peek())) {
            // Goes back to the start of the line so that the row scan sees it whole. Only the
            // first character is tested: a line such as "-abc" also stops the search, but scanRow
            // finds no number in it and it does not count as a row.
            c.pos = lineStart;
            return;
        }
        c.skipLine();
    }
}

// Counts only rows with at least one number. The widest row is not clipped here; the caller limits
// it to what its storage can hold.
struct Shape {
    std::int32_t rows = 0;
    int widest = 0;
    bool truncated = false;
};

// The first pass also notes what the rows hold beyond numbers, text after
// the last row included (the second pass stops at the last row).
Shape measure(const std::string& text, std::size_t from, ScanNotes& notes) {
    Cursor c{text, from};
    Shape s;
    while (!c.atEnd()) {
        if (s.rows >= kDataRowLimit) {
            s.truncated = true;
            break;
        }
        const int n = scanRow(c, notes, [](int, double) {});
        if (n == 0) continue;
        ++s.rows;
        if (n > s.widest) s.widest = n;
    }
    return s;
}

void showNotes(const ScanNotes& notes) {
    if (notes.printedNan) host().statusNote("Read Floating point NAN");
    if (notes.unexpected) host().statusNote("Unexpected data in file");
}

std::uint32_t nameHash(const std::string& s) {
    std::uint32_t h = 2166136261u;
    for (unsigned char ch : s) h = (h ^ ch) * 16777619u;
    return h;
}

// Identifies the file state and the way it was read. The name is kept as a hash and the size as
// its low 32 bits, so equality is judged by all the fields together.
struct Stamp {
    std::uint32_t seconds, nanos, size, name;
    std::uint8_t mode;
};

// The same bytes fill either the table or the columns, depending on the 2-D flag and the block
// kind. Putting both into the stamp makes a change of either force a new read.
std::uint8_t readMode(const Node* block, const DataFileRecord* r) {
    return static_cast<std::uint8_t>((r->flags & kDataTwoDimensional) | (block->kind == kKindMap ? 0x80 : 0));
}

bool sameStamp(const DataFileRecord* r, const Stamp& s) {
    return r->stampValid && r->fileStamp == s.seconds && r->stampNanos == s.nanos &&
           r->stampSize == s.size && r->stampName == s.name && r->stampMode == s.mode;
}

void storeStamp(DataFileRecord* r, const Stamp& s) {
    r->fileStamp = s.seconds;
    r->stampNanos = s.nanos;
    r->stampSize = s.size;
    r->stampName = s.name;
    r->stampMode = s.mode;
    r->stampValid = true;
}


// The column number counts from 1. The end comes from the column's own length rather than
// rowCount, because short rows append nothing to the columns they lack. When there is no data the
// earlier times stay.
void setTimeRange(DataFileRecord* r, int column) {
    if (r->rowCount <= 0 || column < 1 || column > kDataColumns) return;
    const DList& time = r->columns[column - 1];
    if (time.curSize <= 0) return;
    r->startTime = time.items[0];
    r->endTime = time.items[time.curSize - 1];
}

}  // namespace

DataReadResult parseDataFileText(Node* block, const std::string& text, const char* fileName) {
    DataFileRecord* r = dataFileRecord(block);
    if (!r) return DataReadResult::notOpened;
    Cursor c{text, 0};
    // A byte-order mark is no part of the text (spreadsheets write one).
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) c.pos = 3;

    Header header;
    if (readHeader(c, header) == HeaderResult::unknown) {
        char message[kDataNumberMaxChars * 8];
        std::snprintf(message, sizeof message, "Unknown data header in file %s", fileName);
        reportBlockError(block, message);
        return DataReadResult::badHeader;
    }
    skipToFirstRow(c);
    const std::size_t firstRow = c.pos;
    ScanNotes notes;
    const Shape shape = measure(text, firstRow, notes);
    const bool twoDimensional = block->kind == kKindMap && (r->flags & kDataTwoDimensional);
    ScanNotes again;   // the second pass finds the same
    if (twoDimensional) {
        const int cols = shape.widest > kMaxTwoDimensionalColumns ? kMaxTwoDimensionalColumns : shape.widest;
        if (static_cast<long>(shape.rows) * cols > kDataRowLimit || shape.rows > kMatrixDimensionLimit) {
            _WINMSG("Exceeded %d data point limit in %s", kDataRowLimit, fileName);
            return DataReadResult::tooLarge;
        }
        matFree(r->table);
        r->table = shape.rows > 0 && cols > 0 ? matDecl(shape.rows, cols) : nullptr;
        std::int32_t row = 0;
        while (!c.atEnd() && row < shape.rows) {
            Matrix* m = r->table;
            const int n = scanRow(c, again, [&](int k, double v) {
                if (k < cols) matAt(m, row, k) = v;
            });
            if (n > 0) ++row;
        }
        r->columnCount = static_cast<std::uint8_t>(cols);
        for (DList& column : r->columns) column.curSize = 0;
    } else {
        const int cols = shape.widest > kDataColumns ? kDataColumns : shape.widest;
        for (int k = 0; k < kDataColumns; ++k) {
            if (k < cols)
                presizeColumn(&r->columns[k], shape.rows);
            else
                r->columns[k].curSize = 0;
        }
        std::int32_t row = 0;
        while (!c.atEnd() && row < shape.rows) {
            const int n = scanRow(c, again, [&](int k, double v) {
                if (k < kDataColumns) appendColumnValue(&r->columns[k], v);
            });
            if (n > 0) ++row;
        }
        r->columnCount = static_cast<std::uint8_t>(cols);
    }
    r->rowCount = shape.rows;
    showNotes(notes);
    // What the run start reports as the block's error (the dialogs read
    // files too, without a run to fail).
    r->problemLine = 0;
    if (notes.unexpected) {
        r->readProblem = kReadProblemUnexpectedData;
        const auto upTo = text.begin() + static_cast<std::ptrdiff_t>(notes.firstUnexpected);
        r->problemLine = 1 + static_cast<std::int32_t>(std::count(text.begin(), upTo, '\n'));
    } else {
        r->readProblem = shape.rows == 0 ? kReadProblemNoRows : kReadProblemNone;
    }
    if (shape.truncated) host().statusNote(("Exceeded 128000 data point limit in " + std::string(fileName)).c_str());

    if (header.fixedInterval) {
        r->startTime = header.start;
        r->endTime = header.end;
        r->interval = header.interval;
    }
    if (header.timeColumn) {
        r->flags |= kDataTimeColumn;
        r->timeColumn = static_cast<std::uint8_t>(header.column);
    }
    if (!twoDimensional) {
        if (block->kind == kKindMap)
            setTimeRange(r, 1);
        else if (r->flags & kDataTimeColumn)
            setTimeRange(r, r->timeColumn);
    }
    r->lookupHint = 0;
    r->secondHint = 0;
    return DataReadResult::read;
}

DataReadResult readDataFile(Node* block, bool prompt) {
    DataFileRecord* r = dataFileRecord(block);
    if (!r) return DataReadResult::notOpened;
    for (;;) {
        const std::string path = dataFilePath(block);
        std::ifstream in(path, std::ios::binary);
        struct stat st {};
        if (!path.empty() && in && ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) {
            const Stamp stamp{static_cast<std::uint32_t>(st.st_mtim.tv_sec),
                              static_cast<std::uint32_t>(st.st_mtim.tv_nsec),
                              static_cast<std::uint32_t>(st.st_size), nameHash(path),
                              readMode(block, r)};
            if (sameStamp(r, stamp)) return DataReadResult::unchanged;
            const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            in.close();
            const DataReadResult result = parseDataFileText(block, text, path.c_str());
            // A file that failed is read (and reported) again next time.
            if (result == DataReadResult::read) storeStamp(r, stamp);
            else r->stampValid = false;
            return result;
        }
        if (!prompt) return DataReadResult::notOpened;
        if (!askDataFileTryAgain(block, "open", path)) {
            r->rowCount = 0;
            r->stampValid = false;
            return DataReadResult::notOpened;
        }
    }
}

void reportDataReadProblem(Node* block, DataReadResult result) {
    const DataFileRecord* r = dataFileRecord(block);
    if (!r) return;
    if (result == DataReadResult::notOpened) {
        // The user gave up on the file (a batch run always does): the run
        // goes on without its data, so it does not end as a success.
        highlightWithCompounds(block);
        noteBlockError();
        return;
    }
    if (result != DataReadResult::read && result != DataReadResult::unchanged) return;
    if (r->readProblem == kReadProblemNone) return;
    const std::string file = dataFilePath(block);
    const std::string name = nameWithId(block);
    char message[4 * kDataNumberMaxChars + 4096];
    if (r->readProblem == kReadProblemUnexpectedData)
        std::snprintf(message, sizeof message, "Unexpected data in file %s, line %d (block %s)", file.c_str(),
                      static_cast<int>(r->problemLine), name.c_str());
    else
        std::snprintf(message, sizeof message, "No data rows in file %s (block %s)", file.c_str(), name.c_str());
    reportBlockError(block, message);
    noteBlockError();
}

bool readDataNumber(const std::string& text, std::size_t& pos, double& value) {
    Cursor c{text, pos};
    c.skipBlanks();
    if (!startsNumber(c.peek())) return false;
    if (readNumber(c, value) == NumberKind::none) return false;
    pos = c.pos;
    return true;
}

}  // namespace dvx
