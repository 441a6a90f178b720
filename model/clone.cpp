// Deep copy of blocks and compounds, wiring of the copies and the renaming
// of copied variable writers.
#include "model/clone.h"

#include "model/util/on_unwind.h"

#include <cstring>
#include <string>
#include <unordered_set>
#include <vector>

#include "model/blocks.h"
#include "model/catalogue/block_type.h"
#include "model/connect.h"
#include "model/extensions.h"
#include "model/model_state.h"
#include "model/names.h"
#include "model/node.h"
#include "model/signal_record.h"
#include "model/util/messages.h"
#include "model/variables.h"
#include "model/wart_lookup.h"

namespace dvx {

namespace {

// Only these two bits pass from an original connector to its copy. The flip bit is redone by
// flipAllConnectors, and the other bits stay as the copy's own creation set them.
constexpr std::uint8_t kWireKindMarks = kWartVector | kWartScalar;

void copyConnectorMarks(Wart* to, const Wart* from) {
    if (!to || !from) return;
    if (from->label) to->label = from->label;
    // Both marks are cleared before the original's are merged in. A copy created with the scalar
    // mark whose original has the vector mark ends up vector only, never both.
    to->flags = static_cast<std::uint8_t>((to->flags & ~kWireKindMarks) | (from->flags & kWireKindMarks));
}

// Toggles rather than sets, so a second call would undo the first. It reaches only connectors that
// exist already, the control connector included.
void flipAllConnectors(Node* block) {
    for (List* side : {&block->inputs, &block->outputs}) {
        for (int i = 0; i < side->curSize; ++i) static_cast<Wart*>(side->items[i])->flags ^= kWartFlipped;
    }
    if (block->control) block->control->flags ^= kWartFlipped;
}

void copyParameters(Node* copy, const Node* original) {
    const int n = original->blockType ? original->blockType->paramCount : 0;
    // Each parameter takes two doubles, so a count of 3 copies six doubles. The copy has the same
    // block type, hence the same count.
    if (n > 0 && copy->params && original->params) {
        std::memcpy(copy->params, original->params, sizeof(double) * 2 * static_cast<std::size_t>(n));
    }
}

// Members of a compound are cloned into the copy's own member list, never
// into the level being edited.
struct MembersOffLevel {
    // Must stay the first field: the two saved values below are read through it, and fields are
    // initialized in declaration order.
    ModelState& s = modelState();
    List* savedMembers = s.currentMembers;
    bool savedMembership = s.levelMembershipEnabled;
    MembersOffLevel() {
        s.currentMembers = nullptr;
        s.levelMembershipEnabled = false;
    }
    // Also runs on an early exit or an unwind. For a nested compound the inner guard saves and
    // restores the switched-off state, and only the outermost one brings the real level back.
    ~MembersOffLevel() {
        s.currentMembers = savedMembers;
        s.levelMembershipEnabled = savedMembership;
    }
};

// A copy cut short by an unwind goes with the member copies it was given
// (a compound's): no other list holds them, and deleting the compound
// alone frees only its member list.
void giveBackCopy(Node* copy) {
    // Empties the member list from its end, depth first, so that each compound is already empty
    // when it is deleted itself.
    if (List* members = compoundMembers(copy)) {
        while (members->curSize > 0) giveBackCopy(static_cast<Node*>(_REMOVELASTMEMBER(members)));
    }
    deleteBlock(copy, false);
}

// Copies one block and, by calling itself, its members; `parentCopy` is null only for the
// outermost block. No wires are made here, because a source may not have been copied yet;
// wireClone does that afterwards through the `clone` fields.
Node* cloneInto(Node* block, Node* parentCopy) {
    Node* copy = createBlock(block->blockType, block->rect.left, block->rect.top,
                             block->inputs.curSize, block->outputs.curSize);
    if (!copy) return nullptr;
    // A copy cut short by an unwind is given back, with whatever members it
    // was given, rather than left to no list.
    OnUnwind giveBack([block, copy] {
        // Cleared before the copy is destroyed, so that wiring can't follow the field to a deleted
        // block.
        block->clone = nullptr;
        giveBackCopy(copy);
    });
    block->clone = copy;
    if (block->kind == kKindUnavailable) makeUnavailablePlaceholder(copy);
    copy->flags2 |= block->flags2 & kNodeUserBlock;
    copy->rect = block->rect;
    setBlockName(copy, block->name);
    // The bit is taken from the original in both directions: set when the original has it, cleared
    // when it doesn't, whatever createBlock chose.
    copy->flags = static_cast<std::uint8_t>((copy->flags & ~kNodeMember) | (block->flags & kNodeMember));
    if (parentCopy) {
        copy->parent = parentCopy;
    } else if (!block->parent || block->parent == currentCompound()) {
        copy->parent = currentCompound();
    } else {
        // A block whose parent was not cloned lands in the current compound.
        copy->parent = block->parent->clone ? block->parent->clone : currentCompound();
    }
    // Has to come before the rotation step below, which flips the control connector along with the
    // others.
    if (block->control) copyConnectorMarks(addControlConnector(copy), block->control);
    for (int port = 1; port <= block->inputs.curSize; ++port)
        copyConnectorMarks(inputWart(copy, port), inputWart(block, port));
    for (int port = 1; port <= block->outputs.curSize; ++port)
        copyConnectorMarks(outputWart(copy, port), outputWart(block, port));
    // The marks copied above leave the flip bit alone, so one toggle here turns the connectors
    // from their state at creation.
    if (block->flags & kNodeRotated) {
        copy->flags |= kNodeRotated;
        flipAllConnectors(copy);
    }

    if (List* members = compoundMembers(block)) {
        CompoundExt* from = compoundExt(block);
        CompoundExt* to = compoundExt(copy);
        std::memcpy(to->scroll, from->scroll, sizeof to->scroll);
        List* copyMembers = compoundMembers(copy);
        // Lasts to the end of this branch, so the hooks below run with the level's switches
        // restored.
        MembersOffLevel offLevel;
        for (int i = 0; i < members->curSize; ++i) {
            Node* memberCopy = cloneInto(static_cast<Node*>(members->items[i]), copy);
            if (!memberCopy) break;
            // Until the member list holds it, the member copy is nobody's.
            OnUnwind giveBackMember([memberCopy] { giveBackCopy(memberCopy); });
            _ADDLISTMEMBER(copyMembers, memberCopy);
        }
    }
    // A compound's record and members are copied above; its hooks and the
    // side data copy only what other modules keep for it.
    if (const auto copyRecord = behaviorOf(block).extension.copy) copyRecord(copy, block);
    if (const auto copySideData = blockSideDataHooks().copy) copySideData(copy, block);
    if (!compoundMembers(block)) copyParameters(copy, block);
    sizeBlock(copy);
    return copy;
}

// The connector of `copy` that stands where `w` stands on its owner.
Wart* counterpart(const Wart* w, Node* copy) {
    // Null when the source's owner was not copied; wireFrom then makes no wire.
    if (!copy) return nullptr;
    // The control connector is held outside the input and output lists, so it is recognized by
    // address and not by port.
    if (w == w->owner->control) return copy->control;
    // The side comes from the connector itself, because a source can be an input: inside a
    // compound, its input 2 feeds members, and the copy's members need input 2 of the compound's
    // copy.
    return getWart(copy, w->port, (w->flags & kWartIsInput) ? CON_INPUT : CON_OUTPUT);
}

void wireFrom(Wart* original, Wart* copyInput, Node* sourceCopy) {
    Wart* from = counterpart(original->source, sourceCopy);
    // An input that already has a source is left as it is, so wiring the same block twice adds no
    // duplicate target. The raw link is enough, as the marks were copied with the connectors.
    if (from && copyInput && !copyInput->source) linkWire(from, copyInput);
}

// `accept` is asked about the original source's owner, before its clone is looked up. An accepted
// owner without a copy still gives no wire.
template <typename Accept>
void wireInputs(Node* block, Accept accept) {
    Node* copy = block->clone;
    auto wireOne = [&](Wart* in, Wart* copyIn) {
        if (!in || !in->source) return;
        Node* sourceOwner = in->source->owner;
        if (!accept(sourceOwner)) return;
        wireFrom(in, copyIn, sourceOwner->clone);
    };
    if (block->control) wireOne(block->control, copy->control);
    for (int port = 1; port <= block->inputs.curSize; ++port)
        wireOne(inputWart(block, port), inputWart(copy, port));
}

// Needs `compound->clone` to be set; both callers check it first. The compound's own inputs are
// fed from outside and are left to wireInputs on the compound, while its outputs are fed from
// inside and are handled here.
void wireCompoundInside(Node* compound) {
    Node* copy = compound->clone;
    for (int port = 1; port <= compound->outputs.curSize; ++port) {
        Wart* out = outputWart(compound, port);
        if (!out->source) continue;
        Node* inner = out->source->owner;
        if (!inner->clone) {
            _DEBMSG("nodeConn: %s(%lx),%c.%d->%s(%lx),%c.%d", nodeName(inner),
                    static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(inner)), 'o',
                    out->source->port, nodeName(compound),
                    static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(compound)), 'o', port);
            DVX_ASSERT_TEXT(inner->clone, "n2->clone");
            continue;
        }
        wireFrom(out, outputWart(copy, port), inner->clone);
    }
    List* members = compoundMembers(compound);
    for (int i = 0; i < members->curSize; ++i) {
        Node* member = static_cast<Node*>(members->items[i]);
        if (!member->clone) continue;
        // Inside a compound every wire comes from a sibling or from the
        // compound's own connectors, all of which were copied with it.
        wireInputs(member, [compound](const Node* owner) {
            return owner == compound || owner->parent == compound;
        });
        if (compoundMembers(member)) wireCompoundInside(member);
    }
}

