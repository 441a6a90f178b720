// The parameter optimization settings: one record for the program. The
// first three fields travel with the diagram file (header record "Po").
#pragma once

#include <cstdint>

namespace dvx {

enum OptimizationMethod : int {
    kOptimizeNewtonRaphson = 663,   // only from a diagram file
    kOptimizePowell = 664,
    kOptimizePolakRibiere = 665,
    kOptimizeFletcherReeves = 666,
};

struct OptimizationSettings {
    double tolerance = 0.01;
    std::int16_t iterationLimit = 50;
    std::int16_t methodCode = kOptimizePowell;
    bool enabled = false;           // "Perform Optimization"; not in files
    std::int16_t runCount = 0;      // whole runs of the current optimization
};

OptimizationSettings& optimizationSettings();
void resetOptimizationSettingsForTests();

}  // namespace dvx
