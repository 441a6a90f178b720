// Writing the export file: the header line, then one row per recorded
// sample, each value a tab and the number with the block's precision. Rows
// are formatted as they are recorded and written out whenever a buffer's
// worth has gathered (and at every periodic flush), so a run's memory does
// not grow with its length.
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "blocks/data_file.h"
#include "engine/read_input.h"
#include "engine/run_state.h"
#include "engine/sim_settings.h"
#include "model/node.h"
#include "model/shell_state.h"
#include "model/util/host.h"
#include "model/util/output_folder.h"

namespace dvx {

namespace {

// printf's "%.<precision>g" in the C locale, whatever the process locale.
// A not-a-number is written as the run-time text the reader knows, an
// infinity as an exponent too large for a double (read back as infinity).
void appendNumber(std::string& out, double value, int precision) {
    if (std::isnan(value)) {
        out += "1.#QNAN";
        return;
    }
    if (std::isinf(value)) {
        out += value < 0 ? "-1e999" : "1e999";
        return;
    }
    char buffer[64];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general,
                                   precision);
    out.append(buffer, ec == std::errc() ? end : buffer);
}

std::string commandLine() {
    if (dataFileHooks().commandLine) return dataFileHooks().commandLine();
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    std::string raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    while (!raw.empty() && raw.back() == '\0') raw.pop_back();
    for (char& c : raw)
        if (c == '\0') c = ' ';
    return raw;
}

// `text` for the header's comment: it must stay on the header line, so a
// control character (a newline in a file name or an argument) is written
// as its escape ("\n", "\r", "\t", else "\x" and two hex digits).
std::string oneLine(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (c >= 0x20 && c != 0x7F) {
            out += ch;
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\x%02X", c);
            out += escape;
        }
    }
    return out;
}

// The standard 24-character calendar form ("Wed Jun 30 21:49:08 1993").
std::string calendarNow() {
    const std::time_t now = static_cast<std::time_t>(dataFileNow());
    char buffer[32] = {};
    if (!ctime_r(&now, buffer)) return "";
    std::string text(buffer);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text;
}

std::string headerLine(const DataFileRecord* r) {
    std::string line;
    if (r->flags & kDataTimeColumn) {
        line = "#T=1";
    } else {
        // The rows lie (decimation + 1) output intervals apart; the header
        // names that spacing, so that an import plays the rows back at the
        // times they were recorded.
        const double spacing = (r->decimation + 1.0) * simSettings().stepSize;
        line = "#I=";
        appendNumber(line, r->startTime, 6);
        line += ',';
        appendNumber(line, r->endTime, 6);
        line += ',';
        appendNumber(line, spacing, 6);
    }
    line += "; " + oneLine(currentFileName()) + " " + oneLine(commandLine()) + " @ " + calendarNow() + "\n";
    return line;
}

int clampedPrecision(const DataFileRecord* r) {
    int precision = r->precision;
    if (precision < kMinPrecision) precision = kMinPrecision;
    if (precision > kMaxPrecision) precision = kMaxPrecision;
    return precision;
}

// An input has a column when something feeds it, and also when it is wired
// to a source that resolves to nothing (an unassigned variable): it reads 0
// then, and its column holds that 0 rather than the later columns moving
// into its place. Only an input without a wire has no column.
bool inputHasColumn(const Node* block, int port) {
    if (inputConnected(block, port)) return true;
    if (port < 1 || port > block->inputs.curSize) return false;
    const auto* wart = static_cast<const Wart*>(block->inputs.items[port - 1]);
    return wart && wart->source;
}

std::string errorText(int error) {
    char buffer[128] = {};
    return error ? std::string(strerror_r(error, buffer, sizeof buffer)) : std::string("unknown error");
}

}  // namespace

// The file an export writes during a run and the rows not yet written.
struct ExportStream {
    std::unique_ptr<ExportSink> sink;
    std::string path;
    std::string pending;     // whole rows (and the header) waiting for the next write
    bool gaveUp = false;     // the file could not be opened or written: rows are dropped
    bool inUse = false;      // another writer holds the file
    bool opened = false;     // the file was opened in this run (a file in place then changed)
    int error = 0;
};