// ---- variables -----------------------------------------------------------

bool isLocalName(const char* name) { return name && name[0] == ':'; }

// Judged by the wire on input 1, so copies must be wired before fixCopiedVariables can tell
// writers from readers.
bool isWriter(const Node* v) {
    Wart* in1 = inputWart(v, 1);
    return in1 && in1->source;
}

bool sameText(const char* a, const char* b) {
    return std::strcmp(a ? a : "", b ? b : "") == 0;
}

void collectVariables(Node* block, std::vector<Node*>& out) {
    if (isVariableKind(block->kind)) out.push_back(block);
    if (List* members = compoundMembers(block)) {
        for (int i = 0; i < members->curSize; ++i) collectVariables(static_cast<Node*>(members->items[i]), out);
    }
}

// The id is that of the copy's parent: "speed" or "speed@12" inside compound 40 both become
// "speed@40". With no parent, or a parent id of 0, the result is "speed@".
std::string renamedWriterName(const Node* writer) {
    std::string name = writer->name ? writer->name : "";
    const auto at = name.find('@');
    if (at != std::string::npos) name.resize(at);
    name += '@';
    const int parentId = writer->parent ? writer->parent->id : 0;
    if (parentId != 0) name += std::to_string(parentId);
    return name;
}

// Gives `writer` and every not yet renamed variable of `scope` with the
// writer's name the new name; with `linkToDiagram` they share one new record.
void renameGroup(Node* writer, const std::vector<Node*>& scope, bool linkToDiagram,
                 std::unordered_set<Node*>& renamed) {
    // Held as a separate string because the writer is itself renamed in the loop below.
    const std::string oldName = writer->name ? writer->name : "";
    const std::string newName = renamedWriterName(writer);
    std::vector<Node*> group;
    for (Node* v : scope) {
        // Skipping renamed variables keeps one writer from taking over another's group; variables
        // of another kind stay apart even with the same text.
        if (renamed.count(v) || v->kind != writer->kind || !sameText(v->name, oldName.c_str())) continue;
        group.push_back(v);
    }
    for (Node* v : group) {
        setBlockName(v, newName.c_str());
        renamed.insert(v);
    }
    if (!linkToDiagram) return;
    SignalRecord* record = makeSignalRecord(writer);
    for (Node* v : group) {
        if (v != writer) shareSignalRecord(v, record);
    }
}

}  // namespace

