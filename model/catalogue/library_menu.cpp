// The Library menu model.
#include "model/catalogue/library_menu.h"

namespace dvx {
namespace {

// Keeps the Library menu in one state object, created on first use, that adding, looking up and
// clearing all share. Both changes raise the revision, so a reader can compare numbers to notice
// that its copy is stale.
struct LibraryMenuState {
    bool present = false;
    MenuModel menu{"&Library", {}};
    int revision = 0;
};

LibraryMenuState& state() {
    static LibraryMenuState s;
    return s;
}

}  // namespace

bool addLibraryMenuItem(const char* blockName, int blockId) {
    int command = kFirstLibraryCommand + blockId;
    // Block 1000 gives command 2000 and is the last one accepted. A block added twice gets two
    // items with the same command.
    if (blockId < 0 || command > kLastLibraryCommand) return false;
    LibraryMenuState& s = state();
    s.present = true;
    s.menu.items.push_back(MenuItem{blockName ? blockName : "", command, -1});
    ++s.revision;
    return true;
}

bool libraryMenuPresent() { return state().present; }
const MenuModel& libraryMenu() { return state().menu; }

int libraryBlockIdForCommand(int command) {
    if (!state().present) return -1;
    for (const MenuItem& item : state().menu.items) {
        if (item.command == command) return command - kFirstLibraryCommand;
    }
    return -1;
}

void clearLibraryMenu() {
    LibraryMenuState& s = state();
    s.present = false;
    s.menu.items.clear();
    ++s.revision;
}

int libraryMenuRevision() { return state().revision; }

}  // namespace dvx
