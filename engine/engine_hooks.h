// What the run control asks of modules built elsewhere: the block kinds'
// run-start, end-of-run, store and snapshot steps, the add-on call, the
// implicit solver, the random generator and the real-time driver. Every
// hook may be left empty; the run then behaves as when that module is
// absent. What a run shows the user (menus, control panel, displays) goes to
// the view (model/util/view.h).
#pragma once

#include <functional>

#include "engine/execution_lists.h"
#include "model/catalogue/block_behavior.h"

namespace dvx {

struct Node;
class CFormText;

// The run-step slots of the behaviour records (model/catalogue/
// block_behavior.h); every type fills its own in its record.
using KindRunSteps = BlockRunSteps;

// The steps of `kind` (its first type's record).
const KindRunSteps& kindRunSteps(int kind);
// Clears the run steps of every record, kind-wide or a type's own.
void clearKindRunSteps();

// The per-block actions the run control performs through the block's
// behaviour record.
void runStartBlock(Node* block);
void runEndBlock(Node* block);

// The real-time driver calls (a stub library reports no driver).
struct RealTimeDriverCalls {
    // RTPRECONFIG: true when a driver is present.
    std::function<bool()> preconfig;
    // RTSTARTUP: true when the driver paces the run itself.
    std::function<bool()> startup;
    // The per-step work of the driver.
    std::function<void()> perStep;
    // What perStep calls, as a plain function, when perStep is the one
    // installed with it (null otherwise: perStep is called). Asked once
    // per run: the run loop calls the routine directly at every step.
    using StepRoutine = void (*)();
    StepRoutine (*stepRoutine)(const std::function<void()>& perStep) = nullptr;
    // End of a run.
    std::function<void()> end;
    // The step is finer than the clock resolution.
    std::function<void()> stepFinerThanClock;
};

struct EngineHooks {
    // Add-on and user function blocks (kind 65): reads the inputs, calls the
    // library's function and writes the outputs.
    BlockStep addonEvaluate = nullptr;
    // The implicit solver (method 1, 2, 3): prepares a run from the start;
    // evaluates the diagram in one step. Empty: the diagram is evaluated
    // plainly.
    std::function<void()> prepareSolver;
    std::function<void()> implicitEvaluate;
    // Seeds the random generators (the seed truncated to an integer).
    std::function<void(int seed)> seedRandom;
    // The memories of the blocks that change state while the diagram is
    // evaluated (crossing detectors, delays, sample-and-holds), kept and put
    // back around an adaptive method's trial step.
    void (*saveBlockMemories)() = nullptr;
    void (*restoreBlockMemories)() = nullptr;
    // The end of every run (completed, stopped or aborted, including a Go
    // that could not start): the shell's exit code and batch exit.
    void (*runEnded)(bool aborted) = nullptr;
    RealTimeDriverCalls realTime;
};

EngineHooks& engineHooks();
void resetEngineHooksForTests();

inline void saveTrialBlockMemories() {
    if (auto save = engineHooks().saveBlockMemories) save();
}
inline void restoreTrialBlockMemories() {
    if (auto restore = engineHooks().restoreBlockMemories) restore();
}

}  // namespace dvx