Node* cloneBlock(Node* block) { return block ? cloneInto(block, nullptr) : nullptr; }

void wireClone(Node* block, bool onlyMarked) {
    if (!block || !block->clone) return;
    wireInputs(block, [onlyMarked](const Node* owner) {
        // This filter covers only the block's own inputs; wires inside a compound are all remade
        // whatever the marks.
        return !onlyMarked || (owner->flags2 & kNodeDetached);
    });
    if (compoundMembers(block)) wireCompoundInside(block);
}

int cloneGroup(const List& originals, List& copies) {
    int made = 0;
    for (int i = 0; i < originals.curSize; ++i) {
        // Clears leftovers of an earlier copy. If cloning stops at the third of five blocks, the
        // last three keep a null clone, and wires from them are dropped instead of leading to an
        // old copy.
        static_cast<Node*>(originals.items[i])->clone = nullptr;
    }
    for (int i = 0; i < originals.curSize; ++i) {
        Node* copy = cloneBlock(static_cast<Node*>(originals.items[i]));
        if (!copy) break;
        OnUnwind giveBack([copy] { giveBackCopy(copy); });
        _ADDLISTMEMBER(&copies, copy);
        ++made;
    }
    // A separate pass, since a block may be fed by one that stands later in the list.
    for (int i = 0; i < made; ++i) wireClone(static_cast<Node*>(originals.items[i]), true);
    return made;
}

// Works in two rounds: first writers inside each copied compound are renamed with their readers,
// then the variables left over are linked to the diagram and conflicting writers renamed.
// `renamed` is shared by both, so no variable is renamed twice.
void fixCopiedVariables(const List& copies, bool linkToDiagram) {
    std::unordered_set<Node*> renamed;
    std::vector<Node*> all;
    for (int i = 0; i < copies.curSize; ++i) {
        Node* copy = static_cast<Node*>(copies.items[i]);
        std::vector<Node*> inside;
        collectVariables(copy, inside);
        all.insert(all.end(), inside.begin(), inside.end());
        // A variable copied on its own keeps its name in this round; only a conflict found below
        // can change it.
        if (!compoundMembers(copy)) continue;
        for (Node* v : inside) {
            if (!renamed.count(v) && isWriter(v) && !isLocalName(v->name) && v->name && v->name[0])
                renameGroup(v, inside, linkToDiagram, renamed);
        }
    }
    if (!linkToDiagram) return;

    beginCollectingVariableConflicts();
    for (Node* v : all) {
        if (!renamed.count(v)) linkVariableByName(v);
    }
    const List& setAside = modelState().setAsideVariables;
    // Copied out while collecting is still on, so the loop below does not depend on the model's
    // list afterwards.
    std::vector<Node*> writers(reinterpret_cast<Node**>(setAside.items),
                               reinterpret_cast<Node**>(setAside.items) + setAside.curSize);
    endCollectingVariableConflicts();
    for (Node* v : writers) {
        // Renaming covers the variables of that name in all copies. When two writers of one name
        // and kind were set aside, the first call renames both and the second is skipped.
        if (!renamed.count(v)) renameGroup(v, all, true, renamed);
    }
}

}  // namespace dvx
