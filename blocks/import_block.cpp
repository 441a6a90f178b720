// The import block (kind 3): plays a data file back as signals over
// simulated time, one output per file column in file order.
#include <cmath>

#include "blocks/data_file.h"
#include "blocks/find_segment.h"
#include "engine/run_state.h"
#include "model/node.h"
#include "model/signal_record.h"
#include "model/util/messages.h"
#include "model/util/view.h"

namespace dvx {

namespace {

// Row index of time t in fixed-interval mode: truncated toward zero and
// kept to 0 .. rows - 2, so times outside the data extrapolate.
std::int32_t fixedIntervalRow(const DataFileRecord* r, double t) {
    const double position = (t - r->startTime) / r->interval;
    const std::int32_t lastSegment = r->rowCount - 2;
    if (!(position > 0.0)) return 0;   // also NaN
    if (position >= lastSegment) return lastSegment;
    return static_cast<std::int32_t>(position);
}

}  // namespace

void evaluateImport(Node* block) {
    DataFileRecord* r = dataFileRecord(block);
    SignalRecord* out = signalRecord(block);
    if (!r || !out || r->rowCount <= 0) return;
    int outputs = out->elemCount < r->columnCount ? out->elemCount : r->columnCount;
    if (outputs > kDataColumns) outputs = kDataColumns;
    if (r->rowCount == 1) {
        for (int k = 0; k < outputs; ++k) out->elems[k].v.d = columnValue(r->columns[k], 0);
        return;
    }
    const double t = runState().simTime;
    std::int32_t i = 0;
    double f = 0.0;
    if (r->flags & kDataTimeColumn) {
        const int column = r->timeColumn >= 1 && r->timeColumn <= kDataColumns ? r->timeColumn - 1 : 0;
        const DList& time = r->columns[column];
        const std::int32_t last = (time.curSize < r->rowCount ? time.curSize : r->rowCount) - 1;
        if (last >= 1) {
            const Segment s = findSegment({time.items, 1}, r->lookupHint, last, t);
            i = s.index;
            f = s.fraction;
        }
    } else if (r->interval != 0.0) {
        i = fixedIntervalRow(r, t);
        f = (t - (r->startTime + r->interval * i)) / r->interval;
    }
    for (int k = 0; k < outputs; ++k) {
        const DList& column = r->columns[k];
        double value = columnValue(column, i);
        if (i < r->rowCount - 1) value += (columnValue(column, i + 1) - value) * f;
        out->elems[k].v.d = value;
    }
    r->lookupHint = i;
}

void importRunStart(Node* block) {
    DataFileRecord* r = dataFileRecord(block);
    if (!r) return;
    const DataReadResult result = readDataFile(block, true);
    reportDataReadProblem(block, result);
    if (r->flags & kDataTimeColumn) return;
    // Fixed-interval rows need an interval: ask for one while the dialog is
    // left with OK; otherwise the run stops before its first step.
    while (r->interval == 0.0) {
        _WINMSG("Data file has no data point interval");
        if (!view().openBlockDialog(block)) {
            runState().stopCode = kStopHalt;
            noteBlockError();
            return;
        }
        readDataFile(block, false);
    }
}

}  // namespace dvx
