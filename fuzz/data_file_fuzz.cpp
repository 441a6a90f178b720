// libFuzzer target: any bytes read as the data file of an import block
// (fixed-interval rows or a time column), of a one-dimensional map and of
// a two-dimensional map must end without a crash, a hang or memory beyond
// the rows' own; what was read must have the shape the record claims, and
// the blocks must then evaluate over it (inside, between and beyond the
// rows) without reading outside it.
// Run: scripts/fuzz.sh fuzz_data_file fuzz/corpus/fuzz_data_file -- -max_len=65536
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <string>

#include "app/core_startup.h"
#include "blocks/data_file.h"
#include "engine/run_state.h"
#include "fuzz/quiet_host.h"
#include "model/blocks.h"
#include "model/catalogue/catalogue.h"
#include "model/node.h"
#include "model/signal_record.h"
#include "model/util/host.h"
#include "numerics/matrix.h"

namespace {

struct Blocks {
    dvx::Node* importFixed;
    dvx::Node* importTimed;
    dvx::Node* map1;
    dvx::Node* map2;
};

std::deque<dvx::SigElem>& inputElements() {
    static std::deque<dvx::SigElem> elems;
    return elems;
}

dvx::Node* make(const char* type, int inputs, int outputs) {
    const dvx::BlockType* entry = dvx::findBlockType(type);
    if (!entry) std::abort();
    dvx::Node* b = dvx::createBlock(entry, 10, 10, inputs, outputs);
    dvx::setBlockName(b, "fuzz.dat");
    for (int i = 0; i < inputs; ++i) {
        dvx::SigElem* e = &inputElements().emplace_back();
        e->type = dvx::kSigDouble;
        e->v.d = 0.0;
        _ADDLISTMEMBER(&b->inSignals, e);
    }
    return b;
}

Blocks prepare() {
    static dvx::fuzz::QuietHost host;
    dvx::setHost(&host);
    dvx::installCore();
    Blocks b{make("import", 0, dvx::kDataColumns), make("import", 0, dvx::kDataColumns),
             make("map", 1, dvx::kDataColumns - 1), make("map", 2, 1)};
    dvx::dataFileRecord(b.map2)->flags |= dvx::kDataTwoDimensional;
    return b;
}

void fail(const char* what) {
    std::fprintf(stderr, "data file record: %s\n", what);
    std::abort();
}

// The record holds what its counts say, within the reader's limits.
void checkShape(const dvx::Node* b) {
    const dvx::DataFileRecord& r = *dvx::dataFileRecord(b);
    if (r.rowCount < 0 || r.rowCount > dvx::kDataRowLimit) fail("row count out of range");
    if (r.flags & dvx::kDataTwoDimensional) {
        if (!r.table) {
            if (r.rowCount > 0 && r.columnCount > 0) fail("rows but no table");
            return;
        }
        if (dvx::matRows(r.table) != r.rowCount || dvx::matColumns(r.table) != r.columnCount)
            fail("table shape differs from the counts");
        volatile double sum = 0;
        for (int i = 0; i < r.rowCount * r.columnCount; ++i) sum = sum + dvx::matElement(r.table, i);
        return;
    }
    if (r.columnCount > dvx::kDataColumns) fail("more columns than the block holds");
    for (int k = 0; k < dvx::kDataColumns; ++k) {
        const DList& c = r.columns[k];
        if (c.curSize < 0 || c.curSize > r.rowCount || c.curSize > c.maxSize) fail("column size");
        if (k >= r.columnCount && c.curSize != 0) fail("values beyond the column count");
        volatile double sum = 0;
        for (int i = 0; i < c.curSize; ++i) sum = sum + c.items[i];
    }
}

void setInputs(dvx::Node* b, double v) {
    for (int i = 0; i < b->inSignals.curSize; ++i)
        static_cast<dvx::SigElem*>(b->inSignals.items[i])->v.d = v + i;
}

// Evaluates at points before, inside and after what a file is likely to
// hold, forwards and then backwards (the lookup hints move both ways).
void evaluateAround(dvx::Node* b, double first, double last) {
    const double points[] = {-1e300, first - 1, first, (first + last) / 2, last, last + 1, 1e300,
                             std::nan(""), last, first};
    for (double p : points) {
        dvx::runState().simTime = p;
        setInputs(b, p);
        b->blockType->evaluate(b);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const Blocks blocks = prepare();
    const std::string text(reinterpret_cast<const char*>(data), size);
    dvx::DataFileRecord& timed = *dvx::dataFileRecord(blocks.importTimed);
    timed.flags |= dvx::kDataTimeColumn;
    timed.timeColumn = 1;
    dvx::dataFileRecord(blocks.importFixed)->flags &= static_cast<std::uint8_t>(~dvx::kDataTimeColumn);
    for (dvx::Node* b : {blocks.importFixed, blocks.importTimed, blocks.map1, blocks.map2}) {
        const dvx::DataReadResult result = dvx::parseDataFileText(b, text, "fuzz.dat");
        checkShape(b);
        const dvx::DataFileRecord& r = *dvx::dataFileRecord(b);
        // The line a fault of this text is reported at lies inside it (a
        // refused text keeps the old data and their fault); the report
        // itself (the run start's block error) takes any text.
        if (result == dvx::DataReadResult::read && r.readProblem == dvx::kReadProblemUnexpectedData &&
            (r.problemLine < 1 || r.problemLine > 1 + std::count(text.begin(), text.end(), '\n')))
            std::abort();
        if (r.readProblem == dvx::kReadProblemNoRows && r.rowCount != 0) std::abort();
        b->flags &= static_cast<std::uint8_t>(~dvx::kNodeHighlighted);
        dvx::reportDataReadProblem(b, result);
        evaluateAround(b, r.startTime, r.endTime);
    }
    return 0;
}
