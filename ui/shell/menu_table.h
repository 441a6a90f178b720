// The frame's menus as data: for each top-level menu its items in order,
// each with its command number, text (with its mnemonic '&' and, after a
// tab, the accelerator shown), the keys that send it, and whether it carries
// a check mark. The help text of every command (shown in the status line
// while an item is highlighted) comes from commandHelpText.
//
// The Blocks menu is not listed: it is mirrored from the catalogue's menu
// model (blocks/blocks_menu.h).
#pragma once

#include <string>
#include <vector>

namespace dvx::ui {

// Menu-less command numbers the frame handles itself or passes on.
enum ShellCommand : int {
    kCmdHelpContents = 150,
    kCmdUsingHelp = 151,
    kCmdHelpBlocks = 152,
    kCmdHelpSimulate = 153,
    kCmdHelpWiring = 154,
    kCmdHelpTutorial = 155,
    kCmdRedo = 199,
    kCmdUndo = 200,
    kCmdCut = 201,
    kCmdCopy = 202,
    kCmdPaste = 203,
    kCmdClear = 204,
    kCmdRotate = 205,
    kCmdCreateCompound = 207,
    kCmdDissolveTool = 208,
    kCmdCopyPicture = 209,
    kCmdOpenCompoundTool = 216,
    kCmdGoUp = 217,
    kCmdDeleteOneBlock = 218,
    kCmdRepaint = 219,
    kCmdStraightWires = 220,
    kCmdAddInput = 221,
    kCmdAddOutput = 222,
    kCmdRemoveInput = 223,
    kCmdRemoveOutput = 224,
    kCmdToggleControl = 225,
    kCmdRename = 230,
    kCmdViewParameters = 231,
    kCmdPlotSettingsTool = 232,
    kCmdPreferences = 233,
    kCmdLinearizationPick = 234,
    kCmdFonts = 236,
    kCmdColours = 237,
    kCmdCodeGen = 213,
    kCmdSnapStatesItem = 247,
};

enum class TopMenu { File, Edit, Simulate, View, Help };

struct MenuEntry {
    int command = 0;            // 0: a separator
    const char* text = "";      // "&Go\tF5"
    std::vector<const char*> keys;   // key sequences that send the command
    bool checkable = false;
};

struct TopMenuTable {
    TopMenu menu;
    const char* title;          // "&File"
    std::vector<MenuEntry> entries;
};

// The five fixed menus, in menu-bar order (the Blocks menu goes between
// Simulate and View).
const std::vector<TopMenuTable>& menuTables();

// Commands with keys but no menu item (F10 single step, Alt+F1 help
// contents, Alt+F11 wide pens, Alt+F12 tracing).
const std::vector<MenuEntry>& keyOnlyCommands();

// The status-line help text of `command` ("" when it has none).
std::string commandHelpText(int command);

// Menu-less frame keys handled by the shell.
constexpr int kCmdWidePens = 9011;     // Alt+F11
constexpr int kCmdTracing = 9012;      // Alt+F12

}  // namespace dvx::ui
