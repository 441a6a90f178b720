// matPrint: the bracketed text form of a matrix, as the linearisation export
// writes it and trace message boxes show it.
//
//   name[e11 e12 ;
//        e21 e22 ];
//
// Each element is printed as floatToString writes it (model/util/
// number_text.h: 0.5 is ".5" and -0.25 is "-.25"), followed by one space. Rows after the first are indented by the length of the name,
// at most 9 spaces. A vector is printed as one row. Once the text exceeds
// 984 characters after a row, the remaining rows are left out.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "model/util/host.h"
#include "model/util/number_text.h"
#include "numerics/matrix.h"

namespace dvx {

namespace {

constexpr std::size_t kTextLimit = 984;
constexpr std::size_t kMaxIndent = 9;
constexpr std::size_t kFileChunk = 500;

void appendElement(std::string& text, double value) {
    text += floatToString(value);
    text += ' ';
}

}  // namespace

std::string matFormat(const char* name, const Matrix* m) {
    if (!name) name = "";
    std::string text = name;
    text += '[';
    const std::string indent(std::min(std::strlen(name), kMaxIndent), ' ');
    const bool vector = m->cols == 0;
    const int rows = vector ? 1 : m->rows;
    const int cols = vector ? m->rows : m->cols;
    for (int r = 0; r < rows; ++r) {
        if (r > 0) {
            text += ";\n";
            text += indent;
        }
        for (int c = 0; c < cols; ++c)
            appendElement(text, vector ? m->elements[c] : matAt(m, r, c));
        if (text.size() > kTextLimit) break;
    }
    text += "];\n";
    return text;
}

void matPrint(const char* name, const Matrix* m, bool toMessageBox) {
    const std::string text = matFormat(name, m);
    if (toMessageBox) {
        // The whole text, not cut at the formatted-message limit.
        host().messageBox(text.c_str(), DVX_MB_OK);
        return;
    }
    for (std::size_t at = 0; at < text.size(); at += kFileChunk)
        _FARFILEPRINT(text.substr(at, kFileChunk).c_str());
}

}  // namespace dvx
