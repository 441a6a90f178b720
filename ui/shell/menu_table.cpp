/*
 * Supplies the fixed menus, the shortcuts that have no visible menu text, and the help sentence
 * for a command, all as constant data. The command number is the link between them: a menu entry
 * carries the number, and commandHelpText turns that number into a sentence. Both tables and the
 * text map are built on first use and then kept, so the three functions need no set-up call and no
 * particular order. Block types are the exception to the fixed data, since their help comes from
 * the catalogue at each call.
 */
#include "ui/shell/menu_table.h"

#include <map>

#include "model/util/command_numbers.h"
#include "model/catalogue/blocks_menu.h"
#include "model/catalogue/catalogue.h"

namespace dvx::ui {

// Returns a reference to one shared table, so a caller may hold pointers to its entries for the
// rest of the program. The five elements stand in the same order as the TopMenu values, File at
// index 0 through Help at index 4; keep the two in step when adding a menu, or find a menu by its
// `menu` field.
const std::vector<TopMenuTable>& menuTables() {
    // An empty {} row takes the defaults of MenuEntry, which gives command 0 and so a separator; a
    // real command can't use number 0. A submenu also has command 0, so only a non-empty `items`
    // tells the two apart. The trailing `true` on a row makes it checkable, and rows without it
    // take the default of false. In "Printer && System" the doubled ampersand is Qt's way to show
    // a literal one, where a single one would mark a mnemonic.
    static const std::vector<TopMenuTable> tables = {
        {TopMenu::File, "&File",
         {
             {kCmdNew, "&New", {"Ctrl+N"}},
             {kCmdOpen, "&Open...", {"Ctrl+O"}},
             {kCmdAdd, "A&dd...", {}},
             {kCmdSave, "&Save", {"Ctrl+S"}},
             {kCmdSaveAs, "Save &As...", {}},
             {},
             {kCmdPageSetup, "Page Se&tup...", {}},
             {kCmdPrint, "&Print...", {}},
             {kCmdPrinterConfig, "Printer && System Confi&g...", {}},
             {kCmdRealTimeConfig, "&Real Time Config...", {}},
             {},
             {kCmdExit, "E&xit\tAlt+F4", {"Alt+F4"}},
         }},
        {TopMenu::Edit, "&Edit",
         {
             {kCmdUndo, "&Undo\tAlt+BkSp", {"Alt+Backspace", "Ctrl+Z"}},
             {kCmdRedo, "&Redo\tCtrl+Shift+Z", {"Ctrl+Shift+Z", "Ctrl+Y"}},
             {},
             {kCmdCut, "Cu&t\tShift+Del", {"Shift+Del", "Ctrl+X"}},
             {kCmdCopy, "Cop&y\tCtrl+Ins", {"Ctrl+Ins", "Ctrl+C"}},
             {kCmdCopyPicture, "Copy Pictur&e", {}},
             {kCmdPaste, "&Paste\tShift+Ins", {"Shift+Ins", "Ctrl+V"}},
             {kCmdPasteLink, "Paste &Link", {}},
             {kCmdClear, "C&lear\tDel", {"Del"}},
             {},
             {kCmdRotate, "Rotate &180\tAlt+Left", {"Alt+Left"}},
             {kCmdCreateCompound, "&Create Compound Block...", {}},
             {kCmdRename, "Re&name Block...", {}, true},
             {},
             {kCmdAddInput, "Add &Input", {}, true},
             {kCmdAddOutput, "Add &Output", {}, true},
             {kCmdRemoveInput, "Remo&ve Input", {}, true},
             {kCmdRemoveOutput, "Re&move Output", {}, true},
             {kCmdDeleteOneBlock, "&Delete One Block", {}, true},
             {kCmdToggleControl, "To&ggle Control Connector", {}, true},
             {kCmdDissolveTool, "Dissolve Compound &Block", {}, true},
             {},
             {kCmdPreferences, "Pre&ferences...", {}},
             {kCmdRepaint, "&Repaint Screen", {}},
         }},
        {TopMenu::Simulate, "&Simulate",
         {
             {kCmdGo, "&Go\tF5", {"F5"}},
             {kCmdStop, "&Stop", {}},
             {kCmdContinue, "&Continue", {}},
             {},
             {kCmdSimulationSetup, "Si&mulation Setup...", {}},
             {kCmdOptimizationSetup, "&Optimization Setup...", {}},
             {kCmdControlPanel, "Control &Panel...", {}, true},
             {},
             {kCmdCodeGen, "Code Ge&n...", {}},
             {kCmdSnapStatesItem, "Snap S&tates", {}},
         }},
        {TopMenu::View, "&View",
         {
             {kCmdFonts, "&Fonts...", {}},
             {kCmdColours, "&Colors...", {}},
             {},
             {kCmdPresentation, "&Presentation", {}, true},
             {kCmdStatusBar, "&Status Bar", {}, true},
             {},
             {kCmdZoomIn, "Zoom &In\tCtrl++", {"Ctrl++", "Ctrl+="}},
             {kCmdZoomOff, "Zoom &Out\tCtrl+-", {"Ctrl+-"}},
             {kCmdViewParameters, "Block Pa&rameters", {}, true},
             {kCmdStraightWires, "Straight &Wires", {}, true},
         }},
        {TopMenu::Help, "&Help",
         {
             {kCmdHelpContents, "&Contents", {}},
             {kCmdUsingHelp, "&Using Help", {}},
             {kCmdHelpBlocks, "&Blocks", {}},
             {kCmdHelpSimulate, "&Simulating", {}},
             {kCmdHelpWiring, "&Wiring", {}},
             {kCmdHelpTutorial, "&Tutorial", {}},
             {},
             {kCmdAbout, "A&bout Dravex...", {}},
         }},
    };
    return tables;
}

// These rows have an empty text because they exist only to bind keys. kCmdHelpContents is also in
// the Help menu, but its row there lists no keys, so Alt+F1 and F1 come from this list alone. Code
// that collects shortcuts has to read both tables, and will meet that command number twice.
const std::vector<MenuEntry>& keyOnlyCommands() {
    static const std::vector<MenuEntry> keys = {
        {kCmdSingleStep, "", {"F10"}},
        // F1 as well: the help key users of any desktop press first.
        {kCmdHelpContents, "", {"Alt+F1", "F1"}},
        {kCmdWidePens, "", {"Alt+F11"}},
        {kCmdTracing, "", {"Alt+F12"}},
    };
    return keys;
}

// Looks for a fixed text first and asks the block catalogue only when there is none, so an entry
// in the map wins over a block description with the same number. For example, 204 (kCmdClear) is
// found in the map and returns "Delete the selected blocks" without reaching the catalogue. The
// result is a copy that the caller owns.
std::string commandHelpText(int command) {
    // The keys are plain numbers that have to equal the command constants: 199 is kCmdRedo and 200
    // is kCmdUndo. Renumbering a constant still compiles, but its help text then stays under the
    // old number. A number listed twice also compiles, and only one of its texts is kept. Two
    // numbers may share a sentence, as 56 and 111 do.
    static const std::map<int, const char*> texts = {
        {100, "Create a new block diagram"},
        {101, "Open an existing block diagram"},
        {97, "Insert a block diagram into the current diagram"},
        {102, "Save the current block diagram"},
        {103, "Save the current block diagram under a new name"},
        {96, "Set the margins for the printed pages of block diagrams and plots"},
        {104, "Print the current block diagram"},
        {98, "Change the printer and printing options"},
        {109, "Display real-time configuration"},
        {105, "Exit Dravex"},
        {199, "Do the last undone operation again"},
        {200, "Undo the last operation"},
        {201, "Cut the selected blocks to a temporary buffer"},
        {202, "Copy the selected blocks to a temporary buffer"},
        {203, "Paste the blocks from the temporary buffer into the block diagram"},
        {112, "Paste a DDE link into the block diagram"},
        {204, "Delete the selected blocks"},
        {205, "Rotate the selected blocks 180 degrees"},
        {207, "Encapsulate the selected blocks in a compound block"},
        {230, "Rename the selected block"},
        {221, "Add an input connector tab to a block"},
        {222, "Add an output connector tab to a block"},
        {223, "Delete an input connector tab from a block"},
        {224, "Delete an output connector tab from a block"},
        {225, "Create or remove a control connector"},
        {208, "Dissolve a compound block into its members"},
        {233, "Change your block diagram preferences"},
        {219, "Refresh the screen display"},
        {218, "Delete one block at a time"},
        {209, "Snap the block diagram in Windows Meta-File format to the clipboard "},
        {231, "View detailed block parameters"},
        {220, "Draw wires as straight lines instead of routed paths"},
        {234, "Choose input and output reference points for the linearization"},
        {55, "Run the simulation"},
        {56, "Stop the simulation"},
        {111, "Stop the simulation"},
        {57, "Continue the simulation"},
        {53, "Single step through the simulation"},
        {212, "Change the simulation parameters"},
        {110, "Setup and enable parameter optimization"},
        {52, "Turn the control panel on or off"},
        {213, "Translate the block diagram into ANSI C code"},
        {247, "Save the current state of the simulation in memory"},
        {236, "Change the block diagram text attributes"},
        {237, "Choose colors for various parts of and objects on the screen"},
        {238, "Turn presentation mode on or off"},
        {248, "Turn the status bar on or off"},
        {150, "List the help topics"},
        {151, "Help on using help"},
        {152, "Help on using Dravex blocks"},
        {153, "Help on running simulations"},
        {154, "Help on wiring block diagrams"},
        {155, "Dravex tutorial"},
        {50, "Zoom in on the diagram"},
        {51, "Turn off zoom mode"},
        // The linear-analysis library's commands.
        {206, "Generate an ABCD state-space linearization of the selected system"},
        {235, "Define the range and resolution of the natural frequency in the Bode plots"},
        {240, "Compute the locus of closed-loop poles for the transfer function"},
        {241, "Define the range and resolution of the root locus gain"},
        {242, "Obtain frequency response"},
        {243, "Generate a linear approximation of the selected system in transfer function form"},
        {245, "Display the analyze version number"},
        {246, "Set round-off limits"},
    };
    if (auto it = texts.find(command); it != texts.end()) return it->second;
    // Both ends of the range belong to block types. The test keeps other numbers without a fixed
    // text away from the catalogue lookup.
    if (command >= kCmdFirstBlockType && command <= kCmdLastBlockType) {
        // A number inside the range may still have no type, and a type may have no description.
        // Both pointers are tested because building a std::string from a null pointer is undefined
        // behaviour.
        if (const BlockType* type = typeForCommand(command); type && type->description)
            return type->description;
    }
    // Reached for a number outside the block range as well as for a block without a description,
    // so callers get an empty string and not an error.
    return {};
}

}  // namespace dvx::ui
