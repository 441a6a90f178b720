#include "app/linear_analysis.h"

namespace dvx {

namespace {

struct LinearAnalysisState {
    bool menuAdded = false;
    StateSpaceConversion conversion = nullptr;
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

void setStateSpaceConversion(StateSpaceConversion conversion) { state().conversion = conversion; }

int analyzeStateSpaceToTransferFunction(Matrix* a, Matrix* b, Matrix* c, Matrix* d,
                                        DList* numerator, DList* denominator,
                                        double* gain) {
    StateSpaceConversion conversion = state().conversion;
    if (conversion == nullptr) return kConversionNotAvailable;
    return conversion(a, b, c, d, numerator, denominator, gain, 0);
}

bool analysisMenuAdded() { return state().menuAdded; }

void resetLinearAnalysisForTests() { state() = LinearAnalysisState{}; }

}  // namespace dvx
