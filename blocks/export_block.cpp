// The export block (kind 4): records its inputs at the output times of a
// run and writes them to a data file as they come; the file is complete at
// the end of the run and, with periodic flush, written every flush interval
// seconds for readers during the run.
#include <cmath>

#include "blocks/data_file.h"
#include "engine/sim_settings.h"
#include "engine/system_variables.h"
#include "model/node.h"
#include "model/util/messages.h"

namespace dvx {

// The writer's side (data_file_writer.cpp).
void appendExportRow(Node* block);
std::size_t exportPendingBytes(const DataFileRecord* r);
bool finishExportFile(Node* block);

namespace {

// Rows gathered before they are written out (a periodic flush writes them
// sooner): the most a run keeps in memory for the file.
constexpr std::size_t kExportBufferBytes = 1 << 16;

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
    // The rows go to the file as they come: no column is kept.
    for (DList& column : r->columns) column.curSize = 0;
    // A file the last run left open (it never reached its end) is dropped;
    // this run's file is opened now, so that a file that cannot be written
    // or is in use is known before the first step.
    discardExportStream(r);
    writeExportFile(block);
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
    appendExportRow(block);
    if (r->flags & kDataPeriodicFlush) {
        const std::uint32_t now = dataFileNow();
        if (now >= r->nextFlushTime) {
            r->nextFlushTime = now + static_cast<std::uint32_t>(r->flushInterval);
            writeExportFile(block);
            return;
        }
    }
    if (exportPendingBytes(r) >= kExportBufferBytes) writeExportFile(block);
}

void exportEndOfRun(Node* block) {
    if (dataFileRecord(block)) finishExportFile(block);
}

}  // namespace dvx
