// Readers of the files that hold the A, B, C, D matrices of a linear system
// block. They only read: the messages are shown by loadSystemFile.
//
// MATLAB level-4 MAT-file (a name containing ".mat", in any case), four
// matrices in the order A, B, C, D, names not looked at:
//
//   offset  width            field
//   0       int32 LE         type: 0 (little-endian, double, full matrix);
//                            anything else cannot be read as doubles
//   4       int32 LE         rows
//   8       int32 LE         columns
//   12      int32 LE         imaginary flag (nonzero: an imaginary part of
//                            rows x columns doubles follows; it is skipped)
//   16      int32 LE         name length, the terminating NUL included
//   20      name length      the name
//   ...     rows x columns   doubles (IEEE little-endian), column order
//
// A matrix read this way is turned by 180 degrees (element (i, j) exchanged
// with (rows + 1 - i, columns + 1 - j)), which reverses the order of
// states, inputs and outputs. A file that ends where a header should start
// leaves that matrix (and the following ones) missing; a header or data
// block cut short, negative sizes, a name length or data size of 64 KB or
// more, or a type other than 0 is a read error.
//
// Text file (any other name): when its first word (letters, any case) is
// "function", that line is skipped. Then four bracketed matrices in the
// order A, B, C, D, each from the next "[" to the following "]": numbers
// separated by blanks, tabs or commas, rows separated by ";" or a line end
// (empty rows are ignored); "%" starts a comment up to the line end. A row
// shorter than the longest is padded with zeros (noted). Text matrices are
// taken as written (not turned). A matrix without its "[" or "]", or with
// no numbers, is missing.
//
// A matrix with no rows or no columns counts as missing. Matrices of more
// than kMaxTextMatrixElements elements or with more than 32767 rows or
// columns are refused.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "dravex.h"

namespace dvx {

constexpr int kMatHeaderBytes = 20;
constexpr long kMatFieldLimit = 65536;   // name length and data bytes
constexpr long kMaxTextMatrixElements = 1L << 20;

struct MatrixDeleter {
    void operator()(Matrix* m) const;
};
using OwnedMatrix = std::unique_ptr<Matrix, MatrixDeleter>;

struct SystemMatrixRead {
    enum Status {
        kRead,          // abcd filled; a null entry is a missing matrix
        kCannotOpen,
        kReadError,     // ".mat": a header or data block could not be read
        kBadNumber,     // text: `detail` holds the rest of the text
        kTooLarge,      // text: `letter` names the matrix
    };
    Status status = kRead;
    std::array<OwnedMatrix, 4> abcd;
    std::string detail;
    char letter = 0;
    // Text files: the rows padded to the longest, as (letter, rows, cols).
    struct Padding {
        char letter;
        int rows;
        int cols;
    };
    std::vector<Padding> paddedRows;
};

// True when `name` contains ".mat" compared in lower case.
bool isMatFileName(const char* name);

SystemMatrixRead readMatFileBytes(std::string_view bytes);
SystemMatrixRead readMatrixText(std::string_view text);
// Reads the named file with the reader its name selects.
SystemMatrixRead readSystemMatrixFile(const char* name);

// Turns a matrix by 180 degrees in place (the element order reversed).
void turnHalfway(Matrix* m);

}  // namespace dvx
