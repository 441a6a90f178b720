/* minmaxlib: the MINMAX block, statistics of four inputs.
 *
 * Use it in a userFunction block whose text is "minmaxlib.MINMAX" with four
 * inputs and five outputs:
 *   output 1  the simulation time
 *   output 2  the largest input
 *   output 3  the smallest input
 *   output 4  the mean of the four inputs
 *   output 5  parameter 1 - parameter 2
 * The two parameters, "Upper" (1 at first) and "Lower" (3 at first), are
 * edited in the program's own parameter dialog. */
#include "dravex.h"

#define ADDON_EXPORT __attribute__((visibility("default")))

/* The parameter block: the program allocates it (zero-filled) with the size
 * MINMAXPA returns and owns it; its first two doubles are the parameters. */
typedef struct MinMaxParams {
    double upper;
    double lower;
} MinMaxParams;

enum { MINMAX_INPUTS = 4 };

ADDON_EXPORT int MINMAXPA(DvxParamInfo* info) {
    info->flags = 2; /* two parameters in the built-in dialog */
    return (int)sizeof(MinMaxParams);
}

ADDON_EXPORT void MINMAXPI(void* params) {
    MinMaxParams* p = (MinMaxParams*)params;
    if (!p) return;
    p->upper = 1.0;
    p->lower = 3.0;
}

ADDON_EXPORT const char* MINMAXPC(void* params) {
    (void)params;
    return "Upper;Lower";
}

ADDON_EXPORT void MINMAX(void* params, const double* inputs, double* outputs) {
    const MinMaxParams* p = (const MinMaxParams*)params;
    double time = 0.0;
    double largest = inputs[0];
    double smallest = inputs[0];
    double sum = 0.0;
    int i;
    for (i = 0; i < MINMAX_INPUTS; ++i) {
        if (inputs[i] > largest) largest = inputs[i];
        if (inputs[i] < smallest) smallest = inputs[i];
        sum += inputs[i];
    }
    GETSIMTIME(&time);
    outputs[0] = time;
    outputs[1] = largest;
    outputs[2] = smallest;
    outputs[3] = sum / MINMAX_INPUTS;
    outputs[4] = p ? p->upper - p->lower : 0.0;
}
