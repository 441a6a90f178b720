// Lookup of catalogue entries by name, by menu command and by position, and
// the registration point for evaluation routines.
#include <cstring>

#include "model/catalogue/addon_area.h"
#include "model/catalogue/blocks_menu.h"
#include "model/catalogue/catalogue_tables.h"

namespace dvx {

// Answers questions about catalogue entries by working on the shared tables themselves, so a type
// is identified by the pointer to its entry. An entry's position in the main table helps decide
// whether it is a control entry or a group title, and the title test in turn filters the search by
// name. That one search serves both attaching a routine and finding a type; the two differ in when
// the vector table is included.
const BlockType* mainCatalogue() { return gMainCatalogue; }
const BlockType* vectorCatalogue() { return gVectorCatalogue; }
int vectorCatalogueSize() { return kVectorCatalogueSize; }
const BlockType& compoundBlockType() { return gCompoundType; }

void evaluateNothing(Node*) {}

int mainCataloguePosition(const BlockType* type) {
    if (type < gMainCatalogue || type >= gMainCatalogue + kMainCatalogueSize) return -1;
    return static_cast<int>(type - gMainCatalogue);
}

// The position test comes first, so a pointer outside the main table is not dereferenced. The
// nameless closing entry of the vector table therefore does not count as a control entry.
bool isControlEntry(const BlockType* type) {
    return mainCataloguePosition(type) >= 0 && type->name == nullptr;
}

bool isGroupTitle(const BlockType* type) {
    int pos = mainCataloguePosition(type);
    // Position 0 has no entry before it to open a group, so it skips the look back.
    if (pos > 0) {
        const BlockType& before = gMainCatalogue[pos - 1];
        return type->name != nullptr && before.name == nullptr && before.kind == kKindOpenGroup;
    }
    return isAddonEntry(type) && type->kind == kKindGroupTitle;
}

bool isCreatableType(const BlockType* type) {
    return type != nullptr && type->name != nullptr && !isGroupTitle(type);
}

namespace {

// Main- or vector-table type with this name, group titles skipped.
BlockType* findBuiltInType(const char* name, bool includeVector) {
    for (BlockType& entry : gMainCatalogue) {
        if (entry.name && std::strcmp(entry.name, name) == 0 && !isGroupTitle(&entry)) return &entry;
    }
    if (includeVector) {
        for (BlockType& entry : gVectorCatalogue) {
            if (entry.name && std::strcmp(entry.name, name) == 0) return &entry;
        }
    }
    return nullptr;
}

}  // namespace

bool setEvaluate(const char* typeName, EvaluateFn fn) {
    if (typeName == nullptr) return false;
    // The vector table is searched whether or not its menu is present, unlike in findBlockType, so
    // attaching a routine does not depend on the menu.
    BlockType* entry = findBuiltInType(typeName, true);
    if (entry == nullptr) return false;
    entry->evaluate = fn;
    return true;
}

const BlockType* findBlockType(const char* name) {
    if (name == nullptr) return nullptr;
    if (std::strcmp(name, gCompoundType.name) == 0) return &gCompoundType;
    return findBuiltInType(name, vectorMenuPresent());
}

const BlockType* findAddonBlockType(const char* name) {
    if (name == nullptr) return nullptr;
    const BlockType* area = addonArea();
    for (int i = 0; i < addonEntryCount(); ++i) {
        if (area[i].kind == kKindAddonEntry && area[i].name && std::strcmp(area[i].name, name) == 0) {
            return &area[i];
        }
    }
    return nullptr;
}

const char* statusTextForCommand(int command) {
    const BlockType* type = typeForCommand(command);
    return type && type->description ? type->description : "";
}

const char* paramLabel(const BlockType& type, int i) {
    // With paramCount 2, i may be 0 or 1; 2 already gives the empty text.
    if (type.paramDefs == nullptr || i < 0 || i >= type.paramCount) return "";
    const char* label = type.paramDefs[i].label;
    return label ? label : "";
}

double paramDefault(const BlockType& type, int i) {
    if (type.paramDefs == nullptr || i < 0 || i >= type.paramCount) return 0.0;
    return type.paramDefs[i].defaultValue;
}

}  // namespace dvx
