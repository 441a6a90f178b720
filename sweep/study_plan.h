// A study: one diagram and a table of runs, each row a set of overrides.
//
// Columns are override names: a block path ("Kp", "loop.Kp", "Kp.2") sets
// that parameter (dravex --set), and "--start", "--end", "--step" and
// "--seed" set the simulation settings. A plan comes from a CSV table (a
// header of names, one row per run), or from grids (--grid NAME=FROM:TO:COUNT,
// several giving their product, the first varying slowest), either one
// repeated --repeat N times with a "--seed" column derived from the study
// seed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sweep/csv.h"

namespace dvx::sweep {

struct GridAxis {
    std::string name;
    double from = 0, to = 0;
    int count = 0;
};

struct StudyPlan {
    std::vector<std::string> columns;      // override names
    std::vector<std::vector<std::string>> rows;  // values, as text
};

// Parses "NAME=FROM:TO:COUNT"; throws std::runtime_error with the reason.
GridAxis parseGridAxis(const std::string& text);

StudyPlan planFromGrid(const std::vector<GridAxis>& axes);

// Throws std::runtime_error naming the line for a row whose field count
// differs from the header's, or an empty table.
StudyPlan planFromTable(const std::string& csvText);

// Every row repeated `times` times with a "--seed" column: the seeds of one
// study are distinct for up to 65536 runs (the generator takes 16 bits).
StudyPlan withRepeats(const StudyPlan& plan, int times, std::uint32_t studySeed);

// The seed of run `index` (0-based) of a study seeded `studySeed`.
std::uint32_t derivedSeed(std::uint32_t studySeed, std::size_t index);

// The dravex arguments of one row.
std::vector<std::string> overrideArguments(const StudyPlan& plan, std::size_t row);

// "%.17g" of a value: the text a grid writes for it.
std::string numberText(double v);

// plan.csv: "run" then the columns; run ids are 1-based.
std::string planCsv(const StudyPlan& plan);
// Throws std::runtime_error naming the row whose field count differs from
// the header's.
StudyPlan planFromPlanCsv(const std::string& text);

std::string runId(std::size_t oneBasedIndex);  // "00042"

}  // namespace dvx::sweep
