/*
 * dravex_realtime.h - the real-time driver library DravexRT: the functions
 * it exports for the program, the records they receive, and their ordinals.
 *
 * The program loads DravexRT.so from its own library folder at start-up and
 * finds the functions below by name. The shipped library is a stub that has
 * no hardware behind it; a driver for a real I/O card replaces the file with
 * one exporting the same names. A driver may call back into the program
 * through the exports of dravex.h (the stub uses _WINMSG).
 *
 * Records: every DvxRealTimeRecord belongs to the program (one per rt-DataIn
 * or rt-DataOut block, zero-filled at creation and freed with the block);
 * the driver reads and writes the bytes marked as its own and never frees
 * it. The run start record lives only for the RTSTARTUP call.
 */
#ifndef DRAVEX_REALTIME_H
#define DRAVEX_REALTIME_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The driver's file name, looked up in the program's library folder. */
#define DVX_RT_DRIVER_FILE "DravexRT.so"

/* Ordinals of the driver's exports (the numbering of the driver table; on
 * this platform the functions are found by name). */
enum DvxRealTimeOrdinal {
    DVX_RT_SETRTOUTPARAMS = 2,
    DVX_RT_SETRTINPARAMS = 3,
    DVX_RT_SETRTDATA = 4,
    DVX_RT_GETRTDATA = 5,
    DVX_RT_RTCONFIGCHAN = 6,
    DVX_RT_RTPRINTERR = 7,
    DVX_RT_RTSHUTDOWN = 8,
    DVX_RT_RTCONFIG = 10,
    DVX_RT_RTCONFIGDLG = 11,
    DVX_RT_RTSTARTUP = 12,
    DVX_RT_RTTIMESTEP = 13,
    DVX_RT_CHANGEINPUTRTPARAMDLG = 14,
    DVX_RT_CHANGEOUTPUTRTPARAMDLG = 15,
    DVX_RT_RTPRECONFIG = 16,
    DVX_RT_RTGETINITSTR = 17
};

/* Real-time block record: 22 bytes of channel configuration, then the
 * address of the block's text buffer (64 characters and a NUL, allocated
 * with the record).
 *   data[0]       bit 0: 1 for rt-DataIn, 0 for rt-DataOut; other bits the
 *                 driver's
 *   data[1..11]   the driver's (stored in the diagram file)
 *   data[12..15]  unused on this platform (the text address is `text`)
 *   data[16..21]  the driver's (stored in the diagram file)
 * The diagram file keeps bytes 1, 2, 3, the 16-bit words at 4, 6 and 20
 * (little-endian) and bytes 16 to 19. */
#define DVX_RT_RECORD_BYTES 22
#define DVX_RT_TEXT_CAPACITY 64
#define DVX_RT_INPUT_BLOCK 0x01u
typedef struct DvxRealTimeRecord {
    uint8_t data[DVX_RT_RECORD_BYTES];
    char* text;
} DvxRealTimeRecord;

/* Run start record passed to RTSTARTUP (packed in the driver table; here a
 * plain struct with the fields in that order). */
typedef struct DvxRealTimeRunStart {
    uint8_t one;            /* 1 */
    uint8_t fifty;          /* 50 */
    uint8_t stepFinerThanClock; /* 1 when pacing to the wall clock was asked
                                   and baseStep is below the clock's
                                   resolution */
    double baseStep;        /* the display interval, seconds */
} DvxRealTimeRunStart;

/* Size of the initialisation text area RTGETINITSTR returns (512 characters
 * and a NUL). The diagram file stores its text in the "Pr" record. */
#define DVX_RT_INIT_TEXT_AREA 513

/* The driver's exports, by the name the program looks up:
 *   SETRTOUTPARAMS / SETRTINPARAMS (record, text): the parameter gesture on
 *       an rt-DataOut / rt-DataIn block; the driver shows its own dialog and
 *       may change the record and the text (at most 64 characters). Returns
 *       1 when the block's setup changed.
 *   SETRTDATA (record, value): every evaluation of an rt-DataOut block;
 *       non-zero on success.
 *   GETRTDATA (record, out): every evaluation of an rt-DataIn block; writes
 *       the value into *out and returns non-zero on success.
 *   RTCONFIGCHAN (record): run start of each real-time block; 0 refuses the
 *       run ("Cannot initialize real time unit, check installation.").
 *   RTPRINTERR (): after a failure of one of the above; the driver reports
 *       its own error.
 *   RTSHUTDOWN (): at the end of every run.
 *   RTCONFIG (): the "&Real Time Config..." command.
 *   RTSTARTUP (record): run start from the start time when a driver is
 *       present; 1 when the driver paces the run itself.
 *   RTTIMESTEP (): once at the end of every time step.
 *   RTPRECONFIG (): run start from the start time, before the blocks start;
 *       non-zero when a driver is present.
 *   RTGETINITSTR (): the driver's initialisation text area
 *       (DVX_RT_INIT_TEXT_AREA bytes, owned by the driver), or null.
 *   RTCONFIGDLG, CHANGEINPUTRTPARAMDLG, CHANGEOUTPUTRTPARAMDLG: the driver's
 *       own dialog procedures; the program never calls them. */
typedef uint8_t (*DvxRtSetParamsFn)(DvxRealTimeRecord* record, char* text);
typedef int16_t (*DvxRtSetDataFn)(DvxRealTimeRecord* record, double value);
typedef int16_t (*DvxRtGetDataFn)(DvxRealTimeRecord* record, double* out);
typedef int16_t (*DvxRtConfigChanFn)(DvxRealTimeRecord* record);
typedef void (*DvxRtVoidFn)(void);
typedef int16_t (*DvxRtStartupFn)(const DvxRealTimeRunStart* runStart);
typedef uint8_t (*DvxRtPreconfigFn)(void);
typedef char* (*DvxRtInitTextFn)(void);

#ifdef __cplusplus
}
#endif

#endif /* DRAVEX_REALTIME_H */
