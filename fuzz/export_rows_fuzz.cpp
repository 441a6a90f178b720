// libFuzzer target: the text of an export file as the Python module reads
// it into an array (dvx::facade::parseExportText). The table is
// rectangular, every row of numbers is one row of it, and a value written
// back with 17 digits reads as the same bits.
// Run: build/bin/fuzz_export_rows -max_len=65536 fuzz-corpus-export fuzz/corpus/fuzz_export_rows
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "python/dravex_facade.h"

namespace {

void fail(const char* what) {
    std::fprintf(stderr, "export rows: %s\n", what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const dvx::facade::Table table = dvx::facade::parseExportText(text);
    if (table.values.size() != table.rows() * table.columns) fail("the table is not rectangular");
    if (table.columns == 0 && !table.values.empty()) fail("values without columns");
    std::size_t lines = 1;
    for (char c : text) lines += c == '\n';
    if (table.rows() > lines) fail("more rows than lines");
    std::string again;
    for (std::size_t r = 0; r < table.rows(); ++r) {
        for (std::size_t c = 0; c < table.columns; ++c) {
            const double v = table.values[r * table.columns + c];
            char buf[40];
            if (std::isnan(v)) std::snprintf(buf, sizeof buf, "1.#QNAN");
            else std::snprintf(buf, sizeof buf, "%.17g", v);
            again += buf;
            again += c + 1 < table.columns ? '\t' : '\n';
        }
    }
    const dvx::facade::Table back = dvx::facade::parseExportText(again);
    if (back.columns != table.columns || back.values.size() != table.values.size()) fail("a row was lost");
    for (std::size_t i = 0; i < back.values.size(); ++i) {
        const double a = table.values[i], b = back.values[i];
        if (std::isnan(a) != std::isnan(b) || (!std::isnan(a) && std::memcmp(&a, &b, sizeof a) != 0))
            fail("a value did not read back as the same bits");
    }
    return 0;
}
