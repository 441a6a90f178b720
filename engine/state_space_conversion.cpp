/*
 * Passes conversion requests to a function installed at run time, so callers need not know who
 * provides it. The pointer starts null, and installing another replaces it.
 */
#include "engine/state_space_conversion.h"

namespace dvx {

namespace {

StateSpaceConversion& installed() {
    static StateSpaceConversion conversion = nullptr;
    return conversion;
}

}  // namespace

void setStateSpaceConversion(StateSpaceConversion conversion) { installed() = conversion; }

int analyzeStateSpaceToTransferFunction(Matrix* a, Matrix* b, Matrix* c, Matrix* d,
                                        DList* numerator, DList* denominator,
                                        double* gain) {
    StateSpaceConversion conversion = installed();
    // Calling through the null pointer would be undefined, so this case returns -1 and leaves the
    // outputs untouched.
    if (conversion == nullptr) return kConversionNotAvailable;
    return conversion(a, b, c, d, numerator, denominator, gain, 0);
}

}  // namespace dvx
