// Menu, accelerator and internal command numbers used by more than one
// module. The command table (app/command_table.h) maps them to operations.
#pragma once

namespace dvx {

enum CommandNumber : int {
    kCmdZoomIn = 50,
    kCmdZoomOff = 51,
    kCmdControlPanel = 52,
    kCmdSingleStep = 53,
    kCmdEvaluateOnce = 54,
    kCmdGo = 55,
    kCmdStop = 56,
    kCmdContinue = 57,
    kCmdReset = 58,
    kCmdFirstRecentFile = 90,   // 90..93: recent-file entries 0..3
    kCmdLastRecentFile = 93,
    kCmdPageSetup = 96,
    kCmdAdd = 97,
    kCmdPrinterConfig = 98,
    kCmdNew = 100,
    kCmdOpen = 101,
    kCmdSave = 102,
    kCmdSaveAs = 103,
    kCmdPrint = 104,
    kCmdExit = 105,
    kCmdAbout = 106,
    kCmdRealTimeConfig = 109,
    kCmdOptimizationSetup = 110,
    kCmdStopAlternate = 111,
    kCmdPasteLink = 112,
    kCmdSimulationSetup = 212,
    kCmdPresentation = 238,
    kCmdStatusBar = 248,
    kCmdFirstBlockType = 700,   // 700..999: Blocks menu items
    kCmdLastBlockType = 999,
    kCmdFirstLibraryEntry = 1000,  // 1000..2000: Library menu items
    kCmdLastLibraryEntry = 2000,
};

}  // namespace dvx
