/* A fake real-time driver: present, pacing when asked, failing transfers
 * when asked, and counting every call the program makes. */
#include "dravex.h"

#define EXPORT __attribute__((visibility("default")))

/* realtime_test.cpp declares the same record and works on it through the pointer rtfakeState()
   gives out, so the order and types of the fields must stay alike in both places. */
typedef struct RtFakeState {
    int paces;              /* RTSTARTUP's answer */
    int failTransfers;      /* GETRTDATA and SETRTDATA fail */
    double inputValue;      /* what GETRTDATA delivers */
    int preconfigs, startups, timeSteps, shutdowns, printErrs, configChans, gets, sets;
    double lastSet;
    DvxRealTimeRunStart lastStart;
    int setParamsAnswer;    /* SETRTINPARAMS / SETRTOUTPARAMS */
    /* Counted as absence, so that an all-zero record stands for a driver that is present. */
    int absent;             /* RTPRECONFIG says no driver */
} RtFakeState;

static RtFakeState state;
/* The array has the full size of the text area, not that of its text, because RTGETINITSTR hands
   out the buffer itself and a longer text may be written into it. */
static char initText[DVX_RT_INIT_TEXT_AREA] = "fake driver";

EXPORT RtFakeState* rtfakeState(void) { return &state; }

EXPORT uint8_t RTPRECONFIG(void) {
    ++state.preconfigs;
    return state.absent ? 0 : 1;
}
EXPORT int16_t RTSTARTUP(const DvxRealTimeRunStart* s) {
    ++state.startups;
    /* A copy of the whole structure, readable after the caller's own is gone. */
    state.lastStart = *s;
    return (int16_t)state.paces;
}
EXPORT void RTTIMESTEP(void) { ++state.timeSteps; }
EXPORT void RTSHUTDOWN(void) { ++state.shutdowns; }
EXPORT void RTPRINTERR(void) { ++state.printErrs; }
EXPORT int16_t RTCONFIGCHAN(DvxRealTimeRecord* r) { (void)r; ++state.configChans; return 1; }
EXPORT int16_t GETRTDATA(DvxRealTimeRecord* r, double* out) {
    (void)r;
    ++state.gets;
    /* The call is counted first; a failing transfer leaves *out as it was. */
    if (state.failTransfers) return 0;
    *out = state.inputValue;
    return 1;
}
EXPORT int16_t SETRTDATA(DvxRealTimeRecord* r, double v) {
    (void)r;
    ++state.sets;
    /* Kept even when the transfer is then answered as failed. */
    state.lastSet = v;
    return state.failTransfers ? 0 : 1;
}
/* Byte 1 and the text are written whatever the answer is, so with answer 0 it is up to the caller
   to ignore the text. */
EXPORT uint8_t SETRTINPARAMS(DvxRealTimeRecord* r, char* text) {
    r->data[1] = 5;
    text[0] = 'A';
    text[1] = 'I';
    text[2] = '0';
    text[3] = '\0';
    return (uint8_t)state.setParamsAnswer;
}
EXPORT uint8_t SETRTOUTPARAMS(DvxRealTimeRecord* r, char* text) { return SETRTINPARAMS(r, text); }
EXPORT void RTCONFIG(void) {}
EXPORT char* RTGETINITSTR(void) { return initText; }
