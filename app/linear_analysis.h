// The interface to the optional linear-analysis library.
//
// The library adds an analysis menu and commands of its own and calls back
// through the linearization exports. It is not part of this program: the
// window loads it when present (include/dravex_analysis.h) and installs its
// calls with setAnalysisLibraryCalls. Without it the calls below behave as
// they do when the library is absent:
//   analyzeInitialize          no analysis menu (0)
//   analyzeCommand             declines every command (0)
//   analyzeConnectorPicked     nothing
//   analyzeSelectionDiscarded  nothing
// The state-space to transfer-function conversion the library would offer
// is the linear blocks' own (engine/state_space_conversion.h).
#pragma once

#include "dravex.h"
#include "engine/state_space_conversion.h"

namespace dvx {

struct Wart;

// Once at start-up, after the frame window exists (null when headless).
// Nonzero when the library added its own top-level menu.
int analyzeInitialize(void* frameWindow);

// A command number nothing else handles. Nonzero when the library took it.
int analyzeCommand(int command);

// A connector picked with the linearization tool; `flag` is 1.
void analyzeConnectorPicked(Wart* connector, int flag);

// The whole selection was discarded (deselect all).
void analyzeSelectionDiscarded();

// The calls of a loaded library; a null entry behaves as when absent.
struct AnalysisLibraryCalls {
    int (*initialize)(void* frameWindow) = nullptr;
    int (*command)(int command) = nullptr;
    void (*connectorPicked)(Wart* connector, int flag) = nullptr;
    void (*selectionDiscarded)() = nullptr;
};
void setAnalysisLibraryCalls(const AnalysisLibraryCalls& calls);

// True when analyzeInitialize reported an analysis menu.
bool analysisMenuAdded();

void resetLinearAnalysisForTests();

}  // namespace dvx
