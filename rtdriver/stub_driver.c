/* The stub real-time driver: no hardware behind it. Every configuration
 * request says "No real time driver present."; a channel cannot be
 * configured, so a run with a real-time block stops at its start; no driver
 * is present for the run loop; the initialisation text is "stub". */
#include <stddef.h>

#include "dravex.h"

#define DRIVER_EXPORT __attribute__((visibility("default")))

static const char kNoDriver[] = "No real time driver present.";

/* The driver's initialisation text area, kept in diagram files. */
static char initText[DVX_RT_INIT_TEXT_AREA] = "stub";

DRIVER_EXPORT uint8_t SETRTOUTPARAMS(DvxRealTimeRecord* record, char* text) {
    (void)record;
    (void)text;
    _WINMSG(kNoDriver);
    return 0;
}

DRIVER_EXPORT uint8_t SETRTINPARAMS(DvxRealTimeRecord* record, char* text) {
    (void)record;
    (void)text;
    _WINMSG(kNoDriver);
    return 0;
}

DRIVER_EXPORT void RTCONFIG(void) { _WINMSG(kNoDriver); }

DRIVER_EXPORT int16_t RTCONFIGCHAN(DvxRealTimeRecord* record) {
    (void)record;
    _WINMSG(kNoDriver);
    return 0;
}

DRIVER_EXPORT uint8_t RTPRECONFIG(void) { return 0; }

DRIVER_EXPORT char* RTGETINITSTR(void) { return initText; }

/* Never reached: run start already fails with the stub. */
DRIVER_EXPORT int16_t SETRTDATA(DvxRealTimeRecord* record, double value) {
    (void)record;
    (void)value;
    return 0;
}

DRIVER_EXPORT int16_t GETRTDATA(DvxRealTimeRecord* record, double* out) {
    (void)record;
    (void)out;
    return 0;
}

DRIVER_EXPORT void RTPRINTERR(void) {}
DRIVER_EXPORT void RTSHUTDOWN(void) {}
DRIVER_EXPORT int16_t RTSTARTUP(const DvxRealTimeRunStart* runStart) {
    (void)runStart;
    return 0;
}
DRIVER_EXPORT void RTTIMESTEP(void) {}
DRIVER_EXPORT void RTCONFIGDLG(void) {}
DRIVER_EXPORT void CHANGEINPUTRTPARAMDLG(uint16_t a, uint16_t b, uint16_t c, uint16_t d) {
    (void)a;
    (void)b;
    (void)c;
    (void)d;
}
DRIVER_EXPORT void CHANGEOUTPUTRTPARAMDLG(uint16_t a, uint16_t b, uint16_t c, uint16_t d) {
    (void)a;
    (void)b;
    (void)c;
    (void)d;
}
