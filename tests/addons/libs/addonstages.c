/* A test add-on library with state: STAGES counts every call and the calls
 * at a step's own evaluation, and keeps a running sum of its input that it
 * adds to only there, as a block with state must. Output 1 = the sum. */
#include "dravex.h"

#define EXPORT __attribute__((visibility("default")))

typedef struct AddonStagesState {
    int calls;          /* every evaluation */
    int ownCalls;       /* evaluations outside an intermediate stage */
    double sum;         /* input 1 summed at the own evaluations */
} AddonStagesState;

static AddonStagesState state;

EXPORT AddonStagesState* addonstagesState(void) { return &state; }

EXPORT int STAGESSS(void* params, int32_t* runCount) {
    (void)params;
    (void)runCount;
    state.calls = state.ownCalls = 0;
    state.sum = 0.0;
    return 0;
}

EXPORT void STAGES(void* params, const double* in, double* out) {
    (void)params;
    ++state.calls;
    if (!_INTERMEDIATESTAGE()) {
        ++state.ownCalls;
        state.sum += in[0];
    }
    out[0] = state.sum;
}
