// The Library menu ("&Library"): one item per compound block that the
// diagram reader found marked as a library block. Item command = 1000 +
// the block's number; choosing it inserts a copy of that compound at the
// current level (done by the compound module). The menu lives with the
// diagram: clearing the diagram removes it.
#pragma once

#include "model/catalogue/menu_model.h"

namespace dvx {

constexpr int kFirstLibraryCommand = 1000;
constexpr int kLastLibraryCommand = 2000;

// Appends "&Library" to the menu bar if absent, then an item `blockName`
// with command 1000 + blockId. False (nothing added) when the number would
// leave 1000..2000.
bool addLibraryMenuItem(const char* blockName, int blockId);

bool libraryMenuPresent();
const MenuModel& libraryMenu();

// The block number behind a Library command, or -1 when there is none.
int libraryBlockIdForCommand(int command);

// Removes the Library menu (the diagram was cleared).
void clearLibraryMenu();

int libraryMenuRevision();

}  // namespace dvx
