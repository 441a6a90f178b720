/* A test add-on library that leaves a trace as soon as it is loaded: its
 * constructor appends a line to the file named by DRAVEX_ADDON_MARKER, so
 * a test (or a test of a whole program) sees whether the library was ever
 * mapped, whether or not any of its functions was called. MARK passes its
 * input through. */
#include <stdio.h>
#include <stdlib.h>

#define EXPORT __attribute__((visibility("default")))

__attribute__((constructor)) static void markLoaded(void) {
    const char* path = getenv("DRAVEX_ADDON_MARKER");
    if (!path || !path[0]) return;
    FILE* f = fopen(path, "a");
    if (!f) return;
    fputs("loaded\n", f);
    fclose(f);
}

EXPORT void MARK(void* params, const double* in, double* out) {
    (void)params;
    out[0] = in[0];
}
