// The frame's menus: item texts with their mnemonics, the keys that send
// each command, check marks, the help text in the status line while an
// item is highlighted, the Blocks menu mirrored from the catalogue, and
// the frame title.
#include <QStatusBar>
#include <set>

#include "model/util/command_numbers.h"
#include "model/catalogue/blocks_menu.h"
#include "model/catalogue/catalogue.h"
#include "ui/canvas/level_view.h"
#include "ui/shell/diagram_area.h"
#include "ui/shell/menu_table.h"
#include "window_fixture.h"

namespace dvx::test {
namespace {

// Compares the window's menus with fixed tables and with the catalogue. Each row of kItems becomes
// a test of one item's text, keys, check mark and help, and each row of kKeys a key press whose
// command is caught by a recorder. Single tests then walk the menu bar, highlight items of an open
// menu, and step through the Blocks menu side by side with the catalogue's model. The tables hold
// literal texts and numbers, so a change to a menu item has to be made here as well.
struct ItemCase {
    const char* menu;         // object name of the top-level menu
    int command;
    const char* text;         // with its mnemonic
    // Order counts, because the keys are joined and compared as one string: "Ctrl+Z,
    // Alt+Backspace" does not match the same two keys the other way round. Empty means the item
    // has no key.
    const char* shortcuts;    // the keys, in portable text, ", "-separated
    bool checkable;
    const char* help;
};

// The menu named is the one that holds the item directly, so the align and space items are listed
// under their submenu and not under EditMenu. A doubled ampersand in a text shows as one ampersand
// and is no mnemonic. An empty help text is checked too: the item must then have no status tip.
const ItemCase kItems[] = {
    {"FileMenu", 100, "&New", "Ctrl+N", false, "Create a new block diagram"},
    {"FileMenu", 101, "&Open...", "Ctrl+O", false, "Open an existing block diagram"},
    {"FileMenu", 97, "A&dd...", "", false, "Insert a block diagram into the current diagram"},
    {"FileMenu", 102, "&Save", "Ctrl+S", false, "Save the current block diagram"},
    {"FileMenu", 103, "Save &As...", "", false, "Save the current block diagram under a new name"},
    {"FileMenu", 96, "Page Se&tup...", "", false, "Set the margins for the printed pages of block diagrams and plots"},
    {"FileMenu", 104, "&Print...", "", false, "Print the current block diagram"},
    {"FileMenu", 98, "Printer && System Confi&g...", "", false, "Change the printer and printing options"},
    {"FileMenu", 109, "&Real Time Config...", "", false, "Display real-time configuration"},
    {"FileMenu", 105, "E&xit", "Alt+F4", false, "Exit Dravex"},
    {"EditMenu", 200, "&Undo", "Ctrl+Z, Alt+Backspace", false, "Undo the last operation"},
    {"EditMenu", 201, "Cu&t", "Ctrl+X, Shift+Del", false, "Cut the selected blocks to a temporary buffer"},
    {"EditMenu", 202, "Cop&y", "Ctrl+C, Ctrl+Ins", false, "Copy the selected blocks to a temporary buffer"},
    {"EditMenu", 209, "Copy Pictur&e", "", false, "Snap the block diagram in Windows Meta-File format to the clipboard "},
    {"EditMenu", 203, "&Paste", "Ctrl+V, Shift+Ins", false, "Paste the blocks from the temporary buffer into the block diagram"},
    {"EditMenu", 112, "Paste &Link", "", false, "Paste a DDE link into the block diagram"},
    {"EditMenu", 204, "C&lear", "Del", false, "Delete the selected blocks"},
    {"EditMenu", 260, "Select &All", "Ctrl+A", false, "Select every block of the diagram shown"},
    {"AlignDistributeMenu", 262, "Align &Left", "", false, "Line the selected blocks up on their left edges"},
    {"AlignDistributeMenu", 263, "Align &Centre", "", false, "Line the selected blocks up on their centres, side by side"},
    {"AlignDistributeMenu", 264, "Align &Right", "", false, "Line the selected blocks up on their right edges"},
    {"AlignDistributeMenu", 265, "Align &Top", "", false, "Line the selected blocks up on their top edges"},
    {"AlignDistributeMenu", 266, "Align &Middle", "", false, "Line the selected blocks up on their middles, one above the other"},
    {"AlignDistributeMenu", 267, "Align &Bottom", "", false, "Line the selected blocks up on their bottom edges"},
    {"AlignDistributeMenu", 268, "Space &Horizontally", "", false, "Space the selected blocks evenly from left to right"},
    {"AlignDistributeMenu", 269, "Space &Vertically", "", false, "Space the selected blocks evenly from top to bottom"},
    {"EditMenu", 205, "Rotate &180", "Alt+Left", false, "Rotate the selected blocks 180 degrees"},
    {"EditMenu", 207, "&Create Compound Block...", "", false, "Encapsulate the selected blocks in a compound block"},
    {"EditMenu", 230, "Re&name Block...", "", true, "Rename the selected block"},
    {"EditMenu", 221, "Add &Input", "", true, "Add an input connector tab to a block"},
    {"EditMenu", 222, "Add &Output", "", true, "Add an output connector tab to a block"},
    {"EditMenu", 223, "Remo&ve Input", "", true, "Delete an input connector tab from a block"},
    {"EditMenu", 224, "Re&move Output", "", true, "Delete an output connector tab from a block"},
    {"EditMenu", 218, "&Delete One Block", "", true, "Delete one block at a time"},
    {"EditMenu", 225, "To&ggle Control Connector", "", true, "Create or remove a control connector"},
    {"EditMenu", 208, "Dissolve Compound &Block", "", true, "Dissolve a compound block into its members"},
    {"EditMenu", 233, "Pre&ferences...", "", false, "Change your block diagram preferences"},
    {"EditMenu", 219, "&Repaint Screen", "", false, "Refresh the screen display"},
    {"SimulateMenu", 55, "&Go", "F5", false, "Run the simulation"},
    {"SimulateMenu", 56, "&Stop", "", false, "Stop the simulation"},
    {"SimulateMenu", 57, "&Continue", "", false, "Continue the simulation"},
    {"SimulateMenu", 212, "Si&mulation Setup...", "", false, "Change the simulation parameters"},
    {"SimulateMenu", 110, "&Optimization Setup...", "", false, "Setup and enable parameter optimization"},
    {"SimulateMenu", 52, "Control &Panel...", "", true, "Turn the control panel on or off"},
    {"SimulateMenu", 213, "Code Ge&n...", "", false, "Translate the block diagram into ANSI C code"},
    {"SimulateMenu", 247, "Snap S&tates", "", false, "Save the current state of the simulation in memory"},
    {"ViewMenu", 236, "&Fonts...", "", false, "Change the block diagram text attributes"},
    {"ViewMenu", 237, "&Colors...", "", false, "Choose colors for various parts of and objects on the screen"},
    {"ViewMenu", 238, "&Presentation", "", true, "Turn presentation mode on or off"},
    {"ViewMenu", 248, "&Status Bar", "", true, "Turn the status bar on or off"},
    {"ViewMenu", 50, "Zoom &In", "Ctrl++, Ctrl+=", false, "Zoom in on the diagram"},
    {"ViewMenu", 51, "Zoom &Out", "Ctrl+-", false, "Turn off zoom mode"},
    {"ViewMenu", 261, "Fi&t to Window", "", false, "Zoom so that the whole diagram fits the window"},
    {"ViewMenu", 231, "Block Pa&rameters", "", true, "View detailed block parameters"},
    {"ViewMenu", 220, "Straight &Wires", "", true, "Draw wires as straight lines instead of routed paths"},
    {"HelpMenu", 150, "&Contents", "", false, "List the help topics"},
    {"HelpMenu", 151, "&Using Help", "", false, "Help on using help"},
    {"HelpMenu", 152, "&Blocks", "", false, "Help on using Dravex blocks"},
    {"HelpMenu", 153, "&Simulating", "", false, "Help on running simulations"},
    {"HelpMenu", 154, "&Wiring", "", false, "Help on wiring block diagrams"},
    {"HelpMenu", 155, "&Tutorial", "", false, "Dravex tutorial"},
    {"HelpMenu", 106, "A&bout Dravex...", "", false, ""},
};

class MenuItems : public WindowTest, public ::testing::WithParamInterface<ItemCase> {};

TEST_P(MenuItems, TextKeysCheckAndHelp) {
    const ItemCase& c = GetParam();
    QAction* a = item(c.command);
    ASSERT_NE(a, nullptr);
    // findChild searches all descendants by object name, so a submenu such as AlignDistributeMenu
    // is found the same way as a top-level menu.
    auto* menu = window->findChild<QMenu*>(c.menu);
    ASSERT_NE(menu, nullptr);
    // Compares pointers: the action found by command number must be the very one in this menu, not
    // another with the same text.
    EXPECT_TRUE(menu->actions().contains(a)) << c.text;
    EXPECT_EQ(a->text(), QString::fromUtf8(c.text));
    QStringList keys;
    // Portable text spells the keys the same on each platform and in each language, which lets the
    // table hold plain strings.
    for (const QKeySequence& k : a->shortcuts()) keys << k.toString(QKeySequence::PortableText);
    EXPECT_EQ(keys.join(", "), QString::fromUtf8(c.shortcuts));
    EXPECT_EQ(a->isCheckable(), c.checkable);
    EXPECT_EQ(a->statusTip(), QString::fromUtf8(c.help));
}

INSTANTIATE_TEST_SUITE_P(Table, MenuItems, ::testing::ValuesIn(kItems));

// The menu bar in order with distinct mnemonics, and every item of the
// fixed menus has one. (Within a menu the texts keep their letters even
// where two share one: "Paste &Link" and "C&lear", "&Blocks" and "A&bout".)
TEST_F(WindowTest, MenuBarOrderAndDistinctMnemonics) {
    QStringList titles;
    for (QAction* a : window->menuBar()->actions()) titles << a->text();
    // The whole list is compared, so an extra menu, for instance a Library menu, would fail here
    // as surely as a missing one.
    EXPECT_EQ(titles, QStringList({"&File", "&Edit", "&Simulate", "&Blocks", "&View", "&Help"}));
    // Gives the letter after the first single ampersand in lower case, or a null QChar when there
    // is none or nothing follows it. Doubled ampersands go first: "Printer && System Confi&g..."
    // would otherwise yield the second ampersand, and with them removed yields g.
    auto mnemonic = [](const QString& text) {
        const QString t = QString(text).replace("&&", "");
        const int at = t.indexOf('&');
        return at < 0 || at + 1 >= t.size() ? QChar() : t[at + 1].toLower();
    };
    std::set<QChar> bar;
    for (QAction* top : window->menuBar()->actions()) {
        // insert() reports false in second when the letter is already in the set, which is how two
        // menus sharing a mnemonic show up.
        EXPECT_TRUE(bar.insert(mnemonic(top->text())).second) << top->text().toStdString();
        // The title has been checked by now; only the entries are passed over.
        if (top->menu() == window->blocksMenu()) continue;   // block type names
        for (QAction* a : top->menu()->actions()) {
            // A separator has no text to carry a mnemonic and would fail the check.
            if (!a->isSeparator()) {
                EXPECT_FALSE(mnemonic(a->text()).isNull()) << a->text().toStdString();
            }
        }
    }
}

// Every key sends its command: each operation is replaced by a recorder.
struct KeyCase {
    const char* keys;
    int command;
};

// Several keys may send one command, as F1 and Alt+F1 both send 150. Some commands here, such as
// 53 for F10, have no row in kItems. The table also decides which commands get a recorder, so a
// key added here brings its recorder with it.
const KeyCase kKeys[] = {
    {"F5", 55},           {"F10", 53},          {"Shift+Del", 201},  {"Ctrl+Ins", 202},
    {"Shift+Ins", 203},   {"Del", 204},         {"Alt+Backspace", 200}, {"Alt+Left", 205},
    {"Alt+F1", 150},      {"F1", 150},          {"Alt+F4", 105},      {"Alt+F11", ui::kCmdWidePens}, {"Alt+F12", ui::kCmdTracing},
    {"Ctrl+N", 100},      {"Ctrl+O", 101},      {"Ctrl+S", 102},     {"Ctrl+Z", 200},
    {"Ctrl+X", 201},      {"Ctrl+C", 202},      {"Ctrl+V", 203},     {"Ctrl++", 50},
    {"Ctrl+=", 50},       {"Ctrl+-", 51},       {"Ctrl+A", 260},
};

class Accelerators : public WindowTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(Accelerators, KeySendsCommand) {
    const KeyCase& c = GetParam();
    std::vector<int> sent;
    // All commands of the table are replaced, not just the one under test, so a key wired to the
    // wrong one of them is recorded instead of carried out. The number is copied into each lambda
    // because k changes with every turn of the loop.
    for (const KeyCase& k : kKeys) registerCommand(k.command, [&sent, n = k.command] { sent.push_back(n); });
    // The Edit items are enabled by the edit state; the key works when its
    // item would.
    for (QAction* a : window->editMenu()->actions()) a->setEnabled(true);
    key(QKeySequence(QString::fromUtf8(c.keys)));
    // The braces make a list of one element, so the command must have been sent exactly once and
    // no other recorded command with it.
    EXPECT_EQ(sent, std::vector<int>{c.command}) << c.keys;
}

INSTANTIATE_TEST_SUITE_P(Table, Accelerators, ::testing::ValuesIn(kKeys));

// While an item is highlighted its help text is on the status line.
TEST_F(WindowTest, HighlightedItemShowsHelpText) {
    // The item is a toggle, so the assertion makes sure that this one trigger left the bar shown
    // and not hidden.
    trigger(kCmdStatusBar);
    ASSERT_TRUE(window->statusBar()->isVisible());
    QMenu* file = window->fileMenu();
    // popup() returns at once, where exec() would wait in a loop of its own until the menu closed
    // and the test could not go on. It takes global coordinates, hence the mapping.
    file->popup(window->mapToGlobal(QPoint(10, 10)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(file));
    for (int command : {kCmdOpen, kCmdSaveAs, kCmdExit}) {
        // Highlights the item without triggering it, so neither a dialog nor the exit is started.
        file->setActiveAction(item(command));
        // Lets pending events be handled before the message is read. Going through three items
        // shows that the text changes with the highlight and isn't left over from the item before.
        QCoreApplication::processEvents();
        EXPECT_EQ(window->statusBar()->currentMessage().toStdString(), ui::commandHelpText(command));
    }
    file->hide();
}

// The Blocks menu is the catalogue's menu model: every group and item, and
// choosing an item starts placing a block of that type.
TEST_F(WindowTest, BlocksMenuMirrorsCatalogueAndPlaces) {
    const MenuModel& model = blocksMenu();
    const QList<QAction*> top = window->blocksMenu()->actions();
    // This has to stop the test when it fails, since the loop uses the model's index on the menu's
    // list; the same holds for the submenu sizes below.
    ASSERT_EQ(top.size(), static_cast<int>(model.items.size()));
    int checked = 0;
    for (std::size_t i = 0; i < model.items.size(); ++i) {
        const MenuItem& m = model.items[i];
        EXPECT_EQ(top[int(i)]->text().toStdString(), m.text);
        // A negative subMenu marks an entry that opens no group; its text has been compared and
        // there is nothing below it to walk.
        if (m.subMenu < 0) continue;
        ASSERT_NE(top[int(i)]->menu(), nullptr);
        const MenuModel& sub = blocksSubMenu(m.subMenu);
        const QList<QAction*> items = top[int(i)]->menu()->actions();
        ASSERT_EQ(items.size(), static_cast<int>(sub.items.size())) << m.text;
        for (std::size_t j = 0; j < sub.items.size(); ++j) {
            EXPECT_EQ(items[int(j)]->text().toStdString(), sub.items[j].text);
            // The type can be null and so can its description; such an entry has only its text
            // compared, yet still counts as checked.
            const BlockType* type = typeForCommand(sub.items[j].command);
            if (type && type->description) {
                EXPECT_EQ(items[int(j)]->statusTip().toStdString(), type->description);
            }
            ++checked;
        }
    }
    // Guards against an empty catalogue: with no items the loops would compare nothing and the
    // test would pass.
    EXPECT_GT(checked, 70);
    const int before = blockCount();
    window->blockAction("gain")->trigger();
    // The block is in the diagram as soon as the item is chosen, before any click sets it down;
    // the Placing gesture shows that its position is still open.
    EXPECT_EQ(blockCount(), before + 1);
    EXPECT_EQ(window->diagramArea()->levelView()->gesture(), ui::Gesture::Placing);
}

}  // namespace
}  // namespace dvx::test
