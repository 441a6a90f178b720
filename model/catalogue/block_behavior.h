// What a block type does, in one record per type: the routine that
// evaluates a block and its step-table form, what ordering precomputes for
// it, its run-start, store, snapshot and end-of-run steps, its extension
// record (create, copy, release, caption), its connector rules, its C
// form (model/catalogue/c_form.h), its face (size rule and painter), the
// dialog its parameter gesture opens and the family of its records in the
// diagram file.
//
// A type's own file fills one BlockBehavior and registers it once with
// registerBlockBehavior() under the type's catalogue name (installCore()
// calls the registration functions at start-up). Everyone who needs to know
// what a block does asks behaviorOf(block): block creation and destruction,
// cloning, captions, the connector commands, the ordering, the run control
// and whoever writes C for it (its C form). The catalogue entry's `evaluate` is kept equal to the record's,
// since the step tables and the missing-routine check read it there.
//
// Every built-in type has a record of its own; the kind-wide forms
// (forEachBehaviorOfKind, setKindHooks in model/extensions.h) remain for
// the tests that swap one kind's hooks, and setEvaluate for the tests that
// swap one type's routine.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "model/catalogue/block_presentation.h"
#include "model/catalogue/block_type.h"
#include "model/catalogue/c_form.h"

namespace dvx {

struct Node;
struct CompiledBlock;
class CFormText;

using BlockStep = void (*)(Node* block);

// A type's evaluation written against the narrow view of its block
// (engine/block_run_view.h): inputs, outputs, working parameters, run state.
struct BlockRunView;
using ViewRoutine = void (*)(const BlockRunView& view);

// A type's evaluation written against its step-table entry (see
// BlockRunSteps::compile, and CompiledBlock in engine/execution_lists.h).
using CompiledStep = void (*)(const CompiledBlock& entry);

// The run steps of a type.
struct BlockRunSteps {
    // Run start. For kinds that use the common run-start step
    // (kindUsesCommonRunStart) it runs before that step; for the others it
    // is the whole run start. The state blocks (kinds 5-7) are initialised
    // by the integration module and need no entry.
    BlockStep runStart = nullptr;
    // End of run (flush an export, save weights, keep a display's value).
    BlockStep runEnd = nullptr;
    // Unit delays: the store step after an evaluation pass in which some
    // unit delay latched.
    BlockStep store = nullptr;
    // Snap States: make the current state vector the block's initial state
    // (linear blocks; state blocks and unit delays are handled by the
    // command itself).
    BlockStep snapState = nullptr;
    // Called by every ordering for each block of the evaluated lists once
    // its inputs are resolved: precomputes what the evaluation would
    // otherwise look up at every step (the summing junction's input signs).
    // Whoever changes such data between orderings calls it again.
    BlockStep resolve = nullptr;
    // Called by every ordering after `resolve`, for each block of the
    // compiled lists: the type's CompiledStep for this block, or null when
    // the block is evaluated by its catalogue routine. The hook sets in
    // `entry` what the step reads besides `block` (direct inputs `a`, `b`,
    // `data`); the entry's `in` is not yet valid then (read the block's
    // inSignals). A type returns a step only when the block's routine is
    // the one the step stands for.
    CompiledStep (*compile)(Node* block, CompiledBlock& entry) = nullptr;
    // A compiled run's C text for an entry of this type whose `run` is the
    // form `compile` gave it (engine/compiled_run.h): the same arithmetic in
    // the same order. False: the entry is called back. Only the types whose
    // compiled text follows their step form rather than their C form
    // (BlockBehavior::cForm) have one; it is tried first.
    bool (*cForm)(const CompiledBlock& entry, CFormText& c) = nullptr;
};

// The extension record of a type: without hooks a block gets none (`ext`
// stays null until its routines make one).
struct ExtensionHooks {
    // Called at the end of creation, once kind, sigType, flags, the default
    // name, the parameters, the connectors and the signal record are set and
    // before the block is sized and registered: allocate block->ext (GALLOC)
    // and fill in the defaults. The block's catalogue entry is
    // block->blockType (a strip chart has blockType->kind 2 while
    // block->kind is already 1; an add-on block has kind 65, blockType->kind
    // 66 and `userBlock` set).
    void (*create)(Node* block) = nullptr;
    // Called during destruction: free block->ext and everything it owns,
    // and set block->ext to null. Without it a non-null ext is GFREE'd.
    void (*release)(Node* block) = nullptr;
    // Copies the record of `original` into the fresh block `copy` (which
    // already went through `create`), emptying run-time buffers.
    void (*copy)(Node* copy, const Node* original) = nullptr;
    // Optional caption text (the text drawn in the block). Return true and
    // fill `out` to override the default caption rule.
    bool (*caption)(const Node* block, std::string& out) = nullptr;
};

// Connector rules of a type. `ownConnectorRules` false leaves the input
// limits to the kind's rules (model/connector_rules.cpp); the labels are
// always the type's.
struct ConnectorRules {
    static constexpr int kUnlimited = 255;   // ports are numbered in 8 bits
    bool ownConnectorRules = false;
    // Most inputs "add input" allows; 0: never adds one.
    int inputLimit = 0;
    // Fewest inputs "remove input" leaves; -1: never removes one.
    int inputMinimum = -1;
    // The character drawn on input tab `port` (1-based) of a new connector,
    // or 0; null: no labels (whether or not the type has limits of its own).
    std::uint8_t (*inputLabel)(int port) = nullptr;
};

struct BlockBehavior {
    // Evaluation once per pass (catalogue `evaluate`).
    EvaluateFn evaluate = nullptr;
    // The same evaluation on the block's view, for types converted to it
    // (their `evaluate` is then evaluateThroughView<runView>): the step
    // tables call it with a view built at the ordering.
    ViewRoutine runView = nullptr;
    BlockRunSteps run = {};
    ExtensionHooks extension = {};
    ConnectorRules connectors = {};
    // The type's C form (model/catalogue/c_form.h), for generated programs,
    // embedded models and compiled runs.
    CForm cForm = {};
    // How its face is sized and drawn, and which dialog a double-click
    // opens (model/catalogue/block_presentation.h).
    BlockFace face = {};
    BlockDialog dialog = BlockDialog::unset;
    // The title of that dialog where types share one (data file, exchange
    // link); null: the dialog's own title.
    const char* dialogTitle = nullptr;
    // The child widget of its view and its own gestures (BlockGesture flags).
    BlockWidget widget = BlockWidget::none;
    std::uint8_t gestures = kNoGestures;
    // The block-type records it keeps in the diagram file beyond the
    // common block record.
    BlockFileRecords file = {};
};

// Makes `behavior` the whole record of the main- or vector-table type named
// `typeName` (group titles excluded), or of the compound entry
// (compoundBlockType().name), and its routine the entry's `evaluate`.
// False when no such type exists.
bool registerBlockBehavior(const char* typeName, const BlockBehavior& behavior);

// The record of a catalogue entry (main table, vector table or compound
// entry); an add-on entry gives the record of the blocks it makes
// (userFunction's). Never null.
const BlockBehavior& blockBehavior(const BlockType* type);

// The record that serves `block`: its catalogue entry's, or the record of
// its kind for a block whose kind no longer matches its entry (kind 255,
// add-on blocks) or that has none.
const BlockBehavior& behaviorOf(const Node* block);

// The record of the first creatable type of `kind` (as blocks carry kinds:
// a strip chart's is 1, an add-on block's 65), or of a type-less record
// for a kind no built-in type has (255).
const BlockBehavior& kindBehavior(int kind);

// The kind-wide registration: `fill` is applied to the record of every
// creatable built-in type whose blocks carry `kind` (and to the type-less
// record of a kind without one).
void forEachBehaviorOfKind(int kind, const std::function<void(BlockBehavior&)>& fill);

// Applies `fill` to every record (tests clearing a slot everywhere).
void forEachBehavior(const std::function<void(BlockBehavior&)>& fill);

// The view routine that stands for `current` as the routine of `block`'s
// type: the record's runView while `current` is the routine it was
// registered with (a routine swapped in by setEvaluate has no view), else
// null.
ViewRoutine runViewFor(const Node* block, EvaluateFn current);

// Keeps the record's routine in step with setEvaluate.
void noteEvaluate(const BlockType* type, EvaluateFn fn);

}  // namespace dvx
