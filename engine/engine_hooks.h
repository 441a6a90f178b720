// What the run control asks of modules built elsewhere: the block kinds'
// run-start, end-of-run, store and snapshot steps, the add-on call, the
// implicit solver, the random generator and the real-time driver. Every
// hook may be left empty; the run then behaves as when that module is
// absent. What a run shows the user (menus, control panel, displays) goes to
// the view (model/util/view.h).
#pragma once

#include <functional>

#include "engine/execution_lists.h"

namespace dvx {

struct Node;
class CFormText;

using BlockStep = void (*)(Node* block);

// Steps of one block kind, registered by the module of that kind.
struct KindRunSteps {
    // Run start. For kinds that use the common run-start step
    // (kindUsesCommonRunStart) it runs before that step; for the others it
    // is the whole run start. The state blocks (kinds 5-7) are initialised
    // by the integration module and need no entry.
    BlockStep runStart = nullptr;
    // End of run (flush an export, save weights, keep a display's value).
    BlockStep runEnd = nullptr;
    // Unit delays: the store step after an evaluation pass in which some
    // unit delay latched.
    BlockStep store = nullptr;
    // Snap States: make the current state vector the block's initial state
    // (linear blocks; state blocks and unit delays are handled by the
    // command itself).
    BlockStep snapState = nullptr;
    // Called by every ordering for each block of the evaluated lists once
    // its inputs are resolved: precomputes what the evaluation would
    // otherwise look up at every step (the summing junction's input signs).
    // Whoever changes such data between orderings calls it again.
    BlockStep resolve = nullptr;
    // Called by every ordering after `resolve`, for each block of the
    // compiled lists: the kind's CompiledStep for this block, or null when
    // the block is evaluated by its catalogue routine. The hook sets in
    // `entry` what the step reads besides `block` (direct inputs `a`, `b`,
    // `data`); the entry's `in` is not yet valid then (read
    // the block's inSignals). A kind returns a step only when the block's
    // routine is the one the step stands for.
    CompiledStep (*compile)(Node* block, CompiledBlock& entry) = nullptr;
    // A compiled run's C text for an entry of this kind whose `run` is the
    // form `compile` gave it (engine/compiled_run.h): the same arithmetic in
    // the same order. False: the entry is called back.
    bool (*cForm)(const CompiledBlock& entry, CFormText& c) = nullptr;
};

// Installs the steps of `kind` (0..255); a second call replaces them.
void setKindRunSteps(int kind, const KindRunSteps& steps);
const KindRunSteps& kindRunSteps(int kind);
void clearKindRunSteps();

// The per-block actions the run control performs through the table above.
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
