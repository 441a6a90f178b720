/*
 * Ties a dlopened real-time driver to two block kinds and to the run loop. All of it works through
 * one static RealTimeDriver: loading fills it with the driver's exports, and the block and run
 * functions fetch it through realTimeDriver(), which loads on first use. An export that is absent
 * stays null and is tested before the call, so a lacking driver shows up as a refused channel or a
 * skipped step. installRealTimeDriver() registers the block behaviours and hands the engine and
 * the diagram file code their entry points.
 */
#include "addons/host/realtime_driver.h"

#include <dlfcn.h>

#include <cstring>
#include <filesystem>

#include "addons/host/addon_loader.h"
#include "model/util/command_numbers.h"
#include "model/shell_state.h"
#include "model/catalogue/block_behavior.h"
#include "model/catalogue/block_type.h"
#include "model/catalogue/catalogue.h"
#include "engine/read_input.h"
#include "engine/engine_hooks.h"
#include "engine/run_state.h"
#include "files/diagram_file_hooks.h"
#include "model/blocks.h"
#include "model/extensions.h"
#include "model/node.h"
#include "model/util/host.h"
#include "model/util/recovery.h"

namespace dvx {
namespace {

constexpr const char* kCannotInitialize = "Cannot initialize real time unit, check installation.";

template <typename Fn>
Fn driverExport(void* handle, const char* name) {
    // dlsym gives null for a name the library lacks, and that null is kept as the mark of a
    // missing export.
    return reinterpret_cast<Fn>(dlsym(handle, name));
}

// The state without the load on first use. Loading and unloading must use this one:
// realTimeDriver() would call back into the load while loadTried is still false.
RealTimeDriver& driverState() {
    static RealTimeDriver d;
    return d;
}

// The block's text into the record's buffer, which the driver sees.
void syncText(Node* block, DvxRealTimeRecord* r) {
    if (!r->text) return;
    const char* name = block->name ? block->name : "";
    // strncpy writes no terminator when the name has DVX_RT_TEXT_CAPACITY characters or more, so
    // the extra last byte of the buffer is set by hand.
    std::strncpy(r->text, name, DVX_RT_TEXT_CAPACITY);
    r->text[DVX_RT_TEXT_CAPACITY] = '\0';
}

// ---- Block kinds ------------------------------------------------------

void createRecord(Node* block) {
    auto* r = static_cast<DvxRealTimeRecord*>(GALLOC(sizeof(DvxRealTimeRecord)));
    r->text = static_cast<char*>(GALLOC(DVX_RT_TEXT_CAPACITY + 1));
    if (block->kind == kKindRtDataIn) r->data[0] |= DVX_RT_INPUT_BLOCK;
    block->ext = r;
}

// The text goes first because its pointer lives in the record. Clearing ext makes a second release
// do nothing.
void releaseRecord(Node* block) {
    if (auto* r = static_cast<DvxRealTimeRecord*>(block->ext)) {
        if (r->text) GFREE(r->text);
        GFREE(r);
    }
    block->ext = nullptr;
}

// Copies the contents into the copy's own buffers and leaves its text pointer alone; sharing the
// pointer would free the same text twice. Both blocks must already have a record, otherwise
// nothing is copied.
void copyRecord(Node* copy, const Node* original) {
    const DvxRealTimeRecord* from = realTimeRecord(original);
    DvxRealTimeRecord* to = realTimeRecord(copy);
    if (!from || !to) return;
    std::memcpy(to->data, from->data, sizeof to->data);
    if (from->text && to->text) std::memcpy(to->text, from->text, DVX_RT_TEXT_CAPACITY + 1);
}

// The text is synced first so the driver configures the channel with the block's present name. A
// missing RTCONFIGCHAN counts as a refusal, just like a result of 0. The unwind leaves this
// function without returning, and happens only while a recovery point is active.
void realTimeRunStart(Node* block) {
    DvxRealTimeRecord* r = realTimeRecord(block);
    if (!r) return;
    syncText(block, r);
    RealTimeDriver& d = realTimeDriver();
    if (d.configChan && d.configChan(r) != 0) return;
    if (d.printErr) d.printErr();
    _WINMSG("%s", kCannotInitialize);
    if (recoveryPointActive()) unwindToRecoveryPoint();
}

// A failed transfer marks the block once; the driver reports it.
void transferFailed(Node* block) {
    if (hasErrorMark(block)) return;
    block->flags |= kNodeHighlighted;
    host().invalidateBlock(block);
    noteBlockError();
    if (RealTimeDriver& d = realTimeDriver(); d.printErr) d.printErr();
}

// The driver writes straight into the block's output. The tests run left to right, so a missing
// record or export counts as a failed transfer without any call.
void evaluateDataIn(Node* block) {
    DvxRealTimeRecord* r = realTimeRecord(block);
    RealTimeDriver& d = realTimeDriver();
    if (!r || !d.getData || d.getData(r, &block->out.v.d) == 0) transferFailed(block);
}

void evaluateDataOut(Node* block) {
    DvxRealTimeRecord* r = realTimeRecord(block);
    RealTimeDriver& d = realTimeDriver();
    if (!r || !d.setData || d.setData(r, readInput(block, 1)) == 0) transferFailed(block);
}

// ---- The run loop's calls --------------------------------------------

bool driverPresent() {
    RealTimeDriver& d = realTimeDriver();
    // Cleared before the driver is asked, so that a flag set for an earlier run does not reach
    // this run's RTSTARTUP; the run loop sets it again between the two calls if needed.
    d.stepFinerThanClock = false;
    return d.preconfig && d.preconfig() != 0;
}

// Only a result of exactly 1 means that the driver paces the run. The start record is a local, so
// its address is valid just for the duration of the call.
bool driverPacesRun() {
    RealTimeDriver& d = realTimeDriver();
    if (!d.startup) return false;
    DvxRealTimeRunStart start{};
    start.one = 1;
    start.fifty = 50;
    start.stepFinerThanClock = d.stepFinerThanClock ? 1 : 0;
    start.baseStep = runState().baseStep;
    return d.startup(&start) == 1;
}

void driverTimeStep() {
    if (DvxRtVoidFn step = realTimeDriver().timeStep) step();
}

// Stands in for a missing RTTIMESTEP, because a null result of driverStepRoutine already means
// that perStep is something else.
void noDriverStep() {}

// The library's RTTIMESTEP itself, for the run loop to call directly,
// while perStep is driverTimeStep.
RealTimeDriverCalls::StepRoutine driverStepRoutine(const std::function<void()>& perStep) {
    // target() yields null unless the std::function holds a plain void(*)(), so a lambda put in
    // perStep gives nullptr here. The routine returned is a snapshot: it points into the library
    // and goes stale once the driver is unloaded or replaced.
    void (*const* target)() = perStep.target<void (*)()>();
    if (!target || *target != driverTimeStep) return nullptr;
    DvxRtVoidFn step = realTimeDriver().timeStep;
    return step ? step : noDriverStep;
}

void driverShutdown() {
    if (DvxRtVoidFn shutdown = realTimeDriver().shutdown) shutdown();
}

char* driverInitText() {
    RealTimeDriver& d = realTimeDriver();
    return d.initText ? d.initText() : nullptr;
}

}  // namespace

RealTimeDriver& realTimeDriver() {
    RealTimeDriver& d = driverState();
    // Tests the attempt and not the handle, so a driver that failed to load is not tried again at
    // every evaluation and time step.
    if (!d.loadTried) loadRealTimeDriver();
    return d;
}

bool loadRealTimeDriver(const std::string& path) {
    // Resets the whole state, so a failed load leaves no driver rather than the previous one.
    // loadTried has to be set after this call, which clears it.
    unloadRealTimeDriver();
    RealTimeDriver& d = driverState();
    d.loadTried = true;
    const std::string file =
        path.empty() ? (std::filesystem::path(programLibraryFolder()) / DVX_RT_DRIVER_FILE).string() : path;
    // Drops any older error text, so that the message read below belongs to this dlopen.
    dlerror();
    d.handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!d.handle) {
        const char* why = dlerror();
        _SIMLOG("Real time driver '%s' not loaded: %s\n", file.c_str(), why ? why : "?");
        return false;
    }
    d.setOutParams = driverExport<DvxRtSetParamsFn>(d.handle, "SETRTOUTPARAMS");
    d.setInParams = driverExport<DvxRtSetParamsFn>(d.handle, "SETRTINPARAMS");
    d.setData = driverExport<DvxRtSetDataFn>(d.handle, "SETRTDATA");
    d.getData = driverExport<DvxRtGetDataFn>(d.handle, "GETRTDATA");
    d.configChan = driverExport<DvxRtConfigChanFn>(d.handle, "RTCONFIGCHAN");
    d.printErr = driverExport<DvxRtVoidFn>(d.handle, "RTPRINTERR");
    d.shutdown = driverExport<DvxRtVoidFn>(d.handle, "RTSHUTDOWN");
    d.config = driverExport<DvxRtVoidFn>(d.handle, "RTCONFIG");
    d.startup = driverExport<DvxRtStartupFn>(d.handle, "RTSTARTUP");
    d.timeStep = driverExport<DvxRtVoidFn>(d.handle, "RTTIMESTEP");
    d.preconfig = driverExport<DvxRtPreconfigFn>(d.handle, "RTPRECONFIG");
    d.initText = driverExport<DvxRtInitTextFn>(d.handle, "RTGETINITSTR");
    return true;
}

