/*
 * Builds the table of runs and turns it into the forms the rest of the program needs. A plan
 * starts from grid axes or a CSV table and may pass through withRepeats, which multiplies its rows
 * and adds seeds. planCsv and planFromPlanCsv carry it to plan.csv and back, and overrideArguments
 * turns one row into command-line words. Values stay text all the way, so a run receives the
 * digits the plan shows. Rows are counted from 0 inside a plan, while run ids count from 1.
 */
#include "sweep/study_plan.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace dvx::sweep {

namespace {

bool isSetting(const std::string& name) {
    return name == "--start" || name == "--end" || name == "--step" || name == "--seed";
}

// The whole text must be consumed, so "1.5x" and "" are refused; ERANGE catches 1e999, and
// isfinite catches "inf" and "nan", which strtod accepts.
double number(const std::string& text, const std::string& what) {
    errno = 0;
    char* end = nullptr;
    double v = std::strtod(text.c_str(), &end);
    if (text.empty() || end != text.c_str() + text.size() || errno == ERANGE || !std::isfinite(v))
        throw std::runtime_error(what + ": \"" + text + "\" is not a finite number");
    return v;
}

}  // namespace

std::string numberText(double v) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.17g", v);
    // Whole numbers below 1e15 are written out in full: 100000 stays "100000", where the loop
    // below would give "1e+05".
    if (v == std::floor(v) && std::fabs(v) < 1e15) {
        std::snprintf(buf, sizeof buf, "%.0f", v);
        return buf;
    }
    // The shortest text that reads back as the same double.
    for (int p = 1; p <= 17; ++p) {
        // For 0.25 one digit gives "0.2", which reads back differently, and two give "0.25", which
        // is returned. Seventeen digits restore any finite double, so the loop returns by then.
        char t[40];
        std::snprintf(t, sizeof t, "%.*g", p, v);
        if (std::strtod(t, nullptr) == v) return t;
    }
    return buf;
}

// "Kp=0:1:5" splits at the first '=' and then at the first two colons into 0, 1 and 5. A third
// colon stays in the COUNT text, which number() refuses.
GridAxis parseGridAxis(const std::string& text) {
    const size_t eq = text.find('=');
    if (eq == std::string::npos || eq == 0)
        throw std::runtime_error("--grid " + text + ": write it as NAME=FROM:TO:COUNT");
    GridAxis a;
    a.name = text.substr(0, eq);
    const std::string range = text.substr(eq + 1);
    const size_t c1 = range.find(':');
    const size_t c2 = c1 == std::string::npos ? c1 : range.find(':', c1 + 1);
    if (c2 == std::string::npos) throw std::runtime_error("--grid " + text + ": write it as NAME=FROM:TO:COUNT");
    a.from = number(range.substr(0, c1), "--grid " + text);
    a.to = number(range.substr(c1 + 1, c2 - c1 - 1), "--grid " + text);
    const double count = number(range.substr(c2 + 1), "--grid " + text);
    // Checked while still a double, so that the cast to int below cannot overflow or drop a
    // fraction; "1e3" is a valid COUNT.
    if (count < 1 || count != std::floor(count) || count > 1e6)
        throw std::runtime_error("--grid " + text + ": COUNT must be a whole number from 1 to 1000000");
    a.count = static_cast<int>(count);
    return a;
}

StudyPlan planFromGrid(const std::vector<GridAxis>& axes) {
    StudyPlan plan;
    // One empty row is the seed of the product: each axis replaces every row with `count` longer
    // ones, so counts 2 and 3 give 6 rows. Starting with no rows would leave nothing to extend.
    plan.rows.push_back({});
    for (const auto& a : axes) {
        plan.columns.push_back(a.name);
        std::vector<std::vector<std::string>> next;
        for (const auto& row : plan.rows) {
            for (int k = 0; k < a.count; ++k) {
                // A single point would divide by zero, so it takes FROM. Otherwise both ends are
                // included: 0:1:5 at k = 1 gives 0 + 1 * 1 / 4 = 0.25.
                double v = a.count == 1 ? a.from : a.from + (a.to - a.from) * k / (a.count - 1);
                auto r = row;
                r.push_back(numberText(v));
                next.push_back(r);
            }
        }
        plan.rows = std::move(next);
    }
    if (axes.empty()) plan.rows.clear();
    return plan;
}

