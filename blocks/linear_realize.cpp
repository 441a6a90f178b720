// From polynomials to matrices: the controllable canonical form of
// gain x numerator / denominator, and the coefficient lists as typed and as
// written to files.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "blocks/linear_system.h"
#include "dravex.h"
#include "model/util/list.h"
#include "model/util/number_text.h"
#include "numerics/matrix.h"

namespace dvx {

namespace {

void replace(Matrix*& slot, Matrix* m) {
    matFree(slot);
    slot = m;
}

bool allZero(const DList& list) {
    for (int i = 0; i < list.curSize; ++i)
        if (list.items[i] != 0.0) return false;
    return true;
}

}  // namespace

// With den indexed from 0 at the highest power (n + 1 coefficients) and num
// likewise (k + 1 used, k = min(numerator degree, n)), 1-based matrices:
//   A[i][i+1] = 1 (i < n),  A[n][j] = -den[n + 1 - j]
//   B[n] = gain
//   C[1][i+1] = num[k - i] for i = 0 .. k, but only inside the 1 x n row
//   equal degrees (k = n): d = num[0]; C[1][j] -= d den[n + 1 - j];
//   D = d gain, otherwise D = 0.
// (With equal degrees num[0] is the direct feedthrough, which belongs to D,
// not to a C element beyond the row.)
void realizeTransferFunction(Node* block) {
    LinearSystemRecord* r = linearSystemRecord(block);
    if (!r) return;
    DList& num = r->numerator;
    DList& den = r->denominator;
    const bool zeroDenominator = den.curSize > 0 && allZero(den);
    if (zeroDenominator) _WINMSG("Denominator of %s is zero", block->name ? block->name : "");
    r->zeroOutput = zeroDenominator || (num.curSize > 0 && allZero(num));

    // Normalize: both lists start with 1, the gain takes b / c. A zero
    // numerator or denominator has no first coefficient to divide by.
    if (r->gain != 0.0 && !zeroDenominator) {
        const double b = num.curSize > 0 && num.items[0] != 0.0 ? num.items[0] : 1.0;
        const double c = den.curSize > 0 ? den.items[0] : 1.0;
        for (int i = 0; i < num.curSize; ++i) num.items[i] /= b;
        for (int i = 0; i < den.curSize; ++i) den.items[i] /= c;
        r->gain *= b / c;
    }

    const int n = den.curSize - 1;
    const int k = num.curSize - 1 < n ? num.curSize - 1 : n;
    const bool tooLarge = n > kMaxLinearStates;
    if (tooLarge) {
        _WINMSG("%s has %d states; at most %d are supported", block->name ? block->name : "", n, kMaxLinearStates);
        r->zeroOutput = true;
    }
    if (n < 1 || zeroDenominator || tooLarge) {
        replace(r->a, nullptr);
        replace(r->b, nullptr);
        replace(r->c, nullptr);
        replace(r->d, nullptr);
        return;
    }
    Matrix* a = matDecl(n, n);
    Matrix* b = matDecl(n, 1);
    Matrix* c = matDecl(1, n);
    Matrix* d = matDecl(1, 1);
    for (int i = 0; i + 1 < n; ++i) matAt(a, i, i + 1) = 1.0;
    for (int j = 0; j < n; ++j) matAt(a, n - 1, j) = -den.items[n - j];
    matAt(b, n - 1, 0) = r->gain;
    for (int i = 0; i <= k && i < n; ++i) matAt(c, 0, i) = num.curSize > 0 ? num.items[k - i] : 0.0;
    if (k == n) {
        const double direct = num.items[0];
        for (int j = 0; j < n; ++j) matAt(c, 0, j) -= direct * den.items[n - j];
        matAt(d, 0, 0) = direct * r->gain;
    }
    replace(r->a, a);
    replace(r->b, b);
    replace(r->c, c);
    replace(r->d, d);
}

bool parseCoefficientList(std::string_view text, DList* list, CoefficientList kind) {
    auto blank = [](char ch) { return ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n'; };
    list->curSize = 0;
    bool ok = true;
    bool sawNumber = false;
    std::size_t pos = 0;
    while (pos < text.size()) {
        if (blank(text[pos])) {
            ++pos;
            continue;
        }
        std::size_t end = pos;
        while (end < text.size() && !blank(text[end])) ++end;
        const std::string token(text.substr(pos, end - pos));
        char* stop = nullptr;
        const double value = std::strtod(token.c_str(), &stop);
        if (stop == token.c_str() || *stop != '\0') {
            const std::string rest(text.substr(pos));
            _WINMSG("Unknown number '%s'", rest.c_str());
            ok = false;
            break;
        }
        sawNumber = true;
        // A polynomial drops its leading zeros.
        if (kind == CoefficientList::initialValues || value != 0.0 || list->curSize > 0) appendDList(list, value);
        pos = end;
    }
    if (kind == CoefficientList::polynomial && sawNumber && list->curSize == 0) appendDList(list, 0.0);
    return ok;
}

std::string formatCoefficientList(const DList* list, CoefficientList kind) {
    if (!list || list->curSize == 0) return kind == CoefficientList::polynomial ? "1" : "0 ";
    std::string text;
    for (int i = 0; i < list->curSize; ++i) text += floatToString(list->items[i]) + ' ';
    return text;
}

}  // namespace dvx
