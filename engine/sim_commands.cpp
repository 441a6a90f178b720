/*
 * Carries out the Simulate commands on the shared run state and execution lists. Starting,
 * continuing, stepping and resetting do nothing while a run is active; otherwise they prepare the
 * run state, call order(true) to rebuild the lists and mark the run active, then hand a start time
 * to runSimulation. Stopping only posts a request.
 */
#include "engine/sim_commands.h"

#include "engine/engine_hooks.h"
#include "engine/evaluate.h"
#include "engine/execution_lists.h"
#include "engine/optimization_settings.h"
#include "engine/optimizer.h"
#include "engine/run_control.h"
#include "engine/run_state.h"
#include "engine/sim_settings.h"
#include "engine/system_variables.h"
#include "engine/walktree/order.h"
#include "model/catalogue/block_params.h"
#include "model/catalogue/block_type.h"
#include "model/util/command_numbers.h"
#include "model/util/view.h"

namespace dvx {

namespace {

Node* member(const List& list, int i) { return static_cast<Node*>(list.items[i]); }

// The user-set initial value (parameter 1) := the current output.
void snapOutputAsInitialValue(Node* block) {
    if (double* set = setParams(block); set && blockParamCount(block) > 0) set[0] = sigValue(&block->out);
}

}  // namespace

void goCommand() {
    RunState& run = runState();
    if (run.active) return;   // the menus are greyed during a run
    // An enabled optimization takes over here, before any of the resets below.
    if (optimizationSettings().enabled) {
        runOptimization();
        return;
    }
    run.translating = false;
    run.singleStep = false;
    // The stop fields are cleared before order, whose loop and constraint questions call
    // requestStop on Cancel; clearing them afterwards could drop that request.
    run.stopCode = kStopNone;
    run.stopRequest = 0;
    run.blockErrorReported = false;
    run.nonFinite = {};
    run.methodFailed = false;
    setSystemVariable(kSysRunCount, 1.0);
    order(true);
    runSimulation(simSettings().startTime);
}

void stopCommand() { requestStop(kStopHalt); }

void continueCommand() {
    RunState& run = runState();
    if (run.active) return;
    if (run.stopCode == kStopNone) {
        _WINMSG("Simulation was not stopped");
        return;
    }
    run.singleStep = false;
    run.stopCode = kStopNone;
    order(true);
    runSimulation(run.simTime);
}

void stepCommand() {
    RunState& run = runState();
    if (run.active) return;
    run.translating = false;
    order(true);
    run.singleStep = true;
    // A stop code means there is a run to resume at simTime; without one the step begins at the
    // start time.
    if (run.stopCode != kStopNone) {
        runSimulation(run.simTime);
        return;
    }
    order(true);
    runSimulation(simSettings().startTime);
}

void resetCommand() {
    RunState& run = runState();
    if (run.active) return;
    setTimeToStart();
    run.stopCode = kStopNone;
    order(true);
    run.singleStep = true;
    runSimulation(simSettings().startTime);
    // Continue, and Step after a stop, resume from simTime, so it goes back to the start whatever
    // the single step left there.
    run.simTime = simSettings().startTime;
    run.singleStep = false;
    // Told last: the step above tells the panel that a run started and
    // ended, which would leave it offering Reset and Continue.
    view().controlPanelNotify(kCmdReset);
}

void evaluateOnceCommand() {
    const bool wasActive = runState().active;
    ExecutionLists& l = executionLists();
    // Passing false orders without marking a run active; during a run the existing lists are used
    // as they stand.
    if (!wasActive) order(false);
    iterateNodeList(&l.executionList);
    iterateNodeList(&l.outputRunList);
    if (wasActive) return;
    for (int i = 0; i < l.outputRunList.curSize; ++i) runEndBlock(member(l.outputRunList, i));
}

// Works on the lists the last ordering left, so a state block that no output block led to is not
// snapped.
void snapStatesCommand() {
    const ExecutionLists& l = executionLists();
    for (int i = 0; i < l.stateBlocks.curSize; ++i) snapOutputAsInitialValue(member(l.stateBlocks, i));
    for (int i = 0; i < l.unitDelays.curSize; ++i) snapOutputAsInitialValue(member(l.unitDelays, i));
    for (int i = 0; i < l.linearBlocks.curSize; ++i) {
        Node* linear = member(l.linearBlocks, i);
        // Linear blocks snap through their kind's own hook, and a kind without one is skipped.
        if (BlockStep snap = behaviorOf(linear).run.snapState) snap(linear);
    }
}

}  // namespace dvx
