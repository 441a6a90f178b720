// The optional linear-analysis library (include/dravex_analysis.h): found
// and loaded with dlopen at start-up, its calls installed in the core's
// command path (unknown commands, the pick tool's connectors, discarded
// selections), its menu added as the fifth menu of the frame.
//
// Where it is looked for: $DRAVEX_ANALYSIS_LIBRARY (a path; empty disables
// the search), else libdravexanalysis.so in lib/dravex/ beside the
// program's folder. A library that cannot be loaded or lacks
// DvxAnalyzeInitialize is written to the log and left out.
#pragma once

#include <QString>

namespace dvx::ui {

class MainWindow;

// The path that would be loaded ("" when there is none).
QString analysisLibraryPath();

// Loads the library (when found) and calls its initialisation with the
// frame. True when a library is loaded.
bool loadAnalysisLibrary(MainWindow& frame);
bool analysisLibraryLoaded();
void unloadAnalysisLibrary();

}  // namespace dvx::ui
