/*
 * Transforms real input through FFTW into a separate complex buffer, then packs the terms over the
 * caller's array.
 */
#include "blocks/real_fft.h"

#include <fftw3.h>

#include <vector>

namespace dvx {

bool packedRealFft(double* a, int m) {
    if (!a || m < 2 || (m & (m - 1)) != 0) return false;
    std::vector<double> in(a, a + m);
    auto* out = static_cast<fftw_complex*>(fftw_malloc(sizeof(fftw_complex) * (m / 2 + 1)));
    if (!out) return false;
    fftw_plan plan = fftw_plan_dft_r2c_1d(m, in.data(), out, FFTW_ESTIMATE);
    if (!plan) {
        fftw_free(out);
        return false;
    }
    fftw_execute(plan);
    a[0] = out[0][0];
    // Terms 0 and m/2 of real input have no imaginary part; m = 8 leaves terms 1..3 for a[2..7].
    a[1] = out[m / 2][0];
    for (int k = 1; k < m / 2; ++k) {
        a[2 * k] = out[k][0];
        a[2 * k + 1] = out[k][1];
    }
    fftw_destroy_plan(plan);
    fftw_free(out);
    return true;
}

}  // namespace dvx
