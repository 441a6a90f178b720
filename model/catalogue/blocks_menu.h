// The Blocks menu ("&Blocks", the fourth top-level menu) and the debug menu
// "&Vector Blocks", built from the catalogue as plain data. The user
// interface mirrors these models into real menus and sends the command
// numbers back through typeForCommand().
//
// Building walks the main table: each control entry of kind kKindOpenGroup
// makes the following title a sub-menu, inserted before the first existing
// item whose text compares greater than or equal to it (case-sensitive, so
// "DDE" lands between "Boolean" and "Integration"), and fills it with the
// named entries up to the next control entry. kKindBackToMenu puts the named
// entries after it on the Blocks menu itself. Every entry, control entries
// and titles included, consumes one command number from 700 on, so the
// table ends at 820; the vector menu and add-on groups continue from there.
#pragma once

#include "model/catalogue/catalogue.h"
#include "model/catalogue/menu_model.h"

namespace dvx {

constexpr int MAX_POPUPS = 32;

// Fills the Blocks menu from the main table. Called once at start-up; the
// add-on libraries are loaded afterwards by the add-on host. A second call
// starts over (vector menu and add-on items are dropped from the menus).
void buildBlocksMenu();
bool blocksMenuBuilt();

const MenuModel& blocksMenu();
int blocksSubMenuCount();
const MenuModel& blocksSubMenu(int index);       // in creation order
const MenuModel* findBlocksSubMenu(const char* title);

// Menu text of a type's item: its name, except "uniform" for `noise`.
const char* menuTextForType(const BlockType& type);

// Appends "&Vector Blocks" on first use; a later call only beeps and
// returns false.
bool addVectorBlocksMenu();
bool vectorMenuPresent();
const MenuModel& vectorBlocksMenu();

// The number the next appended item will get.
int nextBlockCommand();

// Changes whenever a menu of this module changes, so the interface can
// tell when to mirror it again.
int blocksMenuRevision();

// For add-on registration: a new group sub-menu under `title`, inserted in
// sorted position, consuming one command number for `titleEntry`; returns
// its index. Asserts "popupCount < MAX_POPUPS".
int addBlocksGroup(const char* title, const BlockType* titleEntry);
// Appends `text` to sub-menu `subMenu` with the next command number, which
// typeForCommand() then decodes to `entry`. Returns the number, or 0 when
// the command range is used up.
int appendBlocksGroupItem(int subMenu, const char* text, const BlockType* entry);

void resetBlocksMenuForTests();

}  // namespace dvx
