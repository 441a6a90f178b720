// Writing the export file: the header line, then one row per recorded
// sample, each value a tab and the number with the block's precision.
#include <charconv>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "blocks/data_file.h"
#include "model/util/output_folder.h"
#include "engine/sim_settings.h"
#include "model/node.h"
#include "model/shell_state.h"
#include "model/util/view.h"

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
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    std::string raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    while (!raw.empty() && raw.back() == '\0') raw.pop_back();
    for (char& c : raw)
        if (c == '\0') c = ' ';
    return raw;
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
    line += "; " + currentFileName() + " " + commandLine() + " @ " + calendarNow() + "\n";
    return line;
}

std::string pendingRows(const Node* block, const DataFileRecord* r) {
    int precision = r->precision;
    if (precision < kMinPrecision) precision = kMinPrecision;
    if (precision > kMaxPrecision) precision = kMaxPrecision;
    const bool timeColumn = (r->flags & kDataTimeColumn) != 0;
    const double rowTime = (r->decimation + 1.0) * simSettings().stepSize;
    int inputs = block->inputs.curSize < kDataColumns ? block->inputs.curSize : kDataColumns;
    std::string out;
    out.reserve(static_cast<std::size_t>(r->rowsCollected - r->rowsWritten) * 24 * (inputs + 1));
    for (std::int32_t row = r->rowsWritten; row < r->rowsCollected; ++row) {
        if (timeColumn) {
            out += '\t';
            const double t = row < r->sampleTimes.curSize ? r->sampleTimes.items[row]
                                                          : r->startTime + row * rowTime;
            appendNumber(out, t, precision);
        }
        for (int k = 0; k < inputs; ++k) {
            const DList& column = r->columns[k];
            if (column.curSize <= 0) continue;
            out += '\t';
            appendNumber(out, columnValue(column, row), precision);
        }
        out += '\n';
    }
    return out;
}

struct FileCloser {
    void operator()(std::FILE* f) const {
        if (f) std::fclose(f);
    }
};

// Asks "Cannot %s %Fs. Try again?"; Yes opens the block's dialog first.
bool askTryAgain(Node* block, const char* verb, const std::string& path) {
    const int answer =
        _MBOX(DVX_MB_YESNO | DVX_MB_ICONQUESTION, "Cannot %s %s. Try again?", verb, path.c_str());
    if (answer != DVX_IDYES) return false;
    view().openBlockDialog(block);
    return true;
}

}  // namespace

bool writeExportFile(Node* block) {
    DataFileRecord* r = dataFileRecord(block);
    if (!r) return false;
    for (;;) {
        const std::string path = runOutputPath(dataFilePath(block));
        const bool append = r->rowsWritten > 0 || (r->flags & kDataAppend);
        std::unique_ptr<std::FILE, FileCloser> file(
            path.empty() ? nullptr : std::fopen(path.c_str(), append ? "ab" : "wb"));
        if (!file) {
            if (askTryAgain(block, "open", path)) continue;
            return false;
        }
        std::string text;
        if (r->rowsWritten == 0 && !(r->flags & kDataHeaderSuppressed)) text = headerLine(r);
        text += pendingRows(block, r);
        bool ok = std::fwrite(text.data(), 1, text.size(), file.get()) == text.size();
        ok = std::fclose(file.release()) == 0 && ok;
        if (!ok) {
            // Nothing of this write counts as written; a retry writes it all.
            if (askTryAgain(block, "write", path)) continue;
            return false;
        }
        r->rowsWritten = r->rowsCollected;
        return true;
    }
}

}  // namespace dvx
