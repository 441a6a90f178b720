// loadSystemFile: a matrix file into the block's A, B, C, D.
#include <algorithm>

#include "engine/state_space_conversion.h"
#include "blocks/linear_matrix_files.h"
#include "blocks/linear_system.h"
#include "dravex.h"
#include "engine/run_state.h"
#include "model/blocks.h"
#include "model/extensions.h"
#include "model/util/host.h"
#include "numerics/matrix.h"

namespace dvx {

namespace {

constexpr int kMaxConnectors = 255;   // ports are numbered in 8 bits

// m padded with zeros to rows x cols (never smaller), with the message.
void pad(OwnedMatrix& m, char letter, int rows, int cols) {
    rows = std::max(rows, matRows(m.get()));
    cols = std::max(cols, matColumns(m.get()));
    if (rows == matRows(m.get()) && cols == matColumns(m.get())) return;
    OwnedMatrix grown(matDecl(rows, cols));
    for (int j = 0; j < matColumns(m.get()); ++j)
        for (int i = 0; i < matRows(m.get()); ++i) matAt(grown.get(), i, j) = matGet(m.get(), i, j);
    m = std::move(grown);
    _WINMSG("%c matrix, padded to %dx%d", letter, rows, cols);
}

// Step 3 and 4 of the load: A square, then every size consistent with it.
void makeConsistent(std::array<OwnedMatrix, 4>& abcd) {
    OwnedMatrix& a = abcd[0];
    OwnedMatrix& b = abcd[1];
    OwnedMatrix& c = abcd[2];
    OwnedMatrix& d = abcd[3];
    if (matRows(a.get()) != matColumns(a.get())) {
        const int s = std::max(matRows(a.get()), matColumns(a.get()));
        OwnedMatrix grown(matDecl(s, s));
        for (int j = 0; j < matColumns(a.get()); ++j)
            for (int i = 0; i < matRows(a.get()); ++i) matAt(grown.get(), i, j) = matGet(a.get(), i, j);
        a = std::move(grown);
        _WINMSG("Non square A matrix, padded to %dx%d", s, s);
    }
    // B with more rows or C with more columns than A has states: A grows
    // to them (the extra states are driven but not fed back).
    const int states = std::max({matRows(a.get()), matRows(b.get()), matColumns(c.get())});
    pad(a, 'A', states, states);
    const int n = matRows(a.get());
    pad(b, 'B', n, matColumns(b.get()));
    pad(c, 'C', matRows(c.get()), n);
    if (matRows(d.get()) < matRows(c.get()))
        pad(d, 'D', matRows(c.get()), matColumns(d.get()));
    else if (matRows(c.get()) < matRows(d.get()))
        pad(c, 'C', matRows(d.get()), matColumns(c.get()));
    if (matColumns(d.get()) < matColumns(b.get()))
        pad(d, 'D', matRows(d.get()), matColumns(b.get()));
    else if (matColumns(b.get()) < matColumns(d.get()))
        pad(b, 'B', matRows(b.get()), matColumns(d.get()));
}

void install(Matrix*& slot, OwnedMatrix& m) {
    matFree(slot);
    slot = m.release();
}

void reverse(DList& list) { std::reverse(list.items, list.items + list.curSize); }

void setConnectorCounts(Node* block, int inputs, int outputs) {
    while (block->inputs.curSize < inputs && addConnector(block, true)) {}
    while (block->inputs.curSize > inputs) removeLastConnector(block, true);
    while (block->outputs.curSize < outputs && addConnector(block, false)) {}
    while (block->outputs.curSize > outputs) removeLastConnector(block, false);
    sizeBlock(block);
    host().invalidateBlock(block);
}

}  // namespace

bool loadSystemFile(Node* block) {
    LinearSystemRecord* r = linearSystemRecord(block);
    if (!r) return false;
    const char* name = block->name ? block->name : "";
    SystemMatrixRead read = readSystemMatrixFile(name);
    switch (read.status) {
    case SystemMatrixRead::kRead: break;
    case SystemMatrixRead::kCannotOpen:
        // A missing ".mat" file leaves the old matrices silently.
        if (!isMatFileName(name)) _WINMSG("Can't open %s.", name);
        return false;
    case SystemMatrixRead::kReadError:
        _DEBMSG("Error reading .mat file");
        return false;
    case SystemMatrixRead::kBadNumber:
        _WINMSG("Unknown number '%s'", read.detail.c_str());
        return false;
    case SystemMatrixRead::kTooLarge:
        if (read.letter)
            _WINMSG("%c matrix of %s is too large", read.letter, name);
        else
            _WINMSG("%s is too large", name);
        return false;
    }
    for (const SystemMatrixRead::Padding& p : read.paddedRows)
        _WINMSG("%c matrix, padded to %dx%d", p.letter, p.rows, p.cols);
    if (std::any_of(read.abcd.begin(), read.abcd.end(), [](const OwnedMatrix& m) { return !m; })) {
        _DEBMSG("Missing an ABCD matrix");
        return false;
    }
    makeConsistent(read.abcd);
    const int m = matColumns(read.abcd[3].get());
    const int p = matRows(read.abcd[3].get());
    if (m > kMaxConnectors || p > kMaxConnectors) {
        _WINMSG("%s has %d inputs and %d outputs; a block has at most %d of each", name, m, p, kMaxConnectors);
        return false;
    }
    r->fileStamp = systemFileStamp(name);
    r->connectorsPending = false;
    install(r->a, read.abcd[0]);
    install(r->b, read.abcd[1]);
    install(r->c, read.abcd[2]);
    install(r->d, read.abcd[3]);
    r->zeroOutput = false;

    if (block->inputs.curSize == m && block->outputs.curSize == p) {
        // A system with one input and one output takes polynomial form; a
        // system with several keeps its own matrices.
        if (m != 1 || p != 1) return true;
        const int n = matRows(r->a);
        const int degree = analyzeStateSpaceToTransferFunction(r->a, r->b, r->c, r->d, &r->numerator,
                                                               &r->denominator, &r->gain);
        if (degree < 0 || degree > n || r->numerator.curSize < degree + 1 || r->denominator.curSize < n + 1)
            return true;   // no conversion: the matrices stay as read
        r->numerator.curSize = degree + 1;
        r->denominator.curSize = n + 1;
        reverse(r->numerator);
        reverse(r->denominator);
        realizeTransferFunction(block);
        return true;
    }
    // The step loop holds the block's connectors during a run: the new
    // counts are set when it ends. Until then the extra inputs read as
    // unconnected and the extra outputs are not seen, as they would be.
    if (runState().active) {
        r->connectorsPending = true;
        return true;
    }
    setConnectorCounts(block, m, p);
    return true;
}

void matchConnectorsToSystem(Node* block) {
    LinearSystemRecord* r = linearSystemRecord(block);
    if (!r || !r->d) return;
    r->connectorsPending = false;
    setConnectorCounts(block, matColumns(r->d), matRows(r->d));
}

}  // namespace dvx
