/*
 * dravex_analysis.h - the optional linear-analysis library.
 *
 * The library adds analysis commands (state-space and transfer-function
 * linearization, frequency response, root locus) and works through the
 * linearization exports of dravex_linearization.h. It is a shared object
 * the program loads with dlopen at start-up when it is present:
 *   $DRAVEX_ANALYSIS_LIBRARY (a path), else
 *   libdravexanalysis.so in the folder lib/dravex/ beside the program's
 *   folder (installed: <prefix>/lib/dravex/libdravexanalysis.so).
 * Without it the program runs as if every call below returned 0.
 *
 * Calls the library exports (found by name; the number in brackets is the
 * call's number in the program's documentation). Only DvxAnalyzeInitialize
 * is required; a missing one does nothing / returns 0.
 */
#ifndef DRAVEX_ANALYSIS_H
#define DRAVEX_ANALYSIS_H

#include "dravex_matrix.h"
#include "dravex_model.h"
#include "dravex_ui_exports.h"

#ifdef __cplusplus
extern "C" {
#endif

/* [2] Once at start-up, after the frame window exists. Returns nonzero
 * when the library added its own top-level menu (with _ANALYZEADDMENU). */
typedef int (*DvxAnalyzeInitializeFn)(DvxWindow* frame);
#define DVX_ANALYZE_INITIALIZE "DvxAnalyzeInitialize"

/* [3] A command number nothing in the program handles. Nonzero when the
 * library took it; 0 makes the program say "Command (%d) not implemented". */
typedef int (*DvxAnalyzeCommandFn)(int command);
#define DVX_ANALYZE_COMMAND "DvxAnalyzeCommand"

/* [7] A connector picked with the linearization tool (command 234); flag
 * is 1. The tool stays armed until a press finds no connector. */
typedef void (*DvxAnalyzeConnectorPickedFn)(DvxWart* connector, int flag);
#define DVX_ANALYZE_CONNECTOR_PICKED "DvxAnalyzeConnectorPicked"

/* [12] The whole selection was discarded (deselect all). */
typedef void (*DvxAnalyzeSelectionDiscardedFn)(void);
#define DVX_ANALYZE_SELECTION_DISCARDED "DvxAnalyzeSelectionDiscarded"

/* ---- What the program offers the library --------------------------------- */

/* Adds the library's top-level menu `title` ("&Analyze") as the fifth menu
 * of the frame. Enabled only while the diagram has been ordered, no run is
 * active and a block is selected. Returns nonzero on success. */
int _ANALYZEADDMENU(DvxWindow* frame, const char* title);

/* Appends an item to that menu: `text` with its mnemonic, sending `command`
 * (the library's numbers, e.g. 206, 234, 235, 240-243, 245, 246); the
 * status line shows the command's help text while it is highlighted. A
 * null or empty text appends a separator. Returns nonzero on success. */
int _ANALYZEADDMENUITEM(DvxWindow* frame, const char* text, int command);

/* The dialogs of the analysis commands, opened modally over the frame.
 *   "LINEARIZE"        "System Linearization": resultFile (field 101,
 *                      "Result File"), outputSelection 207 "Linearize to .m
 *                      File" or 208 "Linearize to Screen Display"; the
 *                      button 234 "Select Input/Output Points" closes the
 *                      dialog with 234 and arms the pick tool.
 *   "ANL_OPTIONS"      "Frequency Range Options": values[0..2] = Start
 *                      (102), End (103), Step Count (104).
 *   "ANL_PREFERENCES"  "Analyze Preferences", group "Zero Threshold":
 *                      values[0..2] = Numerator: (200), Denominator: (201),
 *                      Eigenvalues: (202).
 * `data` holds the starting values and receives the entered ones on OK.
 * Returns DVX_IDOK, DVX_IDCANCEL, 234 (LINEARIZE's pick button) or 0 for
 * an unknown name. */
typedef struct DvxAnalyzeDialogData {
    char resultFile[256];
    int outputSelection;
    double values[3];
} DvxAnalyzeDialogData;

int _ANALYZEDIALOG(const char* name, DvxAnalyzeDialogData* data);

#ifdef __cplusplus
}
#endif

#endif /* DRAVEX_ANALYSIS_H */
