/*
 * Computes the numbers and summary texts that the data file dialogs show, without changing a
 * record. Interval and point count are coupled in both directions, and either result can only
 * raise the current setting. The summaries read the loaded columns or the two-dimensional table
 * directly.
 */
#include "app/dialog_rules/data_file_setup_rules.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "blocks/data_file.h"

namespace dvx {

namespace {

// "%g" in the C locale.
std::string g(double value) {
    char buffer[32];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, value,
                                 std::chars_format::general, 6);
    return std::string(buffer, r.ptr);
}

double tableElement(const Matrix* t, int row, int col) {
    // The elements lie column after column, so with 4 rows, row 1 of column 2 is element 9.
    return t->elements[static_cast<std::size_t>(col) * static_cast<std::size_t>(t->rows) +
                       static_cast<std::size_t>(row)];
}

}  // namespace

std::int32_t maxPointsForInterval(std::int32_t currentMax, double start, double end,
                                  double interval, double step) {
    if (!(interval > 0)) return std::max(currentMax, kRowsWithoutInterval);
    const double taken = std::max(interval, step);
    // A run from 0 to 10 at 0.1 gives floor(101.5) = 101 points: 100 gaps plus the starting point.
    const double points = std::floor((end - start) / taken + 1.5);
    // Written as a negated test so that NaN also returns here instead of reaching the integer
    // cast.
    if (!(points < 2147483647.0)) return 2147483647;
    return std::max(currentMax, static_cast<std::int32_t>(points));
}

double intervalForMaxPoints(double currentInterval, double start, double end,
                            std::int32_t maxPoints) {
    const double gaps = std::max<double>(1.0, static_cast<double>(maxPoints) - 1.0);
    return std::max(currentInterval, (end - start) / gaps);
}

int clampPrecision(long digits) {
    return static_cast<int>(std::clamp<long>(digits, kMinPrecision, kMaxPrecision));
}

std::uint16_t recordingDivisor(double start, double end, double step, std::int32_t maxPoints) {
    if (maxPoints <= 0 || !(step > 0)) return 0;
    // A run of 10 at step 0.01 with 100 points gives floor(1001.5 / 101) = 9.
    const double d = std::floor(((end - start) / step + 1.5) / (static_cast<double>(maxPoints) + 1.0));
    return static_cast<std::uint16_t>(std::clamp(d, 0.0, 65535.0));
}

int shownTimeColumn(int stored) {
    return stored >= 1 && stored <= kDataColumns ? stored : 1;
}

std::string mapSummary(const DataFileRecord& record, bool twoDimensional) {
    if (twoDimensional) {
        const Matrix* t = record.table;
        if (!t || t->rows < 2 || t->cols < 2) return "";
        // A 4 by 3 table is shown as 3x2: X comes from row 0, columns 0 to 1, and Y from column 0,
        // rows 1 to 3.
        const int m = t->rows - 1, n = t->cols - 1;
        return std::to_string(m) + "x" + std::to_string(n) + "\nX=[" + g(tableElement(t, 0, 0)) +
               ":" + g(tableElement(t, 0, n - 1)) + "]\nY=[" + g(tableElement(t, 1, 0)) + ":" +
               g(tableElement(t, m, 0)) + "]";
    }
    if (record.rowCount <= 0) return "";
    const DList& keys = record.columns[0];
    return std::to_string(record.rowCount) + "x" + std::to_string(record.columnCount) + " [" +
           g(columnValue(keys, 0)) + ":" + g(columnValue(keys, record.rowCount - 1)) + "]";
}

}  // namespace dvx
