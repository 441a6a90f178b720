// What the targets that read whole diagrams share: the check that keeps a
// fuzzed diagram from naming a library, the invariant check that makes a
// broken model a finding, and the reset between inputs.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/batch_run.h"
#include "engine/execution_lists.h"
#include "engine/optimization_settings.h"
#include "engine/run_control.h"
#include "engine/sim_settings.h"
#include "files/diagram_font.h"
#include "files/page_settings.h"
#include "files/unknown_records.h"
#include "files/view_scroll.h"
#include "model/blocks.h"
#include "model/catalogue/block_type.h"
#include "model/invariants.h"
#include "model/model_state.h"
#include "model/node.h"
#include "model/selection.h"

namespace dvx::fuzz {

// A DLL block names a library by path and calls it with raw values: bytes
// from the fuzzer must never choose code to load, so such diagrams are
// read but not run or generated, and the reader binds no library.
inline bool namesALibrary() {
    for (int i = 0; i < dvx::blockCount(); ++i)
        if (static_cast<dvx::Node*>(dvx::globalNodes().items[i])->kind == dvx::kKindUserFunction) return true;
    return false;
}

// A broken invariant is a finding: stop here, with the input saved.
inline void requireSoundModel(const char* after) {
    const std::string fault = dvx::checkModelInvariants();
    if (fault.empty()) return;
    std::fprintf(stderr, "model invariant broken after %s: %s\n", after, fault.c_str());
    std::abort();
}

// What an input leaves: its blocks, its kept file data, the
// settings a header may have set, the run state.
inline void clearForNextInput() {
    dvx::setCurrentLevel(dvx::rootCompound());
    dvx::deselectAll();
    dvx::destroyAllRegisteredBlocks();
    if (dvx::blockFileExtrasCount() > 0) dvx::clearBlockFileExtras();
    dvx::resetSimSettingsForTests();
    dvx::resetOptimizationSettingsForTests();
    dvx::resetDiagramFont();
    dvx::resetPageSettings();
    dvx::resetMainView();
    dvx::resetRunControlForTests();
    dvx::resetExecutionListsForTests();
    dvx::resetBatchRunForTests();
}

}  // namespace dvx::fuzz
