/* A test add-on library: one function base name per behaviour the program
 * must handle. Its observations are kept in one record the tests read
 * through addontestState(). */
#include <string.h>

#include "dravex.h"

#define EXPORT __attribute__((visibility("default")))

typedef struct AddonTestState {
    int initCalls;          /* dvxInit */
    int zeroInitCalls;      /* ZEROPI */
    const void* zeroInitArg;
    int ownDialogCalls;     /* OWNDLGPC */
    int runStarts;          /* RUNSS */
    int runEnds;            /* RUNSE */
    int32_t lastRunCount;
    double countsSeen[2];   /* COUNTS: parameters 0 and 1 at the last call */
    int countsCalls;
} AddonTestState;

static AddonTestState state;

EXPORT AddonTestState* addontestState(void) { return &state; }

/* dvxInit registers a group of two blocks. */
static const DvxAddonBlockDescriptor groupDescriptors[] = {
    {"Test Group", "addontest", 0, 0, {0}},
    {"Layout Block", "LAYOUT", 1, 1, {0}},
    {"Counts Block", "COUNTS", 3, 2, {0}},
    {NULL, NULL, 0, 0, {0}},
};

EXPORT void dvxInit(void) {
    ++state.initCalls;
    _SETUSERBLOCKMENU(groupDescriptors);
}

/* LAYOUT: a parameter block of F[2] i c[8] (26 bytes); output 1 = the sum
 * of the two doubles plus the integer. */
EXPORT int LAYOUTPA(DvxParamInfo* info) {
    info->flags = 2;
    return 26;
}
EXPORT void LAYOUTPI(void* params) {
    unsigned char* p = (unsigned char*)params;
    double a = 1.25, b = -2.5;
    int16_t i = 7;
    memcpy(p, &a, 8);
    memcpy(p + 8, &b, 8);
    memcpy(p + 16, &i, 2);
    memcpy(p + 18, "initial!", 8);
}
EXPORT void LAYOUT(void* params, const double* in, double* out) {
    double a, b;
    int16_t i;
    (void)in;
    memcpy(&a, params, 8);
    memcpy(&b, (unsigned char*)params + 8, 8);
    memcpy(&i, (unsigned char*)params + 16, 2);
    out[0] = a + b + i;
}
EXPORT const char* LAYOUTEvent(DvxWindow* w, unsigned message, uint16_t wp, int32_t lp) {
    (void)w;
    (void)wp;
    (void)lp;
    return message == DVX_EVENT_PARAM_LAYOUT ? "F[2]ic[8]" : NULL;
}

/* COUNTS: asks for the counts in parameters 0 and 1; outputs them. */
EXPORT int COUNTSPA(DvxParamInfo* info) {
    info->flags = DVX_PARAM_WANT_COUNTS | 2;
    return 16;
}
EXPORT void COUNTS(void* params, const double* in, double* out) {
    const double* p = (const double*)params;
    (void)in;
    state.countsSeen[0] = p[0];
    state.countsSeen[1] = p[1];
    ++state.countsCalls;
    out[0] = p[0];
    out[1] = p[1];
}

/* ZERO: no parameter block; PI sees what the program passes. */
EXPORT int ZEROPA(DvxParamInfo* info) {
    (void)info;
    return 0;
}
EXPORT void ZEROPI(void* params) {
    ++state.zeroInitCalls;
    state.zeroInitArg = params;
}
EXPORT void ZERO(void* params, const double* in, double* out) {
    (void)params;
    out[0] = in[0] * 2.0;
}

/* CONNECT: asks for 3 inputs and 2 outputs; output i = input i + 1. */
EXPORT int CONNECTPA(DvxParamInfo* info) {
    info->inputCount = 3;
    info->outputCount = 2;
    return 0;
}
EXPORT void CONNECT(void* params, const double* in, double* out) {
    (void)params;
    out[0] = in[0] + 1.0;
    out[1] = in[1] + 1.0;
}

/* OWNDLG: shows "its own dialog" (counts the call) and returns null. */
EXPORT const char* OWNDLGPC(void* params) {
    (void)params;
    ++state.ownDialogCalls;
    return NULL;
}
EXPORT void OWNDLG(void* params, const double* in, double* out) {
    (void)params;
    (void)in;
    (void)out;
}

/* OWNEDIT: a dialog of its own that sets its one double to 42. */
EXPORT int OWNEDITPA(DvxParamInfo* info) {
    (void)info;
    return 8;
}
EXPORT const char* OWNEDITPC(void* params) {
    if (params) *(double*)params = 42.0;
    return NULL;
}
EXPORT void OWNEDIT(void* params, const double* in, double* out) {
    (void)params;
    (void)in;
    (void)out;
}

/* LABELS: a gain and a name for the built-in dialog. */
EXPORT int LABELSPA(DvxParamInfo* info) {
    info->flags = 2;
    return 16;
}
EXPORT const char* LABELSPC(void* params) {
    (void)params;
    return "gain;block name";
}
EXPORT void LABELS(void* params, const double* in, double* out) {
    out[0] = in[0] * ((const double*)params)[0];
}

/* RUN: start and end of run. */
EXPORT int RUNSS(void* params, int32_t* runCount) {
    (void)params;
    ++state.runStarts;
    state.lastRunCount = *runCount;
    return 0;
}
EXPORT int RUNSE(void* params, int32_t* runCount) {
    (void)params;
    ++state.runEnds;
    state.lastRunCount = *runCount;
    return 0;
}
EXPORT void RUN(void* params, const double* in, double* out) {
    (void)params;
    (void)in;
    (void)out;
}

/* NOEVAL: companions only, no evaluation function. */
EXPORT int NOEVALPA(DvxParamInfo* info) {
    (void)info;
    return 8;
}

/* TEXT: a double and a pointer to a text buffer the library owns ("Fs"). */
static char textBuffer[64] = "";
typedef struct TextParams {
    double value;
    char* text;
} TextParams;
EXPORT char* addontestTextBuffer(void) { return textBuffer; }
EXPORT int TEXTPA(DvxParamInfo* info) {
    info->flags = 1;
    return (int)sizeof(TextParams);
}
EXPORT void TEXTPI(void* params) {
    TextParams* p = (TextParams*)params;
    p->value = 0.5;
    p->text = textBuffer;
}
EXPORT void TEXT(void* params, const double* in, double* out) {
    (void)in;
    out[0] = (double)strlen(((TextParams*)params)->text);
}
EXPORT const char* TEXTEvent(DvxWindow* w, unsigned message, uint16_t wp, int32_t lp) {
    (void)w;
    (void)wp;
    (void)lp;
    return message == DVX_EVENT_PARAM_LAYOUT ? "Fs" : NULL;
}
