// Lookup of catalogue entries by name, by menu command and by position, and
// the registration point for evaluation routines.
#include <cstring>
#include <string_view>
#include <unordered_map>

#include "model/catalogue/addon_area.h"
#include "model/catalogue/block_behavior.h"
#include "model/catalogue/blocks_menu.h"
#include "model/catalogue/catalogue_tables.h"

namespace dvx {

// Answers questions about catalogue entries, using an entry's address as its identity and its name
// as the key for lookups. Position, control-entry and group-title tests work from the address
// within the main table. Name lookups share one index, built on first use, whose pointers lead to
// the table entries themselves, so a routine attached by name shows up for every holder of that
// entry.
const BlockType* mainCatalogue() { return gMainCatalogue; }
const BlockType* vectorCatalogue() { return gVectorCatalogue; }
int vectorCatalogueSize() { return kVectorCatalogueSize; }
const BlockType& compoundBlockType() { return gCompoundType; }

void evaluateNothing(Node*) {}

// The address decides, not the contents: a copy of a main-table entry gives -1.
int mainCataloguePosition(const BlockType* type) {
    if (type < gMainCatalogue || type >= gMainCatalogue + kMainCatalogueSize) return -1;
    return static_cast<int>(type - gMainCatalogue);
}

bool isControlEntry(const BlockType* type) {
    return mainCataloguePosition(type) >= 0 && type->name == nullptr;
}

bool isGroupTitle(const BlockType* type) {
    int pos = mainCataloguePosition(type);
    // Position 0 has no entry before it, so it must not reach the read of pos - 1.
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
// The names are fixed tables, so the index is built once; the first entry
// of a name wins, as a walk of the table would find it. Every block record
// of a diagram file is looked up here.
struct NameIndex {
    // The keys view the entries' own name text without copying it, so those strings must stay
    // unchanged as long as the index lives.
    std::unordered_map<std::string_view, BlockType*> main;
    std::unordered_map<std::string_view, BlockType*> vector;
};

const NameIndex& nameIndex() {
    static const NameIndex index = [] {
        NameIndex built;
        // emplace leaves an existing key alone, which is what makes the first entry of a name win.
        for (BlockType& entry : gMainCatalogue)
            if (entry.name && !isGroupTitle(&entry)) built.main.emplace(entry.name, &entry);
        for (BlockType& entry : gVectorCatalogue)
            if (entry.name) built.vector.emplace(entry.name, &entry);
        return built;
    }();
    return index;
}

BlockType* findBuiltInType(const char* name, bool includeVector) {
    const NameIndex& index = nameIndex();
    if (auto it = index.main.find(name); it != index.main.end()) return it->second;
    if (includeVector) {
        if (auto it = index.vector.find(name); it != index.vector.end()) return it->second;
    }
    return nullptr;
}

}  // namespace

// Ignores whether the vector menu is present, so vector types can get their routines before that
// menu is added.
BlockType* builtInTypeNamed(const char* name) { return name ? findBuiltInType(name, true) : nullptr; }

bool setEvaluate(const char* typeName, EvaluateFn fn) {
    BlockType* entry = builtInTypeNamed(typeName);
    if (entry == nullptr) return false;
    entry->evaluate = fn;
    noteEvaluate(entry, fn);
    return true;
}

const BlockType* findBlockType(const char* name) {
    if (name == nullptr) return nullptr;
    // The compound entry lies outside both tables, so it is matched before the index is asked.
    if (std::strcmp(name, gCompoundType.name) == 0) return &gCompoundType;
    return findBuiltInType(name, vectorMenuPresent());
}

const BlockType* findAddonBlockType(const char* name) {
    if (name == nullptr) return nullptr;
    const BlockType* area = addonArea();
    for (int i = 0; i < addonEntryCount(); ++i) {
        // The kind test passes over add-on group titles, which have kind 16 and may share a
        // block's name.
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
    // With paramCount 2, indexes 0 and 1 pass and 2 gives "". Null paramDefs is tested separately
    // because paramCount may still be above 0.
    if (type.paramDefs == nullptr || i < 0 || i >= type.paramCount) return "";
    const char* label = type.paramDefs[i].label;
    return label ? label : "";
}

double paramDefault(const BlockType& type, int i) {
    if (type.paramDefs == nullptr || i < 0 || i >= type.paramCount) return 0.0;
    return type.paramDefs[i].defaultValue;
}

}  // namespace dvx
