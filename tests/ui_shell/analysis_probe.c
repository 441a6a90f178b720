/* A small linear-analysis library for the tests: it adds its menu, takes
 * the commands 240-246, opens the analysis dialogs through the program's
 * export and counts what the program hands it. The test reads the counts
 * through ProbeCount and the last dialog's data through ProbeDialogData. */
#include <string.h>

#include "dravex.h"
#include "dravex_analysis.h"

static int gInitialized, gPicked, gDiscarded, gCommands, gLastCommand, gLastDialogResult;
static DvxAnalyzeDialogData gData;

int DvxAnalyzeInitialize(DvxWindow* frame) {
    ++gInitialized;
    if (!_ANALYZEADDMENU(frame, "&Analyze")) return 0;
    _ANALYZEADDMENUITEM(frame, "&Linearize...", 206);
    _ANALYZEADDMENUITEM(frame, "&Transfer Function...", 243);
    _ANALYZEADDMENUITEM(frame, "", 0);
    _ANALYZEADDMENUITEM(frame, "&Frequency Range...", 235);
    _ANALYZEADDMENUITEM(frame, "&Round-off Limits...", 246);
    _ANALYZEADDMENUITEM(frame, "&Version", 245);
    return 1;
}

int DvxAnalyzeCommand(int command) {
    ++gCommands;
    gLastCommand = command;
    switch (command) {
    case 206:
        strcpy(gData.resultFile, "lin.m");
        gData.outputSelection = 207;
        gLastDialogResult = _ANALYZEDIALOG("LINEARIZE", &gData);
        return 1;
    case 235:
        gData.values[0] = 0.1;
        gData.values[1] = 100.0;
        gData.values[2] = 50.0;
        gLastDialogResult = _ANALYZEDIALOG("ANL_OPTIONS", &gData);
        return 1;
    case 246:
        gData.values[0] = gData.values[1] = gData.values[2] = 1e-9;
        gLastDialogResult = _ANALYZEDIALOG("ANL_PREFERENCES", &gData);
        return 1;
    case 243:
    case 245:
        return 1;
    default:
        return 0;
    }
}

void DvxAnalyzeConnectorPicked(DvxWart* connector, int flag) {
    if (connector && flag == 1) ++gPicked;
}

void DvxAnalyzeSelectionDiscarded(void) { ++gDiscarded; }

int ProbeCount(const char* what) {
    if (strcmp(what, "initialized") == 0) return gInitialized;
    if (strcmp(what, "picked") == 0) return gPicked;
    if (strcmp(what, "discarded") == 0) return gDiscarded;
    if (strcmp(what, "commands") == 0) return gCommands;
    if (strcmp(what, "lastCommand") == 0) return gLastCommand;
    if (strcmp(what, "dialogResult") == 0) return gLastDialogResult;
    return -1;
}

const DvxAnalyzeDialogData* ProbeDialogData(void) { return &gData; }
