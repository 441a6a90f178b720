// The model's state record, start-up of the system blocks and shutdown.
#include "model/model_state.h"

#include "model/blocks.h"
#include "model/catalogue/catalogue.h"
#include "model/extensions.h"
#include "model/util/list.h"
#include "model/util/messages.h"

namespace dvx {

// Keeps the whole model in one static record and builds and tears down the blocks that exist
// beside the user's diagram. initModel creates the root first, makes it the current level, then
// creates the system constants, pairing name i with slot i, so this order must match
// SystemVariable. shutdownModel destroys the blocks, frees the lists and puts the record back to
// its defaults, after which initModel can run again.
const char* const kSystemVariableNames[kSystemVariableCount] = {
    "$firstPass", "$lastPass", "$runCount", "$timeStep", "$timeStart", "$timeEnd",
};

ModelState& modelState() {
    static ModelState state;
    return state;
}

void setCurrentLevel(Node* compound) {
    ModelState& s = modelState();
    // Before the root exists, null leaves the current compound null as well.
    s.currentCompound = compound ? compound : s.rootCompound;
    s.currentMembers = compoundMembers(s.currentCompound);
    if (s.currentMembers) setListName(s.currentMembers, "group");
}

namespace {

Node* makeSystemConst(const BlockType* constType, const char* name, double value) {
    Node* block = createBlock(constType, 0, 0, 0, 1);
    if (!block) return nullptr;
    setBlockName(block, name);
    if (block->params) {
        // A single parameter takes two slots, the working value at 0 and the set value at 1, and
        // both must agree.
        block->params[0] = value;
        block->params[1] = value;
    }
    // The output is written too, so it can be read before any run has computed it.
    block->out.v.d = value;
    return block;
}

}  // namespace

void initModel() {
    ModelState& s = modelState();
    // The root marks an existing model; a second call would otherwise overwrite the pointers to
    // the live system blocks.
    if (s.rootCompound) return;
    setListName(&s.globalNodes, "globalNodes");
    // Must be set before the first createBlock and stay set until the last system block is made.
    s.creatingSystemBlocks = true;
    s.currentCompound = nullptr;
    s.rootCompound = createBlock(&compoundBlockType(), 0, 0, 0, 0);
    setCurrentLevel(s.rootCompound);
    const BlockType* constType = findBlockType("const");
    DVX_ASSERT_TEXT(constType, "findBlockType(\"const\")");
    if (constType) {
        for (int i = 0; i < kSystemVariableCount; ++i) {
            s.systemVariables[i] = makeSystemConst(constType, kSystemVariableNames[i], 0.0);
            // The block belongs to no level, so it keeps no parent.
            if (s.systemVariables[i]) s.systemVariables[i]->parent = nullptr;
        }
        s.zeroConst = makeSystemConst(constType, nullptr, 0.0);
        if (s.zeroConst) s.zeroConst->parent = nullptr;
    }
    s.creatingSystemBlocks = false;
}

void shutdownModel() {
    ModelState& s = modelState();
    // Registered blocks go while the root that holds the top level still exists.
    if (s.rootCompound) destroyAllRegisteredBlocks();
    for (Node*& system : s.systemVariables) {
        destroyBlock(system);
        system = nullptr;
    }
    destroyBlock(s.zeroConst);
    destroyBlock(s.rootCompound);
    freeListItems(&s.globalNodes);
    freeListItems(&s.outputBlocks);
    freeListItems(&s.setAsideVariables);
    // Comes last: the assignment overwrites the list pointers, so their arrays must already be
    // freed.
    s = ModelState{};
}

// The initialisers save both switches before the body clears the requested ones.
ModeSwitchesOff::ModeSwitchesOff(unsigned switches)
    : savedRegistration_(modelState().registrationEnabled),
      savedMembership_(modelState().levelMembershipEnabled) {
    ModelState& s = modelState();
    if (switches & kSwitchRegistration) s.registrationEnabled = false;
    if (switches & kSwitchLevelMembership) s.levelMembershipEnabled = false;
}

ModeSwitchesOff::~ModeSwitchesOff() {
    ModelState& s = modelState();
    // Restores what was found rather than true, so an inner scope ending leaves a switch off until
    // the outer scope ends.
    s.registrationEnabled = savedRegistration_;
    s.levelMembershipEnabled = savedMembership_;
}

void resetModelForTests() {
    shutdownModel();
    initModel();
}

}  // namespace dvx
