#include "app/linear_analysis.h"

namespace dvx {

namespace {

struct LinearAnalysisState {
    bool menuAdded = false;
};

LinearAnalysisState& state() {
    static LinearAnalysisState s;
    return s;
}

}  // namespace

int analyzeInitialize(void*) {
    // No library: no analysis menu.
    state().menuAdded = false;
    return 0;
}

int analyzeCommand(int) { return 0; }

void analyzeConnectorPicked(Wart*, int) {}

void analyzeSelectionDiscarded() {}

bool analysisMenuAdded() { return state().menuAdded; }

void resetLinearAnalysisForTests() { state() = LinearAnalysisState{}; }

}  // namespace dvx
