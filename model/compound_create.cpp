// Create Compound: the selection becomes a compound block's member list;
// every wire that crosses the new boundary is routed through a new
// pass-through connector of the compound.
#include "model/compound.h"
#include "model/edits/compound_edits.h"

#include <vector>

#include "model/blocks.h"
#include "model/catalogue/block_type.h"
#include "model/catalogue/catalogue.h"
#include "model/connect.h"
#include "model/edit.h"
#include "model/edit_menu.h"
#include "model/extensions.h"
#include "model/history.h"
#include "model/model_lists.h"
#include "model/model_state.h"
#include "model/node.h"
#include "model/shell_state.h"
#include "model/signal_record.h"
#include "model/tree_view.h"
#include "model/util/host.h"
#include "model/util/list.h"
#include "model/util/view.h"
#include "model/variables.h"

namespace dvx {

namespace {

bool isSelectedBlock(const Node* block) { return block->flags & kNodeSelected; }

// A local variable moving into the new compound leaves the group of its old
// level. When it was that group's writer, the group's record still names
// the wire it takes along (now through the compound's input): the record
// forgets it, so the variables left behind are unassigned.
void leaveOuterLocalGroup(Node* v) {
    SignalRecord* record = signalRecord(v);
    const Wart* in1 = v->inputs.curSize > 0 ? static_cast<const Wart*>(v->inputs.items[0]) : nullptr;
    if (record && record->refCount > 1 && in1 && in1->source && record->source == in1->source)
        record->source = nullptr;
    makeSignalRecord(v);
}

void routeInputs(Node* compound, Node* block) {
    const bool variable = block->kind == kKindVariable;
    for (int i = 0; i < block->inputs.curSize; ++i) {
        Wart* w = static_cast<Wart*>(block->inputs.items[i]);
        if (variable && !w->source) break;
        if (w->source && isSelectedBlock(w->source->owner)) continue;
        insertPassThroughConnector(addConnector(compound, true), w);
    }
}

void routeOutputs(Node* compound, Node* block) {
    const bool variable = block->kind == kKindVariable;
    for (int i = 0; i < block->outputs.curSize; ++i) {
        Wart* w = static_cast<Wart*>(block->outputs.items[i]);
        bool feedsOutside = w->targets.curSize == 0;
        for (int k = 0; k < w->targets.curSize && !feedsOutside; ++k)
            feedsOutside = !isSelectedBlock(static_cast<Wart*>(w->targets.items[k])->owner);
        if (variable && w->targets.curSize == 0) continue;
        if (feedsOutside) insertPassThroughConnector(addConnector(compound, false), w);
    }
}

// Top edge of the inner block a compound connector leads to.
int innerTop(const Wart* c, bool input) {
    const Wart* inner = input ? (c->targets.curSize ? static_cast<const Wart*>(c->targets.items[0]) : nullptr)
                              : c->source;
    return inner ? inner->owner->rect.top : 0;
}

void sortSide(List& side, bool input) {
    // Stable exchange sort: only neighbours out of order trade places.
    for (int pass = 0; pass + 1 < side.curSize; ++pass) {
        for (int i = 0; i + 1 < side.curSize - pass; ++i) {
            Wart* a = static_cast<Wart*>(side.items[i]);
            Wart* b = static_cast<Wart*>(side.items[i + 1]);
            if (innerTop(a, input) > innerTop(b, input)) {
                side.items[i] = b;
                side.items[i + 1] = a;
            }
        }
    }
    for (int i = 0; i < side.curSize; ++i) static_cast<Wart*>(side.items[i])->port = static_cast<std::uint8_t>(i + 1);
}

}  // namespace

void insertPassThroughConnector(Wart* c, Wart* w) {
    if (!c || !w) return;
    c->flags |= kWartPassThrough;
    if (w->flags & kWartVector) c->flags |= kWartVector;
    if (c->flags & kWartIsInput) {
        if (Wart* s = w->source) {
            unlinkWire(w);
            linkWire(s, c);
        }
        linkWire(c, w);
        return;
    }
    std::vector<Wart*> outside;
    for (int k = 0; k < w->targets.curSize; ++k) {
        Wart* t = static_cast<Wart*>(w->targets.items[k]);
        if (!isSelectedBlock(t->owner)) outside.push_back(t);
    }
    for (Wart* t : outside) {
        unlinkWire(t);
        linkWire(c, t);
    }
    linkWire(w, c);
}

void orderCompoundConnectors(Node* compound) {
    sortSide(compound->inputs, true);
    sortSide(compound->outputs, false);
}

Node* createCompoundFromSelection() {
    auto edit = std::make_shared<CreateCompound>();
    applyEdit(edit);
    return edit->made;
}

bool CreateCompound::apply() {
    List& group = candidateGroup();
    if (group.curSize == 0) {
        _WINMSG("No nodes in group");
        return false;
    }
    const Node* first = static_cast<const Node*>(group.items[0]);
    Node* compound = createBlock(&compoundBlockType(), first->rect.left, first->rect.top, 0, 0);
    if (!compound) return false;
    if (!view().askCompoundName(compound)) {
        unregisterBlock(compound);
        destroyBlock(compound);
        return false;
    }

    for (int i = 0; i < group.curSize; ++i) {
        Node* block = static_cast<Node*>(group.items[i]);
        block->parent = compound;
        routeInputs(compound, block);
        routeOutputs(compound, block);
    }
    orderCompoundConnectors(compound);

    List* level = currentMemberList();
    for (int i = 0; i < group.curSize; ++i) {
        Node* block = static_cast<Node*>(group.items[i]);
        if (level) removeFromBack(level, block);
        // A local variable leaves the group of its old level.
        if (block->kind == kKindVariable && block->name && block->name[0] == ':') leaveOuterLocalGroup(block);
        hideBlockWindow(block);
        block->flags |= kNodeMember;
        block->flags &= ~kNodeSelected;
        forgetBlockInEditState(block);
    }

    // The selection becomes the member list.
    List* members = compoundMembers(compound);
    freeListItems(members);
    *members = group;
    group = List{};
    for (int i = 0; i < members->curSize; ++i) linkVariableByName(static_cast<Node*>(members->items[i]));

    sizeBlock(compound);
    showBlockWindow(compound);
    setDiagramModified(true);
    host().invalidateBlock(nullptr);
    updateEditMenu();
    made = compound;
    return true;
}

}  // namespace dvx