void unloadRealTimeDriver() {
    RealTimeDriver& d = driverState();
    if (d.handle) dlclose(d.handle);
    // Forgets the export pointers, which would otherwise lead into an unmapped library. It also
    // clears loadTried, so the next realTimeDriver() call loads the driver again.
    d = RealTimeDriver{};
}

DvxRealTimeRecord* realTimeRecord(const Node* block) {
    // The kind is tested before the cast because ext is an untyped pointer that holds this record
    // just for these two kinds.
    if (!block || (block->kind != kKindRtDataIn && block->kind != kKindRtDataOut)) return nullptr;
    return static_cast<DvxRealTimeRecord*>(block->ext);
}

bool openRealTimeParameters(Node* block) {
    DvxRealTimeRecord* r = realTimeRecord(block);
    if (!r) return false;
    syncText(block, r);
    RealTimeDriver& d = realTimeDriver();
    DvxRtSetParamsFn dialog = block->kind == kKindRtDataIn ? d.setInParams : d.setOutParams;
    // The dialog edits the record's text in place. With a result other than 1 the block's name
    // stays as it was, and the next syncText overwrites the edited text.
    if (!dialog || dialog(r, r->text) != 1) return false;
    r->text[DVX_RT_TEXT_CAPACITY] = '\0';
    setBlockName(block, r->text);
    sizeBlock(block);
    host().invalidateBlock(block);
    setDiagramModified(true);
    return true;
}

