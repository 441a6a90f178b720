// The simulation functions exported to add-on libraries (dravex_engine.h).
#include "dravex_engine.h"

#include "engine/evaluate.h"
#include "engine/execution_lists.h"
#include "engine/run_control.h"
#include "engine/run_state.h"
#include "engine/sim_settings.h"
#include "model/blocks.h"
#include "model/node.h"

namespace {

dvx::Node* asNode(DvxNode* block) { return reinterpret_cast<dvx::Node*>(block); }

}  // namespace

extern "C" {

// A null pointer is ignored, so the caller's variable keeps its old value only if it passed none.
void GETSIMTIME(double* out) {
    if (out) *out = dvx::runState().simTime;
}

void GETSIMTIMESTEP(double* out) {
    if (out) *out = dvx::simSettings().stepSize;
}

// Nested stages are counted in stageDepth, and a depth of 1 or 3 alike comes back as 1.
int _INTERMEDIATESTAGE(void) { return dvx::runState().stageDepth > 0 ? 1 : 0; }

int STOPSIMULATION(int code) { return dvx::requestStop(code); }

void SETBLOCKERR(void) {
    dvx::RunState& run = dvx::runState();
    // Set even when no block is current, so blockErrorNote can still mention the error at the end
    // of the run.
    run.blockErrorReported = true;
    if (run.currentBlock) dvx::highlightWithCompounds(run.currentBlock);
}

int _ITERATENODELIST(List* list) { return dvx::iterateNodeList(list); }

// Appends the blocks carrying kNodeVisited in execution order. The result is the length of the
// whole execution list, not the number added: 2 marked blocks out of 5 give 5, as does a null
// list.
int _CREATEEXECUTIONORDERSUBGRAPH(List* list) {
    const List& execution = dvx::executionLists().executionList;
    for (int i = 0; i < execution.curSize; ++i) {
        auto* block = static_cast<dvx::Node*>(execution.items[i]);
        if (list && (block->flags & dvx::kNodeVisited)) _ADDLISTMEMBER(list, block);
    }
    return execution.curSize;
}

int _INEXECUTIONGRAPH(DvxNode* block) {
    return dvx::listContains(dvx::executionLists().executionList, asNode(block)) ? 1 : 0;
}

}  // extern "C"
