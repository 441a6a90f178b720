// The three dialogs of the linear-analysis commands, which the library
// opens with _ANALYZEDIALOG: "LINEARIZE" ("System Linearization"),
// "ANL_OPTIONS" ("Frequency Range Options") and "ANL_PREFERENCES"
// ("Analyze Preferences"). See include/dravex_analysis.h for the fields.
#pragma once

#include "dravex.h"
#include "dravex_analysis.h"

class QWidget;

namespace dvx::ui {

// Runs dialog `name` modally over `parent` with `data` in and out. Returns
// DVX_IDOK, DVX_IDCANCEL, 234 for LINEARIZE's pick button, 0 for an
// unknown name or null data.
int runAnalysisDialog(QWidget* parent, const char* name, DvxAnalyzeDialogData* data);

}  // namespace dvx::ui
