/*
 * Parses CSV text in one scan, with a flag that tells whether the current character lies inside
 * quotes, and writes fields and lines in the same dialect. csvField quotes just the fields holding
 * a character that parseCsv treats specially.
 */
#include "sweep/csv.h"

#include <stdexcept>

namespace dvx::sweep {

std::vector<CsvRow> parseCsv(const std::string& text) {
    std::vector<CsvRow> rows;
    CsvRow row;
    std::string field;
    // fieldStarted tells an empty field from no field: "a," ends with an empty second field, while
    // a blank line gives no row.
    bool quoted = false, fieldStarted = false;
    int line = 1, rowLine = 1;
    auto endRow = [&] {
        if (fieldStarted || !row.empty()) {
            row.push_back(field);
            rows.push_back(row);
        }
        row.clear();
        field.clear();
        fieldStarted = false;
    };
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (quoted) {
            if (c == '"') {
                if (i + 1 < text.size() && text[i + 1] == '"') {
                    field += '"';
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                // rowLine stays at the line where the record began, which is the one the error
                // names.
                if (c == '\n') ++line;
                field += c;
            }
            continue;
        }
        switch (c) {
            case '"': quoted = true; fieldStarted = true; break;
            case ',': row.push_back(field); field.clear(); fieldStarted = true; break;
            case '\r': break;
            case '\n': endRow(); ++line; rowLine = line; break;
            default: field += c; fieldStarted = true; break;
        }
    }
    if (quoted) throw std::runtime_error("line " + std::to_string(rowLine) + ": a quoted field is not closed");
    // Takes in a last record that has no line break after it; otherwise it adds nothing.
    endRow();
    return rows;
}

std::string csvField(const std::string& field) {
    if (field.find_first_of(",\"\n\r") == std::string::npos) return field;
    std::string out = "\"";
    for (char c : field) out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + "\"";
}

std::string csvLine(const CsvRow& row) {
    std::string out;
    for (size_t i = 0; i < row.size(); ++i) {
        if (i) out += ',';
        out += csvField(row[i]);
    }
    return out + "\n";
}

}  // namespace dvx::sweep