namespace {

ExportStream& streamOf(DataFileRecord* r) {
    if (!r->stream) r->stream = new ExportStream;
    return *r->stream;
}

// Opens the block's file for this run's rows, asking again while the user
// wants to. False when the rows cannot be written.
bool openExportStream(Node* block, DataFileRecord* r) {
    ExportStream& st = streamOf(r);
    if (st.sink) return true;
    if (st.gaveUp || st.inUse) return false;
    const DataFileHooks& hooks = dataFileHooks();
    for (;;) {
        st.path = runOutputPath(dataFilePath(block));
        const bool append = r->rowsWritten > 0 || (r->flags & kDataAppend);
        const bool inPlace = (r->flags & kDataPeriodicFlush) != 0;
        ExportOpenResult result = ExportOpenResult::cannotOpen;
        int error = 0;
        if (hooks.openExportSink) st.sink = hooks.openExportSink(st.path, append, inPlace, result, error);
        if (st.sink) {
            st.opened = true;
            if (r->rowsWritten == 0 && !(r->flags & kDataHeaderSuppressed)) st.pending.insert(0, headerLine(r));
            return true;
        }
        st.error = error;
        if (result == ExportOpenResult::inUse) {
            st.inUse = true;
            const std::string message =
                "Export file " + st.path + " is in use by another run: this run does not write it";
            reportBlockError(block, message.c_str());
            noteBlockError();
            return false;
        }
        if (askDataFileTryAgain(block, "open", st.path)) continue;
        st.gaveUp = true;
        return false;
    }
}

void giveUp(ExportStream& st) {
    st.gaveUp = true;
    st.sink.reset();   // a replacement is dropped; a file in place ends with a whole row
    st.pending.clear();
    st.pending.shrink_to_fit();
}

}  // namespace

void discardExportStream(DataFileRecord* r) {
    if (!r) return;
    delete r->stream;
    r->stream = nullptr;
}

std::size_t exportPendingBytes(const DataFileRecord* r) {
    return r && r->stream ? r->stream->pending.size() : 0;
}

void appendExportRow(Node* block) {
    DataFileRecord* r = dataFileRecord(block);
    if (!r) return;
    if (!openExportStream(block, r)) return;
    std::string& out = r->stream->pending;
    const int precision = clampedPrecision(r);
    if (r->flags & kDataTimeColumn) {
        out += '\t';
        appendNumber(out, runState().simTime, precision);
    }
    const int columns = block->inputs.curSize < kDataColumns ? block->inputs.curSize : kDataColumns;
    for (int k = 1; k <= columns; ++k) {
        if (!inputHasColumn(block, k)) continue;
        out += '\t';
        appendNumber(out, readInput(block, k), precision);
    }
    out += '\n';
}

bool writeExportFile(Node* block) {
    DataFileRecord* r = dataFileRecord(block);
    if (!r) return false;
    if (!openExportStream(block, r)) return false;
    ExportStream& st = *r->stream;
    while (!st.pending.empty() && !st.sink->write(st.pending)) {
        st.error = st.sink->error();
        // The sink cut the failed write off: a retry writes the same rows.
        if (askDataFileTryAgain(block, "write", st.path)) continue;
        giveUp(st);
        return false;
    }
    st.pending.clear();
    r->rowsWritten = r->rowsCollected;
    return true;
}

bool finishExportFile(Node* block) {
    DataFileRecord* r = dataFileRecord(block);
    if (!r) return false;
    bool ok = writeExportFile(block);
    ExportStream& st = streamOf(r);
    std::string kept;
    if (ok && !st.sink->finish()) {
        st.error = st.sink->error();
        kept = st.sink->keptCopy();
        ok = false;
    }
    const bool inUse = st.inUse;
    const bool inPlace = (r->flags & kDataPeriodicFlush) != 0 && st.opened;
    const std::string path = st.path;
    const int error = st.error;
    discardExportStream(r);
    if (ok || inUse) return ok;   // a file in use was reported when it was refused
    // Given up: the run counts as failed, so that a batch run does not end
    // as a success.
    const std::string note = "Export data not written to " + path;
    host().statusNote(note.c_str());
    std::string message = note + " (" +
                          (error == EWOULDBLOCK ? std::string("another run writes it in place") : errorText(error)) +
                          "): ";
    message += inPlace ? "the file ends after the " + std::to_string(r->rowsWritten) + " rows written before"
                       : std::string("the file there is left as it was");
    if (!kept.empty()) message += "; this run's rows are in " + kept;
    reportBlockError(block, message.c_str());
    noteBlockError();
    return false;
}

}  // namespace dvx
