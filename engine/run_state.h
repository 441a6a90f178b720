// The state of the current (or last) simulation run. Blocks and the other
// engine modules read and write it directly; the run loop
// (engine/run_control.h) owns its meaning.
#pragma once

#include <cstdint>
#include <string>

namespace dvx {

struct Node;

// stopCode values. Any value above kStopHalt acts like it.
constexpr int kStopNone = 0;
constexpr int kStopRestart = 1;    // stopped for the next run of a series
constexpr int kStopHalt = 2;

// A display time counts as reached when simTime is within this fraction of
// the display interval below it: far below any step a method takes, far
// above the rounding error of a sum of steps.
constexpr double kDisplayTimeTolerance = 1e-9;

struct RunState {
    double simTime = 0.0;
    double baseStep = 0.0;          // stepSize at the run start: the display interval
    double nextDisplayTime = 0.0;   // output blocks run next at this time
    // Display times are displayOrigin + k x baseStep, each computed afresh
    // (k = displaysDone) rather than accumulated, so they do not drift away
    // from the simulated time over thousands of steps.
    double displayOrigin = 0.0;
    long displaysDone = 0;
    bool active = false;            // a run is in progress
    int stopRequest = 0;            // taken over by the loop at the next step
    int stopCode = kStopNone;
    bool singleStep = false;        // the run stops after one step
    bool firstPassPending = false;  // "$firstPass" is still 1
    double wallStart = 0.0;         // wall-clock seconds at the start (less time already run)
    int elapsed = 0;                // whole wall-clock seconds of the run so far
    std::int64_t msStart = 0;       // millisecond clock at the loop start
    std::int64_t deadline = 0;      // real-time pacing deadline (milliseconds)
    bool pacing = false;            // this loop paces to the wall clock
    bool driverPaces = false;       // the real-time driver keeps time itself
    bool unitDelayClocked = false;  // a unit delay latched since the run start
    // Above 0 while a method evaluates an intermediate stage of its step
    // (a time between the step's own times); clocked blocks latch only at
    // the step's own evaluation.
    int stageDepth = 0;

    // Time events of producer blocks, consumed by the adaptive methods.
    bool eventPending = false;
    double eventTime = 0.0;
    double eventStep = 0.0;
    bool eventStepValid = false;
    bool useBaseStepNext = false;
    double hNext = 0.0;             // step the next adaptive step tries

    bool translating = false;       // code generation: a run start evaluates once
    bool optimizationRunning = false;  // parameter optimization drives the runs
    bool linearAnalysisMode = false;

    std::int64_t startTimeOfDay = 0;   // time of day (seconds) of the last run start

    // Set by the block error report and SETBLOCKERR during a run: a batch
    // run then ends with a distinct exit code.
    bool blockErrorReported = false;
    // Set when the integration method could not go on (its step underflowed)
    // and stopped the run early: the run counts as failed.
    bool methodFailed = false;

    // Set by the last pass of a fused step (engine/integration.h): a state
    // it reached is not finite.
    bool fusedStateNotFinite = false;
    // The first value of the run that was not a finite number
    // (engine/finite_values.h): reported once per Go, with the block where
    // it arose (empty when none could be named).
    struct NonFinite {
        bool reported = false;
        double time = 0.0;
        std::string blockName;
    } nonFinite;

    // The block whose routine is running (an evaluation, a run start or
    // end of run, a DDE transaction for it): SETBLOCKERR marks it and
    // messages name it. Between them it is what it was before, null at
    // the run loop's level, so a message of the loop or of a solver names
    // no block.
    Node* currentBlock = nullptr;
};

RunState& runState();

// Makes `block` the current block for a scope; the previous one comes back
// at its end.
class CurrentBlockScope {
public:
    explicit CurrentBlockScope(Node* block) : saved_(runState().currentBlock) { runState().currentBlock = block; }
    ~CurrentBlockScope() { runState().currentBlock = saved_; }
    CurrentBlockScope(const CurrentBlockScope&) = delete;
    CurrentBlockScope& operator=(const CurrentBlockScope&) = delete;

private:
    Node* saved_;
};

// Back to the state at program start (tests).
void resetRunStateForTests();

// The block error report's entry: marks that a block reported an error
// during the current run (the exit code of a batch run shows it).
void noteBlockError();

}  // namespace dvx
