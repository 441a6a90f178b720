/* A library that needs a symbol nobody defines: it does not load. */
#define EXPORT __attribute__((visibility("default")))

void dvxSymbolNobodyDefines(void);

EXPORT void BROKEN(void* params, const double* in, double* out) {
    (void)params;
    (void)in;
    (void)out;
    dvxSymbolNobodyDefines();
}
