/*
 * Forwards each analysis call through a function pointer kept in one static state; a null pointer
 * gives 0 or no action. The calls must be installed before analyzeInitialize, because menuAdded is
 * worked out there and a later installation does not update it.
 */
#include "app/linear_analysis.h"

namespace dvx {

namespace {

struct LinearAnalysisState {
    bool menuAdded = false;
    AnalysisLibraryCalls library;
};

LinearAnalysisState& state() {
    static LinearAnalysisState s;
    return s;
}

}  // namespace

int analyzeInitialize(void* frameWindow) {
    // No library: no analysis menu.
    const auto initialize = state().library.initialize;
    const int result = initialize ? initialize(frameWindow) : 0;
    state().menuAdded = result != 0;
    return result;
}

int analyzeCommand(int command) {
    const auto call = state().library.command;
    return call ? call(command) : 0;
}

void analyzeConnectorPicked(Wart* connector, int flag) {
    if (const auto call = state().library.connectorPicked) call(connector, flag);
}

void analyzeSelectionDiscarded() {
    if (const auto call = state().library.selectionDiscarded) call();
}

// Replaces the whole table, so an entry left null switches that call off.
void setAnalysisLibraryCalls(const AnalysisLibraryCalls& calls) { state().library = calls; }

bool analysisMenuAdded() { return state().menuAdded; }

void resetLinearAnalysisForTests() { state() = LinearAnalysisState{}; }

}  // namespace dvx
