// Registration of add-on block entries: the add-on area, the library table
// and the group sub-menu of each library.
#include "model/catalogue/addon_area.h"

#include <cstring>

#include "dravex.h"
#include "model/catalogue/blocks_menu.h"

namespace dvx {
namespace {

// Shared name given to every block entry once its menu item exists; the individual menu text then
// lives on only in the menu and in nameStorage.
constexpr const char* kUserFunctionName = "userFunction";

// Entries sit in a fixed array, so their addresses stay valid as more libraries register. The
// Blocks menu depends on this, because it keeps pointers to them.
struct AddonAreaState {
    BlockType entries[kAddonAreaSize] = {};
    int entryCount = 0;
    // Slot 0 stays unused so that addonIndex 0 keeps meaning "no add-on".
    std::string libraryNames[kAddonLibrarySlots];
    int libraryCount = 0;
    // Copies of the menu texts, one store per library slot.
    char nameStorage[kAddonLibrarySlots][kAddonNameStorage] = {};
};

AddonAreaState& state() {
    static AddonAreaState s;
    return s;
}

}  // namespace

int registerAddonBlocks(const AddonBlockDescriptor* descriptors) {
    AddonAreaState& s = state();
    if (descriptors == nullptr || descriptors[0].menuText == nullptr) return 0;
    // Checked before anything is changed, so a refused library leaves no trace. Because slot 0 is
    // unused, the last usable slot is kAddonLibrarySlots - 1.
    if (s.libraryCount + 1 >= kAddonLibrarySlots) {
        _DEBMSG("User DLL count (%d) exceeded", kAddonLibrarySlots);
        return -1;
    }
    int slot = ++s.libraryCount;
    const char* libraryName = descriptors[0].functionName;
    s.libraryNames[slot] = libraryName ? libraryName : "";

    // Entries first, then the menu: a refusal part-way keeps what was taken.
    int firstEntry = s.entryCount;
    int storageUsed = 0;
    for (const AddonBlockDescriptor* d = descriptors; d->menuText != nullptr; ++d) {
        // The terminator counts towards the storage: "abc" takes 4 characters, so the next text
        // starts 4 further on.
        int length = static_cast<int>(std::strlen(d->menuText)) + 1;
        if (s.entryCount >= kAddonAreaSize || storageUsed + length > kAddonNameStorage) {
            _WINMSG("User block count exceeded");
            break;
        }
        char* copy = s.nameStorage[slot] + storageUsed;
        std::memcpy(copy, d->menuText, static_cast<std::size_t>(length));
        storageUsed += length;
        BlockType& entry = s.entries[s.entryCount++];
        entry = BlockType{};
        entry.name = copy;
        entry.inputCount = static_cast<std::uint8_t>(d->inputCount < 0 ? 0 : d->inputCount);
        entry.outputCount = static_cast<std::uint8_t>(d->outputCount < 0 ? 0 : d->outputCount);
        entry.kind = d == descriptors ? kKindGroupTitle : kKindAddonEntry;
        entry.addonIndex = static_cast<std::uint8_t>(slot);
        // Only the pointer is kept, so the library's descriptor array must outlive the
        // registration.
        entry.addonDescriptor = d;
    }
    if (s.entryCount == firstEntry) return 0;

    BlockType& title = s.entries[firstEntry];
    // Items are appended by sub-menu index, so the group has to be opened before the loop below.
    int subMenu = addBlocksGroup(title.name, &title);
    for (int i = firstEntry + 1; i < s.entryCount; ++i) {
        BlockType& entry = s.entries[i];
        appendBlocksGroupItem(subMenu, entry.name, &entry);
        // Must follow the append, which still needs the entry's own menu text.
        entry.name = kUserFunctionName;
    }
    // The title is not counted: a title and three blocks return 3.
    return s.entryCount - firstEntry - 1;
}

const BlockType* addonArea() { return state().entries; }
int addonEntryCount() { return state().entryCount; }
int addonLibraryCount() { return state().libraryCount; }

const char* addonLibraryName(int slot) {
    AddonAreaState& s = state();
    if (slot < 1 || slot > s.libraryCount) return nullptr;
    return s.libraryNames[slot].c_str();
}

bool isAddonEntry(const BlockType* type) {
    const AddonAreaState& s = state();
    // Group titles lie in this range too, so callers wanting blocks only must also check the kind,
    // as addonBlockText does.
    return type >= s.entries && type < s.entries + s.entryCount;
}

const AddonBlockDescriptor* addonDescriptorOf(const BlockType& entry) {
    if (!isAddonEntry(&entry)) return nullptr;
    return static_cast<const AddonBlockDescriptor*>(entry.addonDescriptor);
}

std::string addonBlockText(const BlockType& entry) {
    const AddonBlockDescriptor* d = addonDescriptorOf(entry);
    if (d == nullptr || entry.kind != kKindAddonEntry) return {};
    const char* library = addonLibraryName(entry.addonIndex);
    std::string text = library ? library : "";
    text += '.';
    if (d->functionName) text += d->functionName;
    return text;
}

// Assigns over the same static object, so entry pointers handed out earlier stay valid but now see
// blank entries.
void resetAddonAreaForTests() { state() = AddonAreaState{}; }

}  // namespace dvx
