// The model's state record: the global block table, the output-block list,
// the level being edited (root compound, current compound and its member
// list), the system variable blocks and the switches that change how blocks
// are registered and how signals are resolved.
//
// Start-up calls initModel() once the catalogue exists; program end (and the
// tests) call shutdownModel(), which destroys every block the model owns.
#pragma once

#include "dravex.h"
#include "model/util/list.h"

namespace dvx {

struct Node;

// A diagram holds at most as many blocks as globalNodes can list (memory
// runs out long before).
constexpr int kMaxBlocks = kListMaxMembers;

// The six system variables, in this order (index 0..5).
constexpr int kSystemVariableCount = 6;
enum SystemVariable : int {
    kSysFirstPass = 0,
    kSysLastPass = 1,
    kSysRunCount = 2,
    kSysTimeStep = 3,
    kSysTimeStart = 4,
    kSysTimeEnd = 5,
};
extern const char* const kSystemVariableNames[kSystemVariableCount];

struct ModelState {
    // Every registered block at all levels, in id order (id = position + 1).
    // The system variables, the zero const, the root compound and detached
    // blocks are not in it.
    List globalNodes{};
    // Registered blocks without output ports, except compounds, comments and
    // wire labels (kinds 12, 15, 16).
    List outputBlocks{};

    // The compound whose member list holds the top-level blocks. Never
    // registered, never shown, empty name, no connectors.
    Node* rootCompound = nullptr;
    // The level shown and edited; new blocks join its member list.
    Node* currentCompound = nullptr;
    // Member list of the current level; null while a tree walk runs with
    // "no current member list" (then registration joins no level).
    List* currentMembers = nullptr;

    // "$firstPass" ... "$timeEnd": const blocks with one output, found by
    // name like variables; the run control writes their out values.
    Node* systemVariables[kSystemVariableCount] = {};
    // An unnamed const block of value 0 standing for an unconnected input in
    // state lists.
    Node* zeroConst = nullptr;

    // Set while the system variables and the root are created: blocks are
    // not registered and the diagram is not marked modified.
    bool creatingSystemBlocks = false;
    // Off: createBlock does not register the new block at all (copies made
    // into the clipboard).
    bool registrationEnabled = true;
    // Off: registration puts the block in globalNodes but in no member list
    // and leaves `member` clear (paste places the blocks itself).
    bool levelMembershipEnabled = true;

    // Signal resolution follows variables to their writer (on by default;
    // the code generator turns it off while it emits variables).
    bool followVariables = true;
    // Nesting depth of vector resolution (at most 100 bundle steps).
    int vectorDepth = 0;

    // While a clone is wired, a variable that would be a second writer of
    // its name is set aside here for renaming instead of losing its wire.
    bool collectVariableConflicts = false;
    List setAsideVariables{};
};

ModelState& modelState();

// Creates the six system variables, the zero const and the root compound,
// and makes the root the current level. Needs the catalogue ("const",
// "Compound"). Calling it again when the model exists does nothing.
void initModel();

// Destroys every block of globalNodes (last first), the system variables,
// the zero const and the root compound; frees the model's lists and resets
// every switch. Blocks held elsewhere (clipboard, undo) are not touched.
void shutdownModel();

// shutdownModel() then initModel(): a fresh, empty diagram for a test.
void resetModelForTests();

// Shorthands.
inline List& globalNodes() { return modelState().globalNodes; }
inline List& outputBlocks() { return modelState().outputBlocks; }
inline Node* rootCompound() { return modelState().rootCompound; }
inline Node* currentCompound() { return modelState().currentCompound; }
inline List* currentMemberList() { return modelState().currentMembers; }
inline int blockCount() { return modelState().globalNodes.curSize; }

// Switches block registration and/or level membership off for a scope (an
// edit that builds blocks outside the diagram: Copy, Paste, re-attaching,
// the diagram reader) and gives the values it found back however the scope
// ends, also when an out-of-memory or Abort unwinds through it. Left off,
// every later block would get id 0 and be missing from globalNodes and
// from the saved file.
enum ModeSwitch : unsigned {
    kSwitchRegistration = 1u << 0,
    kSwitchLevelMembership = 1u << 1,
};
class ModeSwitchesOff {
public:
    explicit ModeSwitchesOff(unsigned switches);
    ~ModeSwitchesOff();
    ModeSwitchesOff(const ModeSwitchesOff&) = delete;
    ModeSwitchesOff& operator=(const ModeSwitchesOff&) = delete;

private:
    bool savedRegistration_;
    bool savedMembership_;
};

// Makes `compound` the current level: current compound := compound, current
// member list := its member list (null when it has none). Null means the
// root compound.
void setCurrentLevel(Node* compound);

}  // namespace dvx