StudyPlan planFromTable(const std::string& csvText) {
    auto rows = parseCsv(csvText);
    if (rows.empty()) throw std::runtime_error("the table is empty: it needs a header of override names");
    StudyPlan plan;
    plan.columns = rows[0];
    for (const auto& c : plan.columns)
        if (c.empty()) throw std::runtime_error("line 1: an override name is empty");
    for (size_t i = 1; i < rows.size(); ++i) {
        if (rows[i].size() != plan.columns.size())
            throw std::runtime_error("row " + std::to_string(i + 1) + " has " + std::to_string(rows[i].size()) +
                                     " fields, the header " + std::to_string(plan.columns.size()));
        // Called only for its check; the row keeps the text as the table wrote it. Row numbers in
        // messages count the header as row 1.
        for (size_t k = 0; k < rows[i].size(); ++k)
            number(rows[i][k], "row " + std::to_string(i + 1) + ", " + plan.columns[k]);
        plan.rows.push_back(rows[i]);
    }
    return plan;
}

std::uint32_t derivedSeed(std::uint32_t studySeed, std::size_t index) {
    // An odd multiplier makes index -> seed a bijection of the 16-bit values.
    return static_cast<std::uint32_t>((studySeed + 40503u * static_cast<std::uint64_t>(index)) % 65536u);
}

StudyPlan withRepeats(const StudyPlan& plan, int times, std::uint32_t studySeed) {
    StudyPlan out;
    out.columns = plan.columns;
    out.columns.push_back("--seed");
    std::vector<std::vector<std::string>> base = plan.rows;
    // A plan with neither columns nor rows becomes `times` runs of the unchanged diagram that
    // differ only in their seed.
    if (base.empty()) base.push_back({});
    std::size_t index = 0;
    for (const auto& row : base)
        for (int t = 0; t < times; ++t) {
            auto r = row;
            // The index runs on across all rows and does not restart for each one: with 3 repeats,
            // the second row begins at index 3.
            r.push_back(std::to_string(derivedSeed(studySeed, index++)));
            out.rows.push_back(r);
        }
    return out;
}

// `row` is 0-based, so runOne passes its index less one. Kp with 2 becomes "--set" "Kp=2", while
// --end with 10 becomes "--end" "10".
std::vector<std::string> overrideArguments(const StudyPlan& plan, std::size_t row) {
    std::vector<std::string> args;
    for (size_t k = 0; k < plan.columns.size(); ++k) {
        const std::string& name = plan.columns[k];
        if (isSetting(name)) {
            args.push_back(name);
            args.push_back(plan.rows[row][k]);
        } else {
            args.push_back("--set");
            args.push_back(name + "=" + plan.rows[row][k]);
        }
    }
    return args;
}

// Five digits make the run folders sort by name in run order up to 99999; larger indexes simply
// get longer.
std::string runId(std::size_t index) {
    char buf[24];
    std::snprintf(buf, sizeof buf, "%05zu", index);
    return buf;
}

// writeStudy compares this text byte for byte with the plan.csv on disk, so a change of format
// here would make existing studies refuse to resume.
std::string planCsv(const StudyPlan& plan) {
    CsvRow header = {"run"};
    header.insert(header.end(), plan.columns.begin(), plan.columns.end());
    std::string out = csvLine(header);
    for (size_t i = 0; i < plan.rows.size(); ++i) {
        CsvRow r = {runId(i + 1)};
        r.insert(r.end(), plan.rows[i].begin(), plan.rows[i].end());
        out += csvLine(r);
    }
    return out;
}

StudyPlan planFromPlanCsv(const std::string& text) {
    auto rows = parseCsv(text);
    StudyPlan plan;
    if (rows.empty()) return plan;
    // The "run" column is dropped and its ids are not checked: a row's position alone decides
    // which run it is.
    plan.columns.assign(rows[0].begin() + 1, rows[0].end());
    // A row of another width (a file cut short or edited by hand) would give
    // a run overrides it does not have.
    for (size_t i = 1; i < rows.size(); ++i) {
        if (rows[i].size() != rows[0].size())
            throw std::runtime_error("plan.csv row " + std::to_string(i + 1) + " has " +
                                     std::to_string(rows[i].size()) + " fields, the header " +
                                     std::to_string(rows[0].size()));
        plan.rows.emplace_back(rows[i].begin() + 1, rows[i].end());
    }
    return plan;
}

}  // namespace dvx::sweep
