// The lists built by the execution order (engine/walktree/order.h) and used
// by the run loop, the integration methods, the code generator and the
// linearization services.
//
// Every list is a List of Node*, rebuilt from scratch by each ordering and
// valid until the next one (any edit of the diagram invalidates them; the
// run commands always order again before running).
//
// Besides the lists, the ordering compiles `executionList` and
// `outputRunList` into flat step tables: one entry per block with its
// evaluation routine and the address of its control signal, so the step
// loop makes one indirect call per block and follows no connection.
#pragma once

#include <cstdint>
#include <vector>

#include "dravex.h"
#include "engine/block_run_view.h"
#include "model/catalogue/block_behavior.h"
#include "model/catalogue/block_type.h"
#include "engine/run_store.h"
#include "model/node.h"

namespace dvx {

struct CompiledBlock;
struct IntegrationRecord;

// CompiledStep (model/catalogue/block_behavior.h): a block type's
// evaluation written against its step-table entry (BlockRunSteps::compile):
// it reads its inputs and constants from the entry, which sits in a
// contiguous table in execution order, instead of from the block's own
// inSignals allocation. It computes exactly what the catalogue routine
// computes. The step loop does not note the block being evaluated
// (runState().currentBlock) before a form: a form that may report a block
// error notes it first.

// One block of a compiled list. The fields the step forms read come first,
// so a form touches one cache line of its entry; the rest serves the
// general forms, the gate and the tests.
struct CompiledBlock {
    // What the step loop calls, never null: the kind's form, the gate
    // (gatedStep) for a block with a control signal, or callRoutine.
    CompiledStep run;
    // Where a form writes the block's output value: the run store's slot
    // (engine/run_store.h) when the plan keeps one for the block, else the
    // block's own output element. Read it through entryOutputValue.
    double* out;
    // The first two inputs as doubles, for the forms that read them
    // straight: set by a kind's compile hook only when the source element
    // is double-typed. A source's type is its block's signal type, fixed at
    // creation (run starts only ever set doubles), so it holds for the run.
    const double* a;
    const double* b;
    // What the form reads besides its inputs: the summing junction's
    // signs, the gain's working value (read at every step). A form's
    // constants are folded into the form itself (the two-input sums), so
    // that an entry stays small: the table is walked at every evaluation
    // and should stay in the first-level cache.
    const void* data;
    Node* block;
    EvaluateFn evaluate;        // the catalogue routine, or the add-on call
    const SigElem* control;     // resolved control signal, null = always run
    CompiledStep compiled;      // the kind's form, null = evaluate(block)
    // The block's inSignals at the ordering (null = unconnected), copied
    // into one arena laid out in execution order.
    const SigElem* const* in;
    int inCount;
};

// The table entry's fallback: the catalogue routine on the block.
void callRoutine(const CompiledBlock& entry);

// The double a form (and a compiled run's statements) writes for the entry.
inline double* entryOutputValue(const CompiledBlock& entry) { return entry.out; }

// One state block of the compiled state passes: everything a pass touches,
// so the integration methods loop over one compact array rather than
// following block -> inSignals -> source and block -> ext per block.
struct CompiledState {
    Node* block;
    IntegrationRecord* rec;     // the block's extension record
    const SigElem* derivative;  // source of input 1, null when unconnected
    // The source's double, when it is double-typed (see CompiledBlock::a).
    const double* derivativeValue;
    bool resettable;            // a reset integrator: the reset rule is checked
};

// A table lowered to native code (engine/compiled_run.h): the function
// the walk calls instead of looping, with the addresses its statements
// read and write. `call` runs entry `index` of `entries` (a callback).
struct NativeTable {
    using Call = void (*)(const void* entries, int index);
    using Fn = void (*)(const void* const* slots, const void* entries, Call call);
    Fn fn = nullptr;
    std::vector<const void*> addresses;
};

// A whole integration step lowered to native code (engine/compiled_step.h):
// `evaluate` is the run loop's evaluation at the step's start, `integrate`
// the method's state passes and stage evaluations; they get the slots
// (the addresses they read and write), the run's own store of values, the
// execution table's entries for the callbacks, the step's start time and
// its step. `integrate` returns nonzero when a state it reached is not
// finite. Null functions: the step is not lowered.
struct NativeStep {
    using Fn = int (*)(const void* const* slots, double* store, const void* entries, NativeTable::Call call,
                       double time, double step);
    Fn evaluate = nullptr;
    Fn integrate = nullptr;
    Fn writeSignals = nullptr;           // every output the store holds, to its element
    Fn writeRecords = nullptr;           // the record fields the store keeps, to the records
    bool recordsDeferred = false;        // the store holds the states and record fields between steps
    bool recordsPending = false;         // ... and the blocks do not have the last step's yet
    bool held = false;                   // the store has the blocks' states (copied in since a release)
    int states = 0;                      // state blocks (the store's first cells, by the layout)
    int auxCells = 0;                    // the first of the cells keeping their last derivatives
    int method = 0;                      // the method the step was lowered for
    int stages = 0;                      // evaluations `integrate` makes
    long long* stepCount = nullptr;      // counts the steps `integrate` takes
    std::vector<const void*> addresses;
    std::vector<double> store;
};

// A compiled table and the list it was compiled from. A table may leave
// out blocks whose evaluation does nothing, so it remembers the list's
// length and first block itself: the lists are only ever rebuilt whole, by
// an ordering, which compiles them again; a list filled by hand (tests)
// no longer matches and takes the general path.
template <typename Entry>
struct CompiledTable {
    std::vector<Entry> entries;
    int listSize = -1;
    void* listFirst = nullptr;
    // True when every entry reads its derivative as a double (states) -
    // the plain form of the pass, without type or reset tests.
    bool plain = false;
    // Plain, and no derivative comes from a state block's output (states):
    // moving a state then changes no derivative, so a method may read each
    // block's derivative in the pass that first moves the states (the
    // fused step of engine/integration.h) instead of in a pass before it.
    bool independent = false;
    // Set by a compiled run; empty = walk the entries.
    NativeTable native;
    // The run store the entries read and write, when the plan keeps one
    // (see runCompiledTable).
    RunStore* store = nullptr;

