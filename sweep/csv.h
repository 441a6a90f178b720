// The small CSV dialect of studies: comma-separated fields, double quotes
// around a field that holds a comma, a quote or a line break (a quote inside
// doubled), one record per line.
#pragma once

#include <string>
#include <vector>

namespace dvx::sweep {

using CsvRow = std::vector<std::string>;

// Parses a whole file's text; blank lines are skipped. Throws
// std::runtime_error naming the line for an unterminated quote.
std::vector<CsvRow> parseCsv(const std::string& text);

std::string csvField(const std::string& field);
std::string csvLine(const CsvRow& row);

}  // namespace dvx::sweep
