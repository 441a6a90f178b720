/*
 * Keeps the program's single settings record, built on first use and reset by assigning defaults.
 */
#include "engine/optimization_settings.h"

namespace dvx {

OptimizationSettings& optimizationSettings() {
    static OptimizationSettings settings;
    return settings;
}

void resetOptimizationSettingsForTests() {
    optimizationSettings() = OptimizationSettings{};
}

}  // namespace dvx
