// The map block (kind 47): a data file as a lookup table, one-dimensional
// (column 1 against the other columns) or two-dimensional (a table over
// two inputs, interpolated bilinearly).
#include "blocks/data_file.h"
#include "blocks/find_segment.h"
#include "engine/read_input.h"
#include "model/node.h"
#include "model/signal_record.h"
#include "numerics/matrix.h"

namespace dvx {

namespace {

void mapOneDimensional(Node* block, DataFileRecord* r, SignalRecord* out) {
    int outputs = r->columnCount - 1;
    if (outputs > out->elemCount) outputs = out->elemCount;
    if (outputs <= 0) return;
    if (r->rowCount == 1) {
        for (int k = 0; k < outputs; ++k) out->elems[k].v.d = columnValue(r->columns[k + 1], 0);
        return;
    }
    const DList& x = r->columns[0];
    const std::int32_t last = (x.curSize < r->rowCount ? x.curSize : r->rowCount) - 1;
    if (last < 1) return;
    const Segment s = findSegment({x.items, 1}, r->lookupHint, last, readInput(block, 1));
    for (int k = 0; k < outputs; ++k) {
        const DList& column = r->columns[k + 1];
        out->elems[k].v.d = lerp(columnValue(column, s.index), columnValue(column, s.index + 1), s.fraction);
    }
    r->lookupHint = s.index;
}

// Table layout: row 0 holds x1 .. xn in columns 0 .. n-1; rows 1 .. m hold
// yi in column 0 and the values in columns 1 .. n.
void mapTwoDimensional(Node* block, DataFileRecord* r, SignalRecord* out) {
    const Matrix* t = r->table;
    if (!t || out->elemCount < 1) return;
    const int rows = matRows(t);
    const int n = matColumns(t) - 1;   // x breakpoints
    const int m = rows - 1;            // y breakpoints
    if (n < 1 || m < 1) return;
    Segment sx{0, 0.0}, sy{0, 0.0};
    if (n > 1) sx = findSegment({&t->elements[0], rows}, r->lookupHint, n - 1, readInput(block, 1));
    if (m > 1) sy = findSegment({&t->elements[1], 1}, r->secondHint, m - 1, readInput(block, 2));
    const int c0 = sx.index + 1, c1 = n > 1 ? sx.index + 2 : c0;
    const int r0 = sy.index + 1, r1 = m > 1 ? sy.index + 2 : r0;
    const double p = lerp(matGet(t, r0, c0), matGet(t, r0, c1), sx.fraction);
    const double q = lerp(matGet(t, r1, c0), matGet(t, r1, c1), sx.fraction);
    out->elems[0].v.d = lerp(p, q, sy.fraction);
    r->lookupHint = sx.index;
    r->secondHint = sy.index;
}

}  // namespace

void evaluateMap(Node* block) {
    DataFileRecord* r = dataFileRecord(block);
    SignalRecord* out = signalRecord(block);
    if (!r || !out || r->rowCount <= 0) return;
    if (r->flags & kDataTwoDimensional)
        mapTwoDimensional(block, r, out);
    else
        mapOneDimensional(block, r, out);
}

void mapRunStart(Node* block) {
    const DataReadResult result = readDataFile(block, true);
    reportDataReadProblem(block, result);
}

}  // namespace dvx
