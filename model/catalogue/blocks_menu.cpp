// Builds the Blocks menu model from the main table, appends the vector menu
// and the add-on groups, and hands out the command numbers after 819.
#include "model/catalogue/blocks_menu.h"

#include <cstring>

#include "model/catalogue/catalogue_tables.h"
#include "model/util/host.h"
#include "model/util/messages.h"

namespace dvx {
namespace {

constexpr int kExtraCommandCount = kLastBlockCommand - kFirstExtraCommand + 1;

enum class Pending { none, group, backToMenu };

struct BlocksMenuState {
    bool built = false;
    MenuModel blocks{"&Blocks", {}};
    std::vector<MenuModel> subMenus;
    bool vectorPresent = false;
    MenuModel vector{"&Vector Blocks", {}};
    int nextCommand = kFirstBlockCommand;
    // Entries behind the commands 820..999, in the order they were given.
    const BlockType* extraCommands[kExtraCommandCount] = {};
    int revision = 0;
};

BlocksMenuState& state() {
    static BlocksMenuState s;
    return s;
}

// Index of the first item whose text compares >= `text` (byte order).
std::size_t sortedPosition(const MenuModel& menu, const char* text) {
    std::size_t i = 0;
    while (i < menu.items.size() && std::strcmp(menu.items[i].text.c_str(), text) < 0) ++i;
    return i;
}

// A new sub-menu titled `title` inside `parent` (a sub-menu index, or -1 for
// the Blocks menu itself), in sorted position; returns its index.
int makeSubMenu(int parent, const char* title, int command) {
    BlocksMenuState& s = state();
    DVX_ASSERT_TEXT(static_cast<int>(s.subMenus.size()) + 1 < MAX_POPUPS, "popupCount < MAX_POPUPS");
    s.subMenus.push_back(MenuModel{title, {}});
    int index = static_cast<int>(s.subMenus.size()) - 1;
    MenuModel& into = parent < 0 ? s.blocks : s.subMenus[parent];
    into.items.insert(into.items.begin() + static_cast<long>(sortedPosition(into, title)),
                      MenuItem{title, command, index});
    return index;
}

MenuModel& menuAt(int index) {
    BlocksMenuState& s = state();
    return index < 0 ? s.blocks : s.subMenus[index];
}

// One step of the walk over the main table: opens the pending group (and
// fills it recursively), then appends the named entries up to the next
// control entry, whose kind becomes the pending flag. Leaves `pos` at that
// control entry.
void fillMenu(int menu, int& pos, Pending& pending) {
    BlocksMenuState& s = state();
    if (pending == Pending::group) {
        const BlockType& title = gMainCatalogue[pos];
        int sub = makeSubMenu(menu, title.name, s.nextCommand);
        ++s.nextCommand;
        ++pos;
        pending = Pending::none;
        fillMenu(sub, pos, pending);
    } else if (pending == Pending::backToMenu) {
        pending = Pending::none;
    }
    while (gMainCatalogue[pos].name != nullptr) {
        menuAt(menu).items.push_back(MenuItem{menuTextForType(gMainCatalogue[pos]), s.nextCommand, -1});
        ++s.nextCommand;
        ++pos;
    }
    std::uint16_t kind = gMainCatalogue[pos].kind;
    pending = kind == kKindOpenGroup ? Pending::group
            : kind == kKindBackToMenu ? Pending::backToMenu
            : Pending::none;
}

// Gives the next command number after the main table to `entry`; 0 when
// the range up to 999 is used up.
int takeExtraCommand(const BlockType* entry) {
    BlocksMenuState& s = state();
    if (s.nextCommand < kFirstExtraCommand) s.nextCommand = kFirstExtraCommand;
    if (s.nextCommand > kLastBlockCommand) return 0;
    int command = s.nextCommand++;
    s.extraCommands[command - kFirstExtraCommand] = entry;
    return command;
}

}  // namespace

const char* menuTextForType(const BlockType& type) {
    if (type.name && std::strcmp(type.name, "noise") == 0) return "uniform";
    return type.name ? type.name : "";
}

void buildBlocksMenu() {
    int revision = state().revision;
    state() = BlocksMenuState{};
    BlocksMenuState& s = state();
    s.revision = revision;
    int pos = 0;
    Pending pending = Pending::none;
    for (;;) {
        fillMenu(-1, pos, pending);
        ++s.nextCommand;   // the control entry's own number
        ++pos;
        if (pos >= kMainCatalogueSize) break;
        const BlockType& next = gMainCatalogue[pos];
        if (next.name == nullptr && next.kind == kKindEndOfTable) break;
    }
    s.built = true;
    ++s.revision;
}

bool blocksMenuBuilt() { return state().built; }
const MenuModel& blocksMenu() { return state().blocks; }
int blocksSubMenuCount() { return static_cast<int>(state().subMenus.size()); }
const MenuModel& blocksSubMenu(int index) { return state().subMenus.at(static_cast<std::size_t>(index)); }

const MenuModel* findBlocksSubMenu(const char* title) {
    for (const MenuModel& menu : state().subMenus) {
        if (menu.title == title) return &menu;
    }
    return nullptr;
}

int appendBlocksGroupItem(int subMenu, const char* text, const BlockType* entry) {
    int command = takeExtraCommand(entry);
    if (command == 0) return 0;
    menuAt(subMenu).items.push_back(MenuItem{text, command, -1});
    ++state().revision;
    return command;
}

int addBlocksGroup(const char* title, const BlockType* titleEntry) {
    int index = makeSubMenu(-1, title, takeExtraCommand(titleEntry));
    ++state().revision;
    return index;
}

bool addVectorBlocksMenu() {
    BlocksMenuState& s = state();
    if (s.vectorPresent) {
        host().beep();
        return false;
    }
    s.vectorPresent = true;
    s.vector.items.clear();
    for (const BlockType& entry : gVectorCatalogue) {
        if (entry.name == nullptr) break;
        int command = takeExtraCommand(&entry);
        if (command == 0) break;
        s.vector.items.push_back(MenuItem{entry.name, command, -1});
    }
    ++s.revision;
    return true;
}

bool vectorMenuPresent() { return state().vectorPresent; }
const MenuModel& vectorBlocksMenu() { return state().vector; }
int nextBlockCommand() { return state().nextCommand; }
int blocksMenuRevision() { return state().revision; }

const BlockType* typeForCommand(int command) {
    if (command >= kFirstBlockCommand && command < kFirstBlockCommand + kMainCatalogueSize - 1) {
        return &gMainCatalogue[command - kFirstBlockCommand];
    }
    if (command >= kFirstExtraCommand && command <= kLastBlockCommand) {
        return state().extraCommands[command - kFirstExtraCommand];
    }
    return nullptr;
}

void resetBlocksMenuForTests() {
    int revision = state().revision;
    state() = BlocksMenuState{};
    state().revision = revision + 1;
}

}  // namespace dvx
