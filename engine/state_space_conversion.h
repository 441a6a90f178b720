// The conversion of a state-space system into a transfer function, which
// the linear blocks provide and the linear-analysis library and the code
// generator use. Until one is installed the conversion reports
// kConversionNotAvailable.
#pragma once

#include "dravex.h"

namespace dvx {

// Converts the system (A, B, C, D) into numerator, denominator and gain.
// Returns the numerator's degree (its length is the result + 1), or
// kConversionNotAvailable when no conversion is installed or it failed.
// `reserved` is 0.
using StateSpaceConversion = int (*)(Matrix* a, Matrix* b, Matrix* c, Matrix* d,
                                     DList* numerator, DList* denominator,
                                     double* gain, int reserved);
constexpr int kConversionNotAvailable = -1;

void setStateSpaceConversion(StateSpaceConversion conversion);
int analyzeStateSpaceToTransferFunction(Matrix* a, Matrix* b, Matrix* c, Matrix* d,
                                        DList* numerator, DList* denominator,
                                        double* gain);

}  // namespace dvx
