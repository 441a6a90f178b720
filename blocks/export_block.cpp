// The export block (kind 4): records its inputs at the output times of a
// run and writes them to a data file, at the end of the run and, with
// periodic flush, every flush interval seconds.
#include <cmath>

#include "blocks/data_file.h"
#include "engine/read_input.h"
#include "engine/run_state.h"
#include "engine/sim_settings.h"
#include "engine/system_variables.h"
#include "model/node.h"
#include "model/util/host.h"
#include "model/util/messages.h"

namespace dvx {

namespace {

// Room for the rows the record keeps, but never for more than this run
// can give (one per output pass): a file's data point count of millions
// made every run of a few steps ask for gigabytes. Rows beyond it still
// fit; the column grows.
std::int32_t presizeFor(const DataFileRecord* r) {
    const std::int32_t kept = r->maxDataPoints > 0 ? r->maxDataPoints : kDataRowLimit;
    const SimSettings& s = simSettings();
    const double passes = std::trunc((s.endTime - s.startTime) / s.stepSize + 1.5) + 1.0;
    if (passes >= 1.0 && passes < static_cast<double>(kept)) return static_cast<std::int32_t>(passes);
    return kept;
}

int recordedInputs(const Node* block) {
    const int n = block->inputs.curSize;
    return n < kDataColumns ? n : kDataColumns;
}

}  // namespace

void setupExportInterval(Node* block) {
    DataFileRecord* r = dataFileRecord(block);
    if (!r) return;
    const SimSettings& s = simSettings();
    const double outputInterval = s.stepSize;   // the display interval of a run
    r->startTime = s.startTime;
    r->endTime = s.endTime;
    if (r->maxDataPoints == 0) r->interval = outputInterval;
    if (r->interval < outputInterval) r->interval = outputInterval;
    if (r->maxDataPoints > 1 && r->interval > 0.0) {
        const double rows = std::trunc((r->endTime - r->startTime) / r->interval + 1.5);
        if (rows > r->maxDataPoints) {
            const double old = r->interval;
            r->interval = (r->endTime - r->startTime) / (r->maxDataPoints - 1);
            _WINMSG("Data point count too small for export interval. Interval increased from %g to %g",
                    old, r->interval);
        }
    }
    double decimation = outputInterval > 0.0 ? std::trunc(r->interval / outputInterval - 0.5) : 0.0;
    if (!(decimation > 0.0)) decimation = 0.0;
    if (decimation > 65535.0) decimation = 65535.0;
    r->decimation = static_cast<std::uint16_t>(decimation);
}

void exportRunStart(Node* block) {
    DataFileRecord* r = dataFileRecord(block);
    if (!r) return;
    r->rowsWritten = 0;
    r->rowsCollected = 0;
    r->nextFlushTime = dataFileNow() + static_cast<std::uint32_t>(r->flushInterval);
    setupExportInterval(block);
    // Every run starts with a recorded sample, so the first row lies at the
    // start time that the file's header names.
    r->decimationCounter = 0;
    for (DList& column : r->columns) column.curSize = 0;
    const std::int32_t size = presizeFor(r);
    presizeColumn(&r->sampleTimes, size);
    for (int k = 0; k < recordedInputs(block); ++k)
        if (inputConnected(block, k + 1)) presizeColumn(&r->columns[k], size);
}

void evaluateExport(Node* block) {
    DataFileRecord* r = dataFileRecord(block);
    if (!r) return;
    const bool lastPass = systemVariableValue(kSysLastPass) != 0.0;
    if (r->decimationCounter > 0 && !lastPass) {
        --r->decimationCounter;
        return;
    }
    if (r->decimationCounter == 0) r->decimationCounter = r->decimation;
    ++r->rowsCollected;
    appendColumnValue(&r->sampleTimes, runState().simTime);
    for (int k = 0; k < recordedInputs(block); ++k)
        if (inputConnected(block, k + 1)) appendColumnValue(&r->columns[k], readInput(block, k + 1));
    if (r->flags & kDataPeriodicFlush) {
        const std::uint32_t now = dataFileNow();
        if (now >= r->nextFlushTime) {
            r->nextFlushTime = now + static_cast<std::uint32_t>(r->flushInterval);
            writeExportFile(block);
        }
    }
}

void exportEndOfRun(Node* block) {
    DataFileRecord* r = dataFileRecord(block);
    if (!r) return;
    if (writeExportFile(block)) return;
    // Given up: the rows stay in memory (a later write takes them), and the
    // run counts as failed so that a batch run does not end as a success.
    const std::string note = "Export data not written to " + dataFilePath(block);
    host().statusNote(note.c_str());
    noteBlockError();
}

}  // namespace dvx
