#include "engine/run_control.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <string>

#include "engine/compiled_step.h"
#include "engine/engine_hooks.h"
#include "engine/evaluate.h"
#include "engine/execution_lists.h"
#include "engine/finite_values.h"
#include "engine/integration.h"
#include "engine/integrator_blocks.h"
#include "engine/run_state.h"
#include "engine/run_store.h"
#include "engine/sim_settings.h"
#include "engine/system_variables.h"
#include "engine/wall_clock.h"
#include "model/shell_state.h"
#include "model/util/host.h"
#include "model/util/recovery.h"
#include "model/util/view.h"
#include "numerics/matrix.h"

namespace dvx {

namespace {

constexpr double kEndTimeRounding = 1e-14;

// What the loop keeps for itself between its parts.
struct RunLoop {
    bool driverPresent = false;
    bool loopStarted = false;       // baseStep belongs to this run
    int lastRefreshSeconds = -1;
};

RunLoop& loop() {
    static RunLoop l;
    return l;
}

Node* member(const List& list, int i) { return static_cast<Node*>(list.items[i]); }

void forEach(const List& list, void (*fn)(Node*)) {
    for (int i = 0; i < list.curSize; ++i) fn(member(list, i));
}

void setRunMenus(bool running) { view().setRunMenus(running); }

void abortHook() { abortRun(); }

// Leaves the active state. The abort hook stays installed (it checks
// `active`), so the recovery point may call it while it is being run.
void markRunInactive() { runState().active = false; }

// The step path below (evaluateStep, atDisplayTime and the loop body) is
// written against records the run loop looks up once per run: each
// accessor is a call, and a diagram of a dozen blocks would otherwise spend
// a good part of a step on a dozen such calls. The evaluation itself is the
// inline table walk of engine/evaluate.h.

// How the step runs: on the lists or tables as the ordering left them, on
// the compiled tables with the method's fused step (compiledStep), or as
// a lowered whole step (engine/compiled_step.h).
enum class StepPath { general, compiled, whole };

// evaluateAll, on the execution table without a test when the step was
// found to run on the compiled tables.
inline void evaluateAllIn(ExecutionLists& l, RunState& run, StepPath path, double stepSize) {
    if (path == StepPath::whole)
        evaluateWholeStepStart(l, run, stepSize);
    else if (path == StepPath::compiled)
        evaluateCompiledAll(l, run);
    else
        evaluateAllOf(l, run);
}

// The implicit solver takes the step's evaluation.
inline bool implicitEvaluation(const SimSettings& s, const RunState& run, const EngineHooks& hooks) {
    return s.implicitMethod != kImplicitNone && s.implicitMaxIterations != 0 && !run.optimizationRunning &&
           hooks.implicitEvaluate;
}

// Evaluation of one step (implicit solver, halved step, or plain).
inline void evaluateStep(bool hasStates, SimSettings& s, RunState& run, ExecutionLists& l,
                         const EngineHooks& hooks, StepPath path) {
    if (implicitEvaluation(s, run, hooks)) {
        hooks.implicitEvaluate();
    } else if (hasStates && s.method >= kMethodRK2) {
        const double step = s.stepSize;
        const double display = run.nextDisplayTime;
        s.stepSize = step * 0.5;
        run.nextDisplayTime = display + run.baseStep;
        evaluateAllIn(l, run, path, s.stepSize);
        s.stepSize = step;
        run.nextDisplayTime = display;
    } else {
        evaluateAllIn(l, run, path, s.stepSize);
    }
}

// The step runs on the compiled tables with the method's fused step: the
// tables describe their lists and the state table allows the fusion (see
// FusedStepFunction). The lists are only rebuilt by an ordering, never
// inside a step, so the answer holds for the whole step and beyond (see
// the run loop).
inline bool compiledStep(const ExecutionLists& l, FusedStepFunction fused) {
    return fused && l.compiledStates.independent && l.compiledStates.describes(l.stateBlocks) &&
           l.compiledExecution.describes(l.executionList);
}

// Neither time display is shown: the refresh does nothing at all (it reads
// no clock). The status bar can be switched and the control panel opened
// while a run pumps messages, so the run loop asks again after every
// handled message (see the run loop's recheck).
inline bool timeDisplaysShown(const ShellState& shell, View& window) {
    return (shell.viewFlags & kViewStatusBar) != 0 || window.controlPanelOpen();
}

// A display time is met when simTime reaches it to within a rounding
// error (the two are computed by different sums): from this time on.
inline double displayDueTime(const RunState& run) {
    return run.nextDisplayTime - run.baseStep * kDisplayTimeTolerance;
}

// `compiled`: the output table is known to describe outputRunList;
// `timeShown`: a time display is shown (timeDisplaysShown).
inline void atDisplayTime(RunState& run, ExecutionLists& l, bool compiled, bool timeShown) {
    if (compiled)
        runCompiledTable(l.compiledOutputRun, run);
    else
        evaluateOutputBlocksOf(l, run);
    if (run.eventPending) {
        run.useBaseStepNext = true;
        run.eventPending = false;
        run.eventStep = run.eventTime - run.simTime;
        if (run.eventStep < run.hNext) run.hNext = std::max(run.eventStep, 1e-7);
    }
    ++run.displaysDone;
    run.nextDisplayTime = run.displayOrigin + static_cast<double>(run.displaysDone) * run.baseStep;
    if (timeShown) refreshTimeDisplay(false);
}

// The deadline of each step comes from the simulated time it reaches, so
// it never drifts: adding a whole-millisecond increment per step lost the
// fraction every step (a step of 0.0015 paced 1.5 s in 1.006 s).
void pace(double t0) {
    RunState& run = runState();
    run.deadline = std::llround((run.simTime + run.baseStep - t0) * 1000.0) + run.msStart;
    while (millisecondClock() < run.deadline && run.stopCode == 0 && run.stopRequest == 0) {
        if (!host().pumpOneMessage()) {
            const std::int64_t left = run.deadline - millisecondClock();
            if (left > 0) sleepMilliseconds(std::min<std::int64_t>(left, 1));
        }
        refreshTimeDisplay(false);
    }
}

// The start of a run from the start time.
void startFromTheBeginning() {
    RunState& run = runState();
    const SimSettings& s = simSettings();
    EngineHooks& hooks = engineHooks();
    ExecutionLists& l = executionLists();
    setSystemVariable(kSysTimeStart, s.startTime);
    setSystemVariable(kSysTimeEnd, s.endTime);
    if (!run.optimizationRunning && hooks.prepareSolver) hooks.prepareSolver();
    run.elapsed = 0;
    run.simTime = s.startTime;
    run.startTimeOfDay = static_cast<std::int64_t>(std::time(nullptr));
    if (!s.retainState) {
        loop().driverPresent = hooks.realTime.preconfig && hooks.realTime.preconfig();
        forEach(l.executionList, runStartBlock);
        forEach(l.unitDelays, runStartBlock);
        forEach(l.stateBlocks, runStartBlock);
    }
    forEach(l.outputRunList, runStartBlock);
    if (MethodRunStart prepare = methodRunStartFor(s.method)) prepare();
    if (s.runRealTime && run.baseStep < kClockResolution && hooks.realTime.stepFinerThanClock)
        hooks.realTime.stepFinerThanClock();
    if (loop().driverPresent && hooks.realTime.startup) run.driverPaces = hooks.realTime.startup();
    setSystemVariable(kSysFirstPass, 1.0);
    run.firstPassPending = true;
    if (systemVariableValue(kSysRunCount) < 1.5 && hooks.seedRandom)
        hooks.seedRandom(seedFromSetting(s.randomSeed));
}

// Step 8 of the run: what every end shares, the abort included.
void endOfRun() {
    RunState& run = runState();
    EngineHooks& hooks = engineHooks();
    // The driver's end comes at the end of every run, with or without a
    // driver present.
    if (hooks.realTime.end) hooks.realTime.end();
    releaseRunStore(executionLists().store);   // an abort may come from inside a step
    releaseWholeStepRecords(executionLists());
    run.elapsed = static_cast<int>(wallSeconds() - run.wallStart);
    markRunInactive();
    setRunMenus(false);
    host().beep();
    refreshTimeDisplay(true);
    forEach(executionLists().outputRunList, runEndBlock);
}

void reportRunEnd(bool aborted) {
    if (auto ended = engineHooks().runEnded) ended(aborted);
}

// A run that could not start.
void failedStart() {
    markRunInactive();
    reportRunEnd(true);
}

bool endMessageSuppressed() {
    return (shellState().startupFlags & kNoEndMessage) || view().controlPanelOpen() ||
           runState().optimizationRunning;
}

// A run of the code generator: the blocks are walked once, nothing steps.
void translateOnly() {
    iterateNodeList(&executionLists().executionList);
    markRunInactive();
}

// Step 2: a negative or not-a-number step never reaches the end time.
bool stepSizeAccepted(const SimSettings& s) {
    if (s.stepSize == 0.0) {
        _WINMSG("Error, time panel == 0. Reset to non-zero value.");
        return false;
    }
    if (!(s.stepSize > 0.0) || !std::isfinite(s.stepSize)) {
        _WINMSG("Error, time step %g is not a positive number. Reset it to a positive value.", s.stepSize);
        return false;
    }
    return true;
}

// Step 2: the method's step; an unknown method code falls back to Euler.
StepFunction chosenStepFunction(SimSettings& s) {
    StepFunction step = stepFunctionFor(s.method);
    if (s.method < kMethodEuler || s.method > kMethodBackwardEuler) {
        _DEBMSG("Unknown integration method, switching to Euler");
        s.method = kMethodEuler;
        step = eulerStep;
    } else if (!step) {
        host().statusNote("This integration method is not available yet; Euler is used");
        step = eulerStep;
    }
    return step;
}

void enterRunning() {
    RunState& run = runState();
    markRunActive();
    run.stopCode = kStopNone;
    run.currentBlock = nullptr;
    setRunMenus(true);
}

// Step 3, per run of a series: base step, end limit, display times; a run
// from the start initialises the blocks. Returns the end limit.
double startRunOfSeries(double t0) {
    RunState& run = runState();
    SimSettings& s = simSettings();
    run.baseStep = s.maxStep = run.hNext = s.stepSize;
    loop().loopStarted = true;
    // The end counts as reached within a tolerance tied to the step (and
    // to the end time's own rounding): a factor of the end time alone
    // vanishes at 0 and turns negative below it, losing the last step.
    const double endLimit =
        s.endTime + std::max(std::fabs(s.endTime) * kEndTimeRounding, run.baseStep * kDisplayTimeTolerance);
    run.nextDisplayTime = run.displayOrigin = t0;
    run.displaysDone = 0;
    run.wallStart = wallSeconds();
    if (t0 == s.startTime) startFromTheBeginning();
    run.wallStart -= run.elapsed;
    run.pacing = s.runRealTime && (!run.driverPaces || run.baseStep > kClockResolution);
    run.unitDelayClocked = false;
    run.linearAnalysisMode = false;
    setSystemVariable(kSysLastPass, 0.0);
    run.msStart = run.deadline = millisecondClock();
    return endLimit;
}

// What the steps of one run take as given.
struct StepLoopSetup {
    StepFunction step;
    FusedStepFunction fused;      // null without states
    void (*driverFn)();           // the driver's step as a plain function, or null
    bool driverStep;              // the driver has a step (plain or not)
    // A driver that may read the blocks takes its step: a driver library
    // is present, or the step is not the library's.
    bool driverReads;
    bool hasStates;
    bool clamp;                   // limited integrators are clamped after the step
    bool compensate;              // simulated time by compensated summation
    double endLimit;
};

StepLoopSetup stepLoopSetup(StepFunction step, double endLimit) {
    const EngineHooks& hooks = engineHooks();
    const ExecutionLists& l = executionLists();
    StepLoopSetup setup{};
    setup.step = step;
    setup.hasStates = l.stateBlocks.curSize > 0;
    // Without states no step function runs and the fused form is moot.
    setup.fused = setup.hasStates ? fusedStepFunctionFor(step) : nullptr;
    // The driver's step ends every time step (a library without a driver
    // does nothing there). Installed as a plain function (the add-on
    // host's), it is called as one, without the dispatch of the
    // std::function at every step.
    setup.driverStep = static_cast<bool>(hooks.realTime.perStep);
    void (*const* perStepTarget)() = hooks.realTime.perStep.target<void (*)()>();
    setup.driverFn = perStepTarget ? *perStepTarget : nullptr;
    setup.driverReads = setup.driverStep && (loop().driverPresent || !hooks.realTime.preconfig);
    // The library's own step routine is called without the calls around it.
    if (setup.driverStep && hooks.realTime.stepRoutine) {
        if (void (*routine)() = hooks.realTime.stepRoutine(hooks.realTime.perStep)) setup.driverFn = routine;
    }
    setup.clamp = l.hasLimitedIntegrators;
    // The adaptive methods choose each step to land on the next display
    // time exactly; their steps are added plainly.
    const int method = simSettings().method;
    setup.compensate = method != kMethodAdaptiveRK5 && method != kMethodBulirschStoer;
    setup.endLimit = endLimit;
    return setup;
}

// Whether the step runs on the compiled tables (compiledStep), asked at the
// first step, whenever the plan's generation moved (an ordering made new
// tables), and after anything outside the step may have changed what the
// loop reads: a handled message (the status bar, the implicit method) or
// pacing, which handles messages itself. The same answer for the output
// table, whether a time display is shown, and whether the loop holds the
// plan's run store while it steps (engine/run_store.h): when the tables
// are the plan's, the states (if the store keeps them) move by the fused
// step, and no implicit solver evaluates the diagram.
struct TableChoice {
    StepPath path = StepPath::general;
    bool outputsCompiled = false;
    bool timeShown = false;
    bool holdStore = false;
    bool recheck = true;
};

TableChoice chooseTables(const ExecutionLists& l, const StepLoopSetup& setup, RecordedValueWatch& watch,
                         const ShellState& shell, View& window) {
    TableChoice t;
    const SimSettings& s = simSettings();
    t.path = compiledStep(l, setup.fused) ? StepPath::compiled : StepPath::general;
    if (setup.hasStates && wholeStepServes(l, s.method) && lowersBuiltInStep(s.method, setup.step, setup.fused) &&
        !implicitEvaluation(s, runState(), engineHooks()))
        t.path = StepPath::whole;
    t.outputsCompiled = l.compiledOutputRun.describes(l.outputRunList);
    watchRecordedValues(l, watch, t.outputsCompiled);
    t.timeShown = timeDisplaysShown(shell, window);
    t.holdStore = l.store.built && t.outputsCompiled && l.compiledExecution.describes(l.executionList) &&
                  (!l.store.holdsStates() || t.path == StepPath::compiled) && s.implicitMethod == kImplicitNone;
    t.recheck = false;
    return t;
}

void releaseHeldStore() {
    releaseRunStore(executionLists().store);
    releaseWholeStepRecords(executionLists());
}

// The store is held for the length of the step loop at most: however the
// loop ends (the end time, a stop, a pause), the blocks are brought up to
// date.
class StoreReleasedAtExit {
public:
    explicit StoreReleasedAtExit(ExecutionLists& l) : l_(l) {}
    ~StoreReleasedAtExit() {
        releaseRunStore(l_.store);
        releaseWholeStepRecords(l_);
    }
    StoreReleasedAtExit(const StoreReleasedAtExit&) = delete;
    StoreReleasedAtExit& operator=(const StoreReleasedAtExit&) = delete;

private:
    ExecutionLists& l_;
};

// Simulated time advances by compensated summation: adding the step plainly
// loses about an ulp per step, so 2000 steps of 0.01 ended at 19.99 and
// never ran the step at t = 20, whatever the end tolerance. The carry holds
// the rounding error of the last addition; it is dropped when something
// else has moved simTime.
struct SimulatedClock {
    double carry = 0.0;
    double advancedTo;
};

inline void advanceSimulatedTime(RunState& run, double stepSize, SimulatedClock& clock, bool compensate) {
    if (run.simTime != clock.advancedTo) clock.carry = 0.0;
    const double increment = stepSize - clock.carry;
    const double next = run.simTime + increment;
    clock.carry = compensate ? (next - run.simTime) - increment : 0.0;
    run.simTime = clock.advancedTo = next;
}

// "$lastPass" for the last step: simTime is where the last step put it, and
// the next time is reached with the carry as it stands.
inline void markLastPass(const RunState& run, double stepSize, const SimulatedClock& clock, double endLimit) {
    if (run.simTime + (stepSize - clock.carry) > endLimit) setSystemVariable(kSysLastPass, 1.0);
}

// A stop request is taken over; the step is still completed.
inline void takeStopRequest(RunState& run) {
    if (run.stopRequest == 0) return;
    run.stopCode = run.stopRequest;
    setSystemVariable(kSysLastPass, 1.0);
    run.stopRequest = 0;
}

inline void driverStep(const StepLoopSetup& setup, const EngineHooks& hooks) {
    if (!setup.driverStep) return;
    if (setup.driverFn)
        setup.driverFn();
    else
        hooks.realTime.perStep();
}

// Derivatives read, the method's step, the clamp of limited integrators;
// then the states just reached, which belong to the next time (a fused step
// has looked at them as it wrote them).
inline void integrateStates(const StepLoopSetup& setup, StepPath path, ExecutionLists& l, RunState& run,
                            SimSettings& s) {
    bool flagged = path == StepPath::compiled;
    if (path == StepPath::whole) {
        integrateWholeStep(l, run, s);
        if (setup.clamp) {
            releaseWholeStepRecords(l);   // a clamped state's record is set afresh
            applyIntegratorLimits();
        }
        // Trapezoidal's states are tested where they are: in the store
        // (the step's own test of the states it reached), or after the
        // clamp, which released them, in the blocks.
        flagged = wholeStepReportsNotFinite(l.nativeStep.method) || !setup.clamp;
    } else if (flagged) {
        setup.fused(l, run, s);
        if (setup.clamp) applyIntegratorLimits();
    } else if (setup.hasStates) {
        readDerivativesOf(l);
        setup.step();
        if (setup.clamp) applyIntegratorLimits();
    }
    if (setup.hasStates && !run.nonFinite.reported && (flagged ? run.fusedStateNotFinite : !statesFinite(l))) {
        releaseRunStore(l.store);   // the report reads the blocks
        releaseWholeStepRecords(l);
        reportNonFinite(l, run.simTime + s.stepSize, true);
    }
}

// Pacing to the wall clock, a single step's end and the first pass's end,
// in this order: rare, so tested together by the caller. True when it paced
// (pacing handles messages).
bool afterStepRarely(RunState& run, double t0, ExecutionLists& l) {
    if (run.pacing) {
        releaseRunStore(l.store);
        releaseWholeStepRecords(l);
        pace(t0);
    }
    if (run.singleStep) run.stopCode = kStopHalt;
    if (run.firstPassPending) {
        run.firstPassPending = false;
        setSystemVariable(kSysFirstPass, 0.0);
    }
    return run.pacing;
}

// Step 3's loop, once per step until the end limit or a stop.
void stepUntilTheEnd(double t0, const StepLoopSetup setup) {
    RunState& run = runState();
    SimSettings& s = simSettings();
    ExecutionLists& l = executionLists();
    const EngineHooks& hooks = engineHooks();
    Host& messages = host();
    View& window = view();
    const ShellState& shell = shellState();
    SimulatedClock clock{0.0, t0};
    run.fusedStateNotFinite = false;
    RecordedValueWatch& watch = recordedValueWatch();
    TableChoice tables;
    // The loop's own copies, kept apart from the record (in registers).
    StepPath path = StepPath::general;
    bool outputsCompiled = false, timeShown = false, holdStore = false, recheck = true;
    std::uint64_t generation = l.generation;
    RunStore& store = l.store;
    const StoreReleasedAtExit storeReleased(l);
    // A host that announces its messages has the store released when it
    // handles one (releaseHeldStore); any other, before every pump.
    const bool announced = messages.announcesMessages();
    // A host that says when a message may be waiting is pumped only then.
    static constexpr bool kAlwaysPump = true;
    const bool* const mayWait = messages.messagesMayWait();
    const bool& pumpWanted = mayWait ? *mayWait : kAlwaysPump;
    setMessageHandlingHook(releaseHeldStore);
    // Only atDisplayTime moves the next display time during a run (the
    // halved-step evaluation puts it back), so its test value is computed
    // when it moves.
    double displayDue = displayDueTime(run);
    for (run.simTime = t0; run.simTime <= setup.endLimit && run.stopCode == kStopNone;) {
        markLastPass(run, s.stepSize, clock, setup.endLimit);
        // Messages are handled here, between steps, with the blocks up to date.
        if (pumpWanted) {
            if (!announced) {
                if (store.held) releaseRunStore(store);
                releaseWholeStepRecords(l);
            }
            if (messages.pumpOneMessage()) recheck = true;
        }
        takeStopRequest(run);
        if (recheck || l.generation != generation) {
            tables = chooseTables(l, setup, watch, shell, window);
            path = tables.path, outputsCompiled = tables.outputsCompiled, timeShown = tables.timeShown;
            holdStore = tables.holdStore;
            if (path != StepPath::whole) releaseWholeStepRecords(l);   // the blocks step now
            generation = l.generation;
            recheck = false;
        }
        if (holdStore != store.held) holdStore ? holdRunStore(store) : releaseRunStore(store);
        evaluateStep(setup.hasStates, s, run, l, hooks, path);
        if (run.simTime >= displayDue) {
            if (!run.nonFinite.reported && !recordedValuesFinite(l, watch)) {
                // The search names the first block whose output is not finite.
                releaseRunStore(store);   // the report reads the blocks
                releaseWholeStepRecords(l);
                if (path == StepPath::whole) writeBackWholeStepSignals(l);
                reportNonFinite(l, run.simTime, false);
            }
            atDisplayTime(run, l, outputsCompiled, timeShown);
            displayDue = displayDueTime(run);
        }
        // The driver's step reads no block (its blocks move their values in
        // their own routines): the store stays held.
        if (setup.driverReads && path == StepPath::whole) {
            writeBackWholeStepSignals(l);
            releaseWholeStepRecords(l);
        }
        driverStep(setup, hooks);
        integrateStates(setup, path, l, run, s);
        if ((run.pacing || run.singleStep || run.firstPassPending) && afterStepRarely(run, t0, l)) recheck = true;
        advanceSimulatedTime(run, s.stepSize, clock, setup.compensate);
    }
}

// After a run of a series: true when the series goes on from the start
// time (t0 set to it), false when the run was the last.
bool restartSeries(double& t0) {
    RunState& run = runState();
    SimSettings& s = simSettings();
    s.stepSize = run.baseStep;
    // A stop asked for during the last step of the range (a stop block,
    // STOPSIMULATION, the Stop command) has no next step to take it over:
    // take it here, so a halt ends an auto-restart series now and a
    // restart request is not carried into the next run's first step.
    if (run.stopCode == kStopNone && run.stopRequest != 0) {
        run.stopCode = run.stopRequest;
        run.stopRequest = 0;
    }
    if (run.stopCode > kStopRestart || !s.autoRestart) return false;
    forEach(executionLists().outputRunList, runEndBlock);
    setSystemVariable(kSysRunCount, systemVariableValue(kSysRunCount) + 1.0);
    t0 = s.startTime;
    run.stopCode = kStopNone;
    return true;
}

// Step 4: the end of a run that was not aborted, with its message.
void finishRun(double endLimit) {
    RunState& run = runState();
    const SimSettings& s = simSettings();
    if (run.simTime > endLimit) {
        run.stopCode = kStopNone;
        run.singleStep = false;
    }
    endOfRun();
    if (!run.singleStep) {
        forEach(executionLists().executionList, runEndBlock);
        if (!endMessageSuppressed()) {
            // A run with a block error (a value that is not finite among
            // them) says so.
            const std::string note = blockErrorNote();
            if (run.stopCode != kStopNone)
                _WINMSG("Simulation stopped at time = %g%s", run.simTime, note.c_str());
            else
                _WINMSG("Simulation complete in %g simulated seconds\n %d real seconds%s",
                        s.endTime - s.startTime, run.elapsed, note.c_str());
        }
    }
    reportRunEnd(false);
}

}  // namespace

bool runActive() { return runState().active; }

void markRunActive() {
    runState().active = true;
    recoveryHooks().abortActiveRun = abortHook;
}

int requestStop(int code) {
    runState().stopRequest = code;
    return code;
}

void stopRunForMethodFailure(const char* message) {
    runState().methodFailed = true;
    _WINMSG("%s", message);
    requestStop(kStopHalt);
}

void endRunForMethodFailure(const char* message) {
    RunState& run = runState();
    run.methodFailed = true;
    _WINMSG("%s", message);
    run.stopCode = kStopHalt;
}

void runSimulation(double t0) {
    if (runState().translating) {
        translateOnly();
        return;
    }
    // 1. Matrix indices are 1-based during a run unless the solver says
    // otherwise; the caller's base comes back however the run ends.
    MatIndexBaseScope indexBase(false);
    loop().loopStarted = false;

    // 2. The step and the method.
    if (!stepSizeAccepted(simSettings())) {
        failedStart();
        return;
    }
    const StepFunction step = chosenStepFunction(simSettings());
    enterRunning();

    // 3. The runs of an automatic-restart series.
    double endLimit = 0.0;
    do {
        endLimit = startRunOfSeries(t0);
        stepUntilTheEnd(t0, stepLoopSetup(step, endLimit));
    } while (restartSeries(t0));

    // 4. The end.
    finishRun(endLimit);
}

void abortRun() {
    RunState& run = runState();
    if (!run.active) return;
    SimSettings& s = simSettings();
    if (loop().loopStarted) s.stepSize = run.baseStep;
    run.stopRequest = kStopHalt;
    run.singleStep = true;
    endOfRun();
    _WINMSG("Simulation aborted at %g simulated seconds\n %d real seconds", run.simTime - s.startTime,
            run.elapsed);
    run.stopCode = kStopRestart;
    run.stopRequest = 0;
    reportRunEnd(true);
}

void setTimeToStart() {
    runState().simTime = simSettings().startTime;
    view().refreshDisplays();
    refreshTimeDisplay(true);
}

void refreshTimeDisplay(bool force) {
    if (!timeDisplaysShown(shellState(), view())) return;
    const bool panelShown = view().controlPanelOpen();
    RunState& run = runState();
    const int seconds = static_cast<int>(wallSeconds() - run.wallStart);
    if (!force && seconds == loop().lastRefreshSeconds) return;
    loop().lastRefreshSeconds = seconds;
    updateStatusField(kStatusTime);
    if (panelShown) {
        const SimSettings& s = simSettings();
        view().controlPanelShowTime(std::max(s.startTime, run.simTime - s.stepSize), seconds);
    }
}

void resetRunControlForTests() {
    loop() = RunLoop{};
    resetRunStateForTests();
    recordedValueWatch() = RecordedValueWatch{};
    recoveryHooks().abortActiveRun = nullptr;
}

}  // namespace dvx
