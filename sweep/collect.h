// Gathers a study's results into summary.csv: per run its id, overrides,
// exit code and wall time (empty for a run that has not finished), then the
// last data row of each file the run wrote, one column per value
// ("tank_level.dat:1", "tank_level.dat:2", ...).
#pragma once

#include <map>
#include <string>

#include "sweep/study.h"

namespace dvx::sweep {

struct CollectResult {
    std::string summaryCsv;
    std::map<std::string, int> countsByExit;  // "0", "6", "not run" -> runs
    bool allCompleted = false;                // every run finished with 0
};

CollectResult collectStudy(const Study& study);

// "200 runs: 198 exit 0, 2 exit 6"
std::string countsLine(const CollectResult& r, std::size_t runs);

}  // namespace dvx::sweep
