// The block catalogue: the main table (121 entries, control entries
// included), the vector table, the compound entry, the add-on area and the
// add-on library table; lookup by name and by menu command.
//
// Main table layout. An entry without a name is a control entry: it closes
// the current group and its kind says what follows (kKindOpenGroup: the next
// entry is a group title whose name becomes a Blocks sub-menu;
// kKindBackToMenu: the named entries after it go on the Blocks menu itself).
// The table ends with two entries that have neither name nor kind. Every
// entry, control entries included, owns the menu command 700 + position.
//
// The tables are constant except for the `evaluate` routines, which the
// block modules attach by name when the program starts, with their type's
// behaviour record (registerBlockBehavior, model/catalogue/block_behavior.h)
// or with setEvaluate() (an entry whose routine is still null makes the run
// loop report "Missing function for block %s").
#pragma once

#include "model/catalogue/block_type.h"
#include "model/util/command_numbers.h"

namespace dvx {

constexpr int kMainCatalogueSize = 121;
constexpr int kVectorCatalogueSize = 7;     // six blocks and a closing entry
constexpr int kAddonAreaSize = 64;
constexpr int kAddonLibrarySlots = 16;
constexpr int kFirstBlockCommand = kCmdFirstBlockType;     // main table position 0
constexpr int kFirstExtraCommand = 820;     // first number after the main table
constexpr int kLastBlockCommand = 999;

// Main-table positions used by name elsewhere.
constexpr int kBooleanGroupTitlePos = 21;

const BlockType* mainCatalogue();          // kMainCatalogueSize entries
const BlockType* vectorCatalogue();        // vectorCatalogueSize() entries
int vectorCatalogueSize();
const BlockType& compoundBlockType();

// The routine of the types whose evaluation does nothing (annotation,
// bundling, constraint and cost, userFunction, the vector blocks).
void evaluateNothing(Node* block);

// Attaches `fn` as the evaluation routine of the main- or vector-table type
// named `typeName` (group titles excluded). False when no such type exists.
bool setEvaluate(const char* typeName, EvaluateFn fn);

// True for a main-table entry without a name (closing or opening entry).
bool isControlEntry(const BlockType* type);

// True for a group title: the named main-table entry after a control entry
// of kind kKindOpenGroup, or the first entry of an add-on group.
bool isGroupTitle(const BlockType* type);

// True when a block can be made from `type`: it has a name, is not a control
// entry and is not a group title.
bool isCreatableType(const BlockType* type);

// Position of `type` in the main table, or -1.
int mainCataloguePosition(const BlockType* type);

// The type with this name: "Compound" gives the compound entry; else the
// first main-table entry of that name that is not a group title (so "DDE"
// finds the DDE block); else, while the vector menu is present, the vector
// table entry; else null.
const BlockType* findBlockType(const char* name);

// An add-on block entry (kind 66) of this name, or null. The diagram reader
// consults it after findBlockType for files of version 1.0 and later.
const BlockType* findAddonBlockType(const char* name);

// The catalogue entry behind a Blocks menu command: 700..819 the main table
// entry at command - 700 (control entries and group titles included, see
// isCreatableType); 820..999 the vector or add-on entry that was given that
// number when its menu item was appended. Null for any other number.
const BlockType* typeForCommand(int command);

// Status line text while the Blocks menu item `command` is highlighted: the
// entry's description, or "" when it has none (also for unknown commands).
const char* statusTextForCommand(int command);

// Label of parameter `i` of `type` for the parameter dialog ("" when the
// type has no labels) and its default value (0 without paramDefs).
const char* paramLabel(const BlockType& type, int i);
double paramDefault(const BlockType& type, int i);

}  // namespace dvx