void realTimeConfigCommand() {
    if (DvxRtVoidFn config = realTimeDriver().config) config();
}

namespace {

constexpr ExtensionHooks kChannelRecord{.create = createRecord, .release = releaseRecord, .copy = copyRecord};

// The two behaviours differ only in evaluate; the shared createRecord tells the kinds apart by
// block->kind.
constexpr BlockBehavior kDataIn{
    .evaluate = evaluateDataIn, .run = {.runStart = realTimeRunStart}, .extension = kChannelRecord, .face = kLabelFace, .dialog = BlockDialog::realTimeConfig, .file = {"realTime"}};
constexpr BlockBehavior kDataOut{
    .evaluate = evaluateDataOut, .run = {.runStart = realTimeRunStart}, .extension = kChannelRecord, .face = kLabelFace, .dialog = BlockDialog::realTimeConfig, .file = {"realTime"}};

}  // namespace

void installRealTimeDriver() {
    registerBlockBehavior("rt-DataIn", kDataIn);
    registerBlockBehavior("rt-DataOut", kDataOut);

    RealTimeDriverCalls& calls = engineHooks().realTime;
    calls.preconfig = driverPresent;
    calls.startup = driverPacesRun;
    calls.perStep = driverTimeStep;
    calls.stepRoutine = driverStepRoutine;
    calls.end = driverShutdown;
    // Sets the flag without triggering a load. A load after this point would reset it along with
    // the rest of the state.
    calls.stepFinerThanClock = [] { driverState().stepFinerThanClock = true; };

    diagramFileHooks().realTimeInitText = driverInitText;
}

}  // namespace dvx
