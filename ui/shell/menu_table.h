// The frame's menus as data: for each top-level menu its items in order,
// each with its command number, text (with its mnemonic '&'; anything after
// a tab is ignored), the keys that send it, and whether it carries a check
// mark.
//
// An item's keys are the one list of its shortcuts: the first is the key
// the menu shows beside the item (the key desktop programs use today:
// Ctrl+Z, Ctrl+X, Ctrl+C, Ctrl+V, Del), the ones after it keep working
// unseen (the older Alt+Backspace, Shift+Del, Ctrl+Ins, Shift+Ins). A key
// belongs to one item only. The help text of every command (shown in the status line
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
    kCmdSelectAll = 260,
    kCmdFitToWindow = 261,
    kCmdAlignLeft = 262,
    kCmdAlignCentre = 263,
    kCmdAlignRight = 264,
    kCmdAlignTop = 265,
    kCmdAlignMiddle = 266,
    kCmdAlignBottom = 267,
    kCmdSpaceHorizontally = 268,
    kCmdSpaceVertically = 269,
    kCmdCompiledRun = 249,
};

enum class TopMenu { File, Edit, Simulate, View, Help };

struct MenuEntry {
    int command = 0;            // 0: a separator
    const char* text = "";      // "&Go"
    std::vector<const char*> keys;   // key sequences that send the command, the shown one first
    bool checkable = false;
    std::vector<MenuEntry> items{};   // a submenu titled `text` (command 0)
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
// The block library window (View menu) and quick insert (Ctrl+Space).
constexpr int kCmdBlockLibrary = 9031;
constexpr int kCmdQuickInsert = 9032;

}  // namespace dvx::ui
