/*
 * Builds the summary text of a study in two passes. The first visits the run folders, keeps the
 * last data row of each result file and notes the widest row seen per file name; the second writes
 * the header and one line per plan row, padded to those widths. The header therefore has to wait
 * until the whole first pass is done. Nothing is stored on disk here: text, counts and completion
 * flag go back to the caller, and countsLine turns the counts into a sentence.
 */
#include "sweep/collect.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

namespace dvx::sweep {

namespace fs = std::filesystem;

namespace {

// The files a run folder holds that are not the run's own results.
bool isBookkeeping(const std::string& name) {
    static const std::set<std::string> names = {"status", "attempts", "stdout.txt", "stderr.txt"};
    return names.count(name) > 0 || name.find(".tmp") != std::string::npos;
}

// The values of the last line that holds data (not a "#" header).
std::vector<std::string> lastRow(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string line, last;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        size_t first = line.find_first_not_of(" \t");
        // Tested before `last` is replaced, so blank or "#" lines at the end of a file leave the
        // earlier data row in place. A file without data gives an empty list.
        if (first == std::string::npos || line[first] == '#') continue;
        last = line;
    }
    std::vector<std::string> values;
    std::string v;
    for (char c : last) {
        if (c == ' ' || c == '\t' || c == ',') {
            // Separators in a row collapse, so "1, 2" gives two values and no empty one between
            // them.
            if (!v.empty()) values.push_back(v);
            v.clear();
        } else {
            v += c;
        }
    }
    if (!v.empty()) values.push_back(v);
    return values;
}

}  // namespace

CollectResult collectStudy(const Study& study) {
    CollectResult result;
    const size_t n = study.plan.rows.size();
    std::vector<std::map<std::string, std::vector<std::string>>> data(n);
    std::map<std::string, size_t> widths;  // file -> most values seen
    std::vector<std::optional<RunStatus>> status(n);
    for (size_t i = 0; i < n; ++i) {
        const std::string dir = runFolder(study, i + 1);
        status[i] = readRunStatus(dir);
        // A run without a status adds no files, so partial output cannot add columns to the table.
        if (!status[i] || !fs::is_directory(dir)) continue;
        for (const auto& e : fs::directory_iterator(dir)) {
            if (!e.is_regular_file()) continue;
            const std::string name = e.path().filename().string();
            if (isBookkeeping(name)) continue;
            auto row = lastRow(e.path().string());
            // A new name starts at width 0, and a file without data stays there and gets no
            // column.
            widths[name] = std::max(widths[name], row.size());
            data[i][name] = row;
        }
    }
    CsvRow header = {"run"};
    header.insert(header.end(), study.plan.columns.begin(), study.plan.columns.end());
    header.push_back("exit_code");
    header.push_back("wall_time");
    for (const auto& [file, width] : widths)
        for (size_t k = 1; k <= width; ++k) header.push_back(file + ":" + std::to_string(k));
    result.summaryCsv = csvLine(header);
    result.allCompleted = true;
    for (size_t i = 0; i < n; ++i) {
        CsvRow row = {runId(i + 1)};
        row.insert(row.end(), study.plan.rows[i].begin(), study.plan.rows[i].end());
        if (status[i]) {
            row.push_back(std::to_string(status[i]->exitCode));
            char buf[32];
            std::snprintf(buf, sizeof buf, "%.6f", status[i]->wallSeconds);
            row.push_back(buf);
            // The key holds the word "exit" because countsLine prints keys unchanged.
            result.countsByExit["exit " + std::to_string(status[i]->exitCode)]++;
            if (status[i]->exitCode != 0) result.allCompleted = false;
        } else {
            row.push_back("");
            row.push_back("");
            result.countsByExit["not run"]++;
            result.allCompleted = false;
        }
        for (const auto& [file, width] : widths) {
            auto it = data[i].find(file);
            // With width 3, a run whose row has two values gets an empty third cell, and a run
            // without the file gets three.
            for (size_t k = 0; k < width; ++k)
                row.push_back(it != data[i].end() && k < it->second.size() ? it->second[k] : "");
        }
        result.summaryCsv += csvLine(row);
    }
    if (n == 0) result.allCompleted = true;
    return result;
}

std::string countsLine(const CollectResult& r, std::size_t runs) {
    std::string line = std::to_string(runs) + (runs == 1 ? " run" : " runs");
    bool first = true;
    for (const auto& [what, count] : r.countsByExit) {
        line += first ? ": " : ", ";
        line += std::to_string(count) + " " + what;
        first = false;
    }
    return line;
}

}  // namespace dvx::sweep
