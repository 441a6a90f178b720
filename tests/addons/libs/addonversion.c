/* A test add-on library that says which interface it was built for:
 * ADDON_INTERFACE_VERSION, set when it is compiled (one library per
 * version the tests try). VERSIONED passes its input through. */
#include "dravex.h"

#define EXPORT __attribute__((visibility("default")))

EXPORT int dvxInterfaceVersion(void) { return ADDON_INTERFACE_VERSION; }

EXPORT void VERSIONED(void* params, const double* in, double* out) {
    (void)params;
    out[0] = in[0];
}
