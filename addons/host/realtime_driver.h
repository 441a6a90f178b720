// The real-time driver library DravexRT (dravex_realtime.h) and the two
// blocks that use it, rt-DataIn (kind 42, one output) and rt-DataOut (kind
// 43, one input).
//
// The driver is loaded from the program's library folder at start-up (and
// on first use when start-up did not load it); a user replaces the shipped
// stub there with a real driver. A driver that does not load is written to
// "sim.log" and behaves as no driver: no driver present, every channel
// refused.
//
// Run sequence (the places are the run loop's):
//  1. run from the start time, unless retainState: driverPresent :=
//     RTPRECONFIG, before the blocks start;
//  2. each real-time block's run start: RTCONFIGCHAN with its record; 0
//     calls RTPRINTERR, shows "Cannot initialize real time unit, check
//     installation." and aborts the run;
//  3. with a driver present: RTSTARTUP with the run start record;
//     driverPaces := (result is 1);
//  4. RTTIMESTEP at the end of every time step;
//  5. RTSHUTDOWN at the end of every run, also without a driver.
// Evaluation: rt-DataIn calls GETRTDATA with the address of its output,
// rt-DataOut passes input 1 to SETRTDATA. A failure marks the block (and
// calls RTPRINTERR) once; a block already marked does nothing more, so the
// driver reports once per mark. The run goes on.
#pragma once

#include <string>

#include "dravex.h"

namespace dvx {

struct Node;

// The driver's exports (null for one it lacks or when none is loaded).
struct RealTimeDriver {
    void* handle = nullptr;
    bool loadTried = false;
    DvxRtSetParamsFn setOutParams = nullptr;
    DvxRtSetParamsFn setInParams = nullptr;
    DvxRtSetDataFn setData = nullptr;
    DvxRtGetDataFn getData = nullptr;
    DvxRtConfigChanFn configChan = nullptr;
    DvxRtVoidFn printErr = nullptr;
    DvxRtVoidFn shutdown = nullptr;
    DvxRtVoidFn config = nullptr;
    DvxRtStartupFn startup = nullptr;
    DvxRtVoidFn timeStep = nullptr;
    DvxRtPreconfigFn preconfig = nullptr;
    DvxRtInitTextFn initText = nullptr;
    // Set by the run loop before RTSTARTUP: pacing was asked with a step
    // below the clock's resolution.
    bool stepFinerThanClock = false;
};

// The driver, loaded from the program's library folder on first use.
RealTimeDriver& realTimeDriver();

// Loads the driver from `path` (empty: DravexRT.so in the program's
// library folder), replacing the one loaded. False when it did not load
// (the reason goes to "sim.log").
bool loadRealTimeDriver(const std::string& path = {});
void unloadRealTimeDriver();

// The record of a real-time block, or null.
DvxRealTimeRecord* realTimeRecord(const Node* block);

// The parameter gesture: the driver's own dialog (SETRTINPARAMS or
// SETRTOUTPARAMS with the record and the text). A result of 1 takes the
// text back, resizes and repaints the block and marks the diagram
// modified. Returns true then.
bool openRealTimeParameters(Node* block);

// "&Real Time Config...": RTCONFIG.
// The real-time configuration command (the shell registers it).
void realTimeConfigCommand();

// Installs the block kinds, the run loop's driver calls, the command and
// the diagram file's "Pr" hook. Called by installCore().
void installRealTimeDriver();

}  // namespace dvx