    bool describes(const List& list) const {
        return list.curSize == listSize && (listSize == 0 || list.items[0] == listFirst);
    }
    void clear() {
        entries.clear();
        listSize = -1;
        listFirst = nullptr;
        plain = false;
        independent = false;
        native = NativeTable{};
        store = nullptr;
    }
    void compiledFrom(const List& list) {
        listSize = list.curSize;
        listFirst = list.curSize > 0 ? list.items[0] : nullptr;
    }
};

struct ExecutionLists {
    List executionList{};       // evaluated every step, in dependency order
    List outputRunList{};       // output blocks evaluated at display times
    List stateBlocks{};         // kinds 5-7; their ID is their position
    List unitDelays{};          // kind 18
    List timeDelays{};          // kind 19
    List linearBlocks{};        // kinds 72, 73
    List unknowns{};            // kind 8 and the blocks breaking algebraic loops
    List constraints{};         // kind 10
    List parameterUnknowns{};   // kind 9
    List costBlocks{};          // kind 11
    List importBlocks{};        // kinds 3, 47
    List exportBlocks{};        // kind 4
    List crossDetectors{};      // kind 61
    List sampleHolds{};         // kind 20

    // A limited integrator was placed: clamp after each integration step.
    bool hasLimitedIntegrators = false;

    CompiledTable<CompiledBlock> compiledExecution;
    CompiledTable<CompiledBlock> compiledOutputRun;
    std::vector<const SigElem*> compiledInputs;   // the arena of CompiledBlock::in
    std::vector<CompiledView> compiledViews;      // the views of the entries that have one
    CompiledTable<CompiledState> compiledStates;  // stateBlocks, in order

    // The values the compiled tables work on (engine/run_store.h), made by
    // the ordering with the tables.
    RunStore store;

    // The plan's generation: bumped by every ordering (clearExecutionLists)
    // and by invalidatePlan. The run loop keeps the generation its tables
    // were chosen for and chooses again, between steps, when it moved.
    std::uint64_t generation = 0;
    // Set by a compiled run for the tables above; emptied with them.
    NativeStep nativeStep;
};

ExecutionLists& executionLists();

// Empties every list (keeping their storage); a new plan generation.
void clearExecutionLists();

// Marks the plan as out of date without emptying it (the structure changed
// and an ordering follows): the run loop chooses its tables again before its
// next step.
void invalidatePlan();

// Frees the lists' storage (program end, tests).
void resetExecutionListsForTests();

// Membership of a block in a list (linear search; not for the step loop).
bool listContains(const List& list, const Node* block);

}  // namespace dvx
