// The real-input fast Fourier transform behind the plot's frequency view,
// in the packed layout: for a length m (a power of two, at least 2) the m
// values are replaced by a[0] = the zero-frequency term, a[1] = the term at
// half the sampling frequency, and a[2k], a[2k+1] = real and imaginary part
// of term k for k = 1 .. m/2 - 1 (terms are sums of x[j] e^(-2 pi i j k / m),
// unnormalised). The transform is FFTW's.
#pragma once

namespace dvx {

// Transforms a[0 .. m-1] in place. Returns false (and leaves `a` alone)
// when m is not a power of two of at least 2 or the library fails.
bool packedRealFft(double* a, int m);

}  // namespace dvx
