// Dissolve Compound: the members move up one level and every wire through
// the compound's connectors is joined again end to end.
#include "model/compound.h"

#include <vector>

#include "model/blocks.h"
#include "model/catalogue/block_type.h"
#include "model/connect.h"
#include "model/edit.h"
#include "model/edit_menu.h"
#include "model/extensions.h"
#include "model/history.h"
#include "model/model_lists.h"
#include "model/model_state.h"
#include "model/node.h"
#include "model/edits/compound_edits.h"
#include "model/shell_state.h"
#include "model/tree.h"
#include "model/tree_view.h"
#include "model/util/host.h"
#include "model/util/list.h"

namespace dvx {

namespace {

// Joins the wire through connector k: its source feeds k's targets
// directly. A connector without a source leaves its targets unconnected.
void joinThrough(Wart* k) {
    if (!k) return;
    std::vector<Wart*> targets(reinterpret_cast<Wart**>(k->targets.items),
                               reinterpret_cast<Wart**>(k->targets.items) + k->targets.curSize);
    Wart* s = k->source;
    if (s) unlinkWire(k);
    for (Wart* t : targets) {
        unlinkWire(t);
        if (s) linkWire(s, t);
    }
}

}  // namespace

bool dissolveCompound(Node* c) { return applyNew<DissolveCompound>(c); }

bool DissolveCompound::apply() {
    Node* c = compound;
    List* members = compoundMembers(c);
    if (!members || c == rootCompound() || (c->flags & kNodeExploded)) {
        host().beep();
        return false;
    }
    Node* parent = c->parent ? c->parent : rootCompound();
    List* parentMembers = compoundMembers(parent);
    for (int i = 0; i < members->curSize; ++i) {
        Node* member = static_cast<Node*>(members->items[i]);
        member->parent = parent;
        if (parentMembers) _ADDLISTMEMBER(parentMembers, member);
    }
    for (int i = 0; i < c->inputs.curSize; ++i) joinThrough(static_cast<Wart*>(c->inputs.items[i]));
    for (int i = 0; i < c->outputs.curSize; ++i) joinThrough(static_cast<Wart*>(c->outputs.items[i]));
    joinThrough(c->control);

    Node* top = innermostOpenCompound();
    setCurrentLevel(top ? top : rootCompound());
    updateTitle();

    forgetBlockInEditState(c);
    freeListItems(members);
    c->flags &= ~kNodeExploded;
    hideBlockWindow(c);
    if (List* level = currentMemberList()) removeFromBack(level, c);
    deleteBlock(c, true);
    hideCurrentLevel();
    showCurrentLevel();
    host().invalidateBlock(nullptr);
    updateEditMenu();
    return true;
}

}  // namespace dvx
