// The linear system record's life (creation, copy, release), run start and
// end, Snap States, the analysis mode and the evaluation routine.
#include "blocks/linear_system.h"

#include <sys/stat.h>

#include "engine/state_space_conversion.h"
#include "model/catalogue/block_type.h"
#include "model/catalogue/block_behavior.h"
#include "model/catalogue/catalogue.h"
#include "blocks/linear_conversion.h"
#include "blocks/linear_discretize.h"
#include "engine/read_input.h"
#include "engine/engine_hooks.h"
#include "engine/linearization.h"
#include "engine/run_state.h"
#include "engine/sim_settings.h"
#include "model/blocks.h"
#include "model/extensions.h"
#include "model/signal_record.h"
#include "model/util/list.h"
#include "numerics/matrix.h"

namespace dvx {

namespace {

// An evaluation counts as due once 0.999 of the period has passed, so rounding in the simulation
// time cannot skip a step. With a period of 0.1 and an update at 1.0, a call at 1.05 returns
// early, while one at 1.0999999 is past 1.0999 and runs.
constexpr double kUpdateFraction = 0.999;
// Far enough in the past that the first evaluation after a prepare passes the period test at any
// ordinary simulation time.
constexpr double kLongAgo = -1e307;

// Refills the target from empty. The two lists must be different ones, since clearing the target
// first would otherwise lose the source.
void copyDList(DList* to, const DList& from) {
    to->curSize = 0;
    for (int i = 0; i < from.curSize; ++i) appendDList(to, from.items[i]);
}

// Takes the pointer by reference and nulls it, so a second release does nothing and the null tests
// on x see that the storage is gone.
void freeDoubles(double*& p) {
    if (p) GFREE(p);
    p = nullptr;
}

void freeMatrix(Matrix*& m) {
    matFree(m);
    m = nullptr;
}

// The run-time storage: state, derivative, scratch, phi and psi.
void releaseRunStorage(LinearSystemRecord* r) {
    freeDoubles(r->x);
    freeDoubles(r->xDot);
    freeDoubles(r->work);
    freeMatrix(r->phi);
    freeMatrix(r->psi);
    r->stateCount = 0;
}

// Asks for at least one element, so a zero count still requests a block of nonzero size.
double* allocateDoubles(int n) {
    return static_cast<double*>(GALLOC(static_cast<std::uint32_t>((n > 0 ? n : 1) * sizeof(double))));
}

// Only the fields that differ from zero are set here. The lists, matrix pointers, run storage and
// the flag bit added below rely on GALLOC handing out zeroed memory.
void createRecord(Node* block) {
    auto* r = static_cast<LinearSystemRecord*>(GALLOC(sizeof(LinearSystemRecord)));
    // gain 1 x 1 / 1: the input passes through.
    r->gain = 1.0;
    appendDList(&r->numerator, 1.0);
    appendDList(&r->denominator, 1.0);
    appendDList(&r->initialValue, 0.0);
    if (block->kind == kKindStateSpace) r->flags |= kLinearFromFile;
    r->lastUpdate = kLongAgo;
    // No file has been read yet. Any real time stamp differs from -1, so the first run start that
    // finds the file loads it.
    r->fileStamp = -1;
    block->ext = r;
    setBlockName(block, kDefaultSystemFileName);
}

void releaseRecord(Node* block) {
    auto* r = static_cast<LinearSystemRecord*>(block->ext);
    if (!r) return;
    releaseRunStorage(r);
    freeDListItems(&r->numerator);
    freeDListItems(&r->denominator);
    freeDListItems(&r->initialValue);
    freeMatrix(r->a);
    freeMatrix(r->b);
    freeMatrix(r->c);
    freeMatrix(r->d);
    GFREE(r);
    block->ext = nullptr;
}

// Copies the definition of the system, not its run: state, phi, psi and lastUpdate stay the copy's
// own, and its first prepare builds them. The copy must already have a record from createRecord.
void copyRecord(Node* copy, const Node* original) {
    const LinearSystemRecord* from = linearSystemRecord(original);
    LinearSystemRecord* to = linearSystemRecord(copy);
    if (!from || !to) return;
    to->flags = from->flags;
    to->gain = from->gain;
    copyDList(&to->numerator, from->numerator);
    copyDList(&to->denominator, from->denominator);
    copyDList(&to->initialValue, from->initialValue);
    // The copy owns its matrices. The old ones go first, then each is duplicated, so releasing
    // either block leaves the other intact.
    freeMatrix(to->a);
    freeMatrix(to->b);
    freeMatrix(to->c);
    freeMatrix(to->d);
    to->a = matDuplicate(from->a);
    to->b = matDuplicate(from->b);
    to->c = matDuplicate(from->c);
    to->d = matDuplicate(from->d);
    to->sampleTime = from->sampleTime;
    to->period = from->period;
    to->fileStamp = from->fileStamp;
    to->zeroOutput = from->zeroOutput;
}

// A block without a signal record has a single plain output, so only index 0 reaches it.
void writeOutput(Node* block, int index, double value) {
    SignalRecord* out = signalRecord(block);
    if (!out) {
        if (index == 0) setOutput(block, value);
        return;
    }
    // A file loaded during a run can give D more rows than the block has outputs until the run
    // ends. The surplus values are dropped here.
    if (index >= out->elemCount) return;
    out->elems[index].type = kSigDouble;
    out->elems[index].v.d = value;
}

void zeroOutputs(Node* block) {
    SignalRecord* out = signalRecord(block);
    if (!out) {
        setOutput(block, 0.0);
        return;
    }
    for (int i = 0; i < out->elemCount; ++i) {
        out->elems[i].type = kSigDouble;
        out->elems[i].v.d = 0.0;
    }
}

// The storage matches the matrices (they may have changed since the last
// run start, or the block is evaluated without one).
bool prepared(const LinearSystemRecord* r) {
    // The count is compared with the present A, so a system whose order changed from 2 to 3 is
    // prepared again before its state is used.
    const int n = linearStateCount(r);
    if (!r->x || r->stateCount != n) return false;
    // A discrete system steps with A and B themselves and has no phi or psi to check. One switched
    // to continuous fails the next test, because its phi is still null.
    if (r->flags & kLinearDiscrete) return true;
    return r->phi && r->psi && matRows(r->phi) == n && matColumns(r->psi) == linearInputCount(r);
}

void runStart(Node* block) {
    LinearSystemRecord* r = linearSystemRecord(block);
    if (!r) return;
    if ((r->flags & kLinearFromFile) && block->name) {
        const std::int64_t stamp = systemFileStamp(block->name);
        // A missing file (-1) keeps the present matrices. loadSystemFile stores the new stamp only
        // once the file proves usable, so a rejected file is tried again at the next run start.
        if (stamp != -1 && stamp != r->fileStamp) loadSystemFile(block);
    }
    // Must follow the load, since it sizes the state and discretizes from the matrices then in
    // place.
    prepareSystem(block);
}

void runEnd(Node* block) {
    LinearSystemRecord* r = linearSystemRecord(block);
    // A file read at run start that changed the system's inputs or outputs:
    // the connectors follow now that the step loop no longer holds them.
    if (r && r->connectorsPending && !runState().active) matchConnectorsToSystem(block);
}

void appendLinearStates(Node* block, List* states, List* derivs) {
    LinearSystemRecord* r = linearSystemRecord(block);
    if (!r || !r->a || matRows(r->a) < 1 || !r->x || !r->xDot) return;
    // Both lists are filled in the same order, last state first, so each state stays paired with
    // its derivative. The entries are addresses inside x and xDot and become stale when
    // prepareSystem reallocates them.
    for (int k = r->stateCount - 1; k >= 0; --k) {
        _ADDLISTMEMBER(states, &r->x[k]);
        _ADDLISTMEMBER(derivs, &r->xDot[k]);
    }
}

void setAnalyzeModeHook(int on) { setLinearAnalysisMode(on != 0); }

}  // namespace

bool isLinearSystemKind(int kind) { return kind == kKindTransferFunction || kind == kKindStateSpace; }

// The kind is tested before the cast because ext holds other record types for other blocks. The
// result is also null for a linear block whose record is not created or already released.
LinearSystemRecord* linearSystemRecord(const Node* block) {
    if (!block || !isLinearSystemKind(block->kind)) return nullptr;
    return static_cast<LinearSystemRecord*>(block->ext);
}

int linearStateCount(const LinearSystemRecord* r) { return r && r->a ? matRows(r->a) : 0; }
// The input and output counts are taken from D, so they are 0 for a pure gain, which
// evaluateLinearSystem handles before it needs them.
int linearInputCount(const LinearSystemRecord* r) { return r && r->d ? matColumns(r->d) : 0; }
int linearOutputCount(const LinearSystemRecord* r) { return r && r->d ? matRows(r->d) : 0; }

std::int64_t systemFileStamp(const char* name) {
    struct stat st {};
    if (!name || ::stat(name, &st) != 0) return -1;
    // Seconds and nanoseconds are joined in 64 bits, so 5 s and 20 ns give 5000000020, and two
    // saves within one second can still differ.
    return static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

void setLinearAnalysisMode(bool on) { runState().linearAnalysisMode = on; }
bool linearAnalysisMode() { return runState().linearAnalysisMode; }

void prepareSystem(Node* block) {
    LinearSystemRecord* r = linearSystemRecord(block);
    if (!r) return;
    const bool discrete = (r->flags & kLinearDiscrete) != 0;
    r->lastUpdate = kLongAgo;
    // Frees the previous run's storage before anything is sized, which also leaves a system
    // without states with none.
    releaseRunStorage(r);
    zeroOutputs(block);
    if (!r->a) {
        // A pure gain: a continuous one follows its input at every
        // evaluation, a discrete one once per dT.
        r->period = discrete ? r->sampleTime : 0.0;
        return;
    }
    const int n = linearStateCount(r);
    const int m = linearInputCount(r);
    const int p = linearOutputCount(r);
    r->x = allocateDoubles(n);
    r->xDot = allocateDoubles(n);
    // One buffer serves a whole step, laid out as n next states, p outputs, then m inputs.
    // evaluateLinearSystem cuts it up in that order.
    r->work = allocateDoubles(n + m + p);
    r->stateCount = n;
    // Surplus initial values are ignored. States beyond the end of the list keep what the
    // allocation holds, which relies on zeroed memory.
    for (int i = 0; i < n && i < r->initialValue.curSize; ++i) r->x[i] = r->initialValue.items[i];
    if (discrete) {
        r->period = r->sampleTime;
        return;
    }
    r->period = simSettings().stepSize;
    // phi and psi hold for this step size only; a different step needs another prepare.
    zeroOrderHold(r->a, r->b, r->period, &r->phi, &r->psi);
}

void evaluateLinearSystem(Node* block) {
    LinearSystemRecord* r = linearSystemRecord(block);
    if (!r) return;
    const RunState& run = runState();
    const double t = run.simTime;
    const bool analysis = run.linearAnalysisMode;
    // Analysis mode skips the period test, so the derivative can be asked for repeatedly at one
    // time.
    if (!analysis && t < r->lastUpdate + kUpdateFraction * r->period) return;
    if (!r->a) {
        writeOutput(block, 0, r->zeroOutput ? 0.0 : readInput(block, 1) * r->gain);
        r->lastUpdate = t;
        return;
    }
    // Preparing here restarts the state from the initial values and zeroes the outputs, which are
    // then computed below.
    if (!prepared(r)) prepareSystem(block);
    const int n = r->stateCount;
    const int m = linearInputCount(r);
    const int p = linearOutputCount(r);
    double* next = r->work;
    double* y = next + n;
    double* u = y + p;
    for (int j = 0; j < m; ++j) u[j] = readInput(block, j + 1);

    // y := C x + D u
    const Matrix* c = r->c;
    const Matrix* d = r->d;
    for (int i = 0; i < p; ++i) y[i] = 0.0;
    for (int j = 0; j < n; ++j) {
        const double xj = r->x[j];
        // Elements are stored column by column, so column j starts at j * p: with p = 2, element
        // (0, 1) is at offset 2.
        const DvxMatElem* column = c->elements + static_cast<std::size_t>(j) * p;
        for (int i = 0; i < p; ++i) y[i] += column[i] * xj;
    }
    for (int j = 0; j < m; ++j) {
        const double uj = u[j];
        const DvxMatElem* column = d->elements + static_cast<std::size_t>(j) * p;
        for (int i = 0; i < p; ++i) y[i] += column[i] * uj;
    }
    // The outputs go out before x is touched, so they belong to the state before this update.
    for (int i = 0; i < p; ++i) writeOutput(block, i, y[i]);

    // next := F x + G u with (F, G) = (phi, psi) or (A, B).
    const bool discrete = (r->flags & kLinearDiscrete) != 0;
    // Three cases follow: a discrete system puts A x + B u into x, a continuous one in a run puts
    // phi x + psi u into x, and a continuous one in analysis puts A x + B u into xDot and leaves x
    // alone.
    const bool step = discrete || !analysis;
    const Matrix* f = discrete || analysis ? r->a : r->phi;
    const Matrix* g = discrete || analysis ? r->b : r->psi;
    for (int i = 0; i < n; ++i) next[i] = 0.0;
    for (int j = 0; j < n; ++j) {
        const double xj = r->x[j];
        const DvxMatElem* column = f->elements + static_cast<std::size_t>(j) * n;
        for (int i = 0; i < n; ++i) next[i] += column[i] * xj;
    }
    for (int j = 0; j < m; ++j) {
        const double uj = u[j];
        const DvxMatElem* column = g->elements + static_cast<std::size_t>(j) * n;
        for (int i = 0; i < n; ++i) next[i] += column[i] * uj;
    }
    // The sum was built in scratch because every row needs the old x; writing x directly would mix
    // new states into later columns.
    double* target = step ? r->x : r->xDot;
    for (int i = 0; i < n; ++i) target[i] = next[i];
    r->lastUpdate = t;
}

void snapLinearState(Node* block) {
    LinearSystemRecord* r = linearSystemRecord(block);
    if (!r || !r->x) return;
    // The whole list is replaced by n values, so the next prepare resumes from this state. Without
    // run storage the function returned above and the typed list stays.
    r->initialValue.curSize = 0;
    for (int i = 0; i < r->stateCount; ++i) appendDList(&r->initialValue, r->x[i]);
}

namespace {

// transferFunction and stateSpace differ only in how their matrices are
// given (their faces, dialogs and files); they run alike.
constexpr BlockRunSteps kLinearRun{.runStart = runStart, .runEnd = runEnd, .snapState = snapLinearState};
// These hooks tie the record's life to the block's: create and release pair up, and copy works on
// a record that create has made.
constexpr ExtensionHooks kLinearRecord{.create = createRecord, .release = releaseRecord, .copy = copyRecord};

constexpr BlockBehavior kTransferFunction{
    .evaluate = evaluateLinearSystem,
    .run = kLinearRun,
    .extension = kLinearRecord,
    .face = {FaceSize::transferFunction, "transferFunction"},
    .dialog = BlockDialog::transferFunctionSetup,
    .file = {"linearSystem"},
};
constexpr BlockBehavior kStateSpace{
    .evaluate = evaluateLinearSystem,
    .run = kLinearRun,
    .extension = kLinearRecord,
    .face = {FaceSize::stateSpace, "stateSpace"},
    .dialog = BlockDialog::stateSpaceSetup,
    .file = {"linearSystem"},
};

}  // namespace

// Must run before blocks of these kinds are evaluated or linearized, since the behaviors and the
// engine's hooks into this code are installed here.
void registerLinearSystemRoutines() {
    registerBlockBehavior("transferFunction", kTransferFunction);
    registerBlockBehavior("stateSpace", kStateSpace);
    LinearizationHooks& lin = linearizationHooks();
    lin.appendLinearStates = appendLinearStates;
    lin.setAnalyzeMode = setAnalyzeModeHook;
    setStateSpaceConversion(stateSpaceToTransferFunction);
}

}  // namespace dvx

// Unmangled entry point for the same switch as the hook above; any nonzero value turns analysis on
// for every linear block, as the mode lives in the shared run state.
extern "C" void _SETANALYZEMODE(int on) { dvx::setLinearAnalysisMode(on != 0); }
