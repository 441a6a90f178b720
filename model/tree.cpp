// The open-compound stack, the post-order tree walk and the title path.
#include "model/tree.h"

#include <algorithm>

#include "model/catalogue/block_type.h"
#include "model/extensions.h"
#include "model/model_state.h"
#include "model/node.h"
#include "model/selection.h"
#include "model/shell_state.h"
#include "model/util/host.h"
#include "model/util/view.h"

namespace dvx {

TreeState& treeState() {
    static TreeState state;
    return state;
}

void resetTreeForTests() {
    TreeState& t = treeState();
    // Clears the marks through the stacked pointers, so those blocks must still be allocated here.
    for (int i = 0; i < t.openStack.curSize; ++i) {
        static_cast<Node*>(t.openStack.items[i])->flags &= ~kNodeExploded;
    }
    // The assignment below overwrites the items pointer, so the array has to be freed first.
    if (t.openStack.items) GFREE(t.openStack.items);
    t = TreeState{};
    // The level being edited goes back to the top with the stack.
    if (rootCompound()) setCurrentLevel(rootCompound());
}

int operateNodeTree(Node* block, NodeTreeFn fn, void* arg) {
    if (!block) return 0;
    List* members = compoundMembers(block);
    if (members) {
        ModelState& s = modelState();
        List* saved = s.currentMembers;
        // Members see no current member list while fn runs on them. The caller's list is back
        // before fn runs on the outermost block; a nested compound saved null, so its own fn call
        // still sees null.
        s.currentMembers = nullptr;
        // With members A, B, C and an fn that removes A, index 0 then holds B, so i stays 0 and B
        // comes next. The size is read again on each pass because the list may shrink.
        for (int i = 0; i < members->curSize;) {
            Node* member = static_cast<Node*>(members->items[i]);
            // The member's result is dropped, so fn cannot stop the walk through its return value.
            operateNodeTree(member, fn, arg);
            // Step on unless fn took the member out of the list.
            if (i < members->curSize && members->items[i] == member) ++i;
        }
        s.currentMembers = saved;
    }
    return fn(block, arg);
}

int openDepth() { return treeState().openStack.curSize; }

Node* innermostOpenCompound() {
    const List& stack = treeState().openStack;
    return stack.curSize ? static_cast<Node*>(stack.items[stack.curSize - 1]) : nullptr;
}

// Climbs the parent links, so the cost is the nesting depth. A null block or a null ancestor gives
// false.
bool isInSubtree(const Node* block, const Node* ancestor) {
    for (const Node* b = block; b; b = b->parent) {
        if (b == ancestor) return true;
    }
    return false;
}

namespace {

void copyScroll(std::int32_t* to, const std::int32_t* from) {
    std::copy(from, from + kScrollStateSize, to);
}

// Where the scroll state of a level is kept: the compound's record, or the
// top level's own store.
std::int32_t* scrollStoreOf(Node* compound) {
    CompoundExt* ext = compound ? compoundExt(compound) : nullptr;
    return ext ? ext->scroll : treeState().topLevelScroll;
}

void loadViewScroll(Node* compound) {
    TreeState& t = treeState();
    copyScroll(t.viewScroll, scrollStoreOf(compound));
    view().applyScroll(t.viewScroll);
}

// A rotated compound's connectors are drawn on the other sides from inside.
void flipConnectorsOf(Node* block) {
    // This toggles, so a second call undoes the first: openCompound flips on entry and goUp flips
    // back on exit. An unpaired call would leave the connectors on the wrong sides.
    List* sides[2] = {&block->inputs, &block->outputs};
    for (List* side : sides) {
        for (int i = 0; i < side->curSize; ++i) static_cast<Wart*>(side->items[i])->flags ^= kWartFlipped;
    }
    if (block->control) block->control->flags ^= kWartFlipped;
}

void showConnectorsOf(Node* c) { view().showCompoundConnectors(c); }
void hideConnectorsOf(Node* c) { view().hideCompoundConnectors(c); }

}  // namespace

bool openCompound(Node* c) {
    // The exploded flag keeps a compound from being stacked twice, and the root is refused because
    // an empty stack already stands for the top level.
    if (!c || c->kind != kKindCompound || (c->flags & kNodeExploded) || !compoundMembers(c) ||
        c == rootCompound()) {
        host().beep();
        return false;
    }
    TreeState& t = treeState();
    Node* previous = innermostOpenCompound();
    // Until loadViewScroll runs, viewScroll still describes the level being left, so it is saved
    // first. The previous compound was looked up before the push for the same reason; a null one
    // selects the top-level store.
    copyScroll(scrollStoreOf(previous), t.viewScroll);
    _ADDLISTMEMBER(&t.openStack, c);
    loadViewScroll(c);
    deselectAll();
    c->flags |= kNodeExploded;
    updateTitle();
    // Hiding works on the members of the current level, so it must come before setCurrentLevel;
    // showCurrentLevel must come after it, or the wrong level's windows would be handled.
    hideCurrentLevel();
    if (c->flags & kNodeRotated) flipConnectorsOf(c);
    if (previous) hideConnectorsOf(previous);
    setCurrentLevel(c);
    showConnectorsOf(c);
    showCurrentLevel();
    host().invalidateBlock(nullptr);
    return true;
}

bool goUp() {
    TreeState& t = treeState();
    if (t.openStack.curSize == 0) return false;
    // Blocks selected inside must not stay selected once their level is gone
    // from the canvas: an edit would act on blocks of another level.
    deselectAll();
    Node* popped = static_cast<Node*>(_REMOVELASTMEMBER(&t.openStack));
    // Saved before loadViewScroll below replaces viewScroll with the scroll state of the level
    // above.
    copyScroll(scrollStoreOf(popped), t.viewScroll);
    hideConnectorsOf(popped);
    popped->flags &= ~kNodeExploded;
    hideCurrentLevel();
    if (popped->flags & kNodeRotated) flipConnectorsOf(popped);
    Node* top = innermostOpenCompound();
    // An empty stack means the top level, whose members belong to the root compound.
    setCurrentLevel(top ? top : rootCompound());
    loadViewScroll(top);
    if (top) showConnectorsOf(top);
    updateTitle();
    showCurrentLevel();
    host().invalidateBlock(nullptr);
    return true;
}

// Each successful goUp pops one entry, so the loop ends. Leaving level by level also saves every
// scroll state and undoes every connector flip.
void closeAllCompounds() {
    while (goUp()) {
    }
}

std::string openCompoundPath() {
    const List& stack = treeState().openStack;
    std::string path;
    for (int i = 0; i < stack.curSize; ++i) {
        const Node* c = static_cast<const Node*>(stack.items[i]);
        // Open compounds named Motor and Gain give "::Motor.Gain". An unnamed one still adds its
        // separator, so an unnamed outer level gives "::.Gain".
        path += i == 0 ? "::" : ".";
        if (c->name) path += c->name;
    }
    return path;
}

}  // namespace dvx

namespace {
// Carries the C callback and its argument through the single void pointer of operateNodeTree. It
// can live on the caller's stack because the walk finishes before _OPERATENODETREE returns.
struct CWalk {
    DvxNodeTreeFn fn;
    void* arg;
};
int callCWalk(dvx::Node* block, void* walk) {
    CWalk* w = static_cast<CWalk*>(walk);
    return w->fn(reinterpret_cast<DvxNode*>(block), w->arg);
}
}  // namespace

extern "C" int _OPERATENODETREE(DvxNode* block, DvxNodeTreeFn fn, void* arg) {
    if (!fn) return 0;
    CWalk walk{fn, arg};
    return dvx::operateNodeTree(reinterpret_cast<dvx::Node*>(block), callCWalk, &walk);
}
