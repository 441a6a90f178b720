// The values a run works on, kept apart from the diagram.
//
// A block keeps its output in its own element (Node::out), its state
// block's derivative in `aux` and its integration record in `ext`: one
// allocation per block, wherever the pool put it. The step tables of an
// ordering walk the blocks in execution order; reading and writing the
// blocks' own elements, a step touches a cache line per block in no order.
// The run store holds, for one plan, the values the tables touch at every
// step in contiguous arrays laid out in execution order:
//   - `values`: the outputs of the blocks whose step form writes them
//     (the entries' `out`), in execution-table order;
//   - `states`: the state blocks' outputs, in stateBlocks order, and beside
//     them (`stateData`) what the fused state passes read and write per
//     block: the derivative's address, the derivative kept (aux), the state
//     at the step's start and the four stage increments. The rest of the
//     integration record (the adaptive and extrapolation fields) stays cold
//     in the block's record.
// The ordering makes the store with the tables (buildRunStore) and points
// everything that reads those outputs into it: the entries' `a`, `b`, `in`
// and control, the state table's derivatives and every block's inSignals.
// Anyone else reads and writes the blocks' own elements.
//
// Who holds the values:
//   - Released (the default): the blocks' elements are the values. Every
//     walk of a table that uses the store copies them in first and the
//     signals out afterwards (runCompiledTable), so any evaluation outside
//     the run loop - a linearization, a test, a command - sees and leaves
//     the blocks as before.
//   - Held: the run loop holds the store while it steps on the compiled
//     tables (holdRunStore copies the values in); the store is then the
//     values, and the blocks' elements are brought up to date when the run
//     loop lets go (releaseRunStore): before a waiting window message is
//     handled, before pacing, around the driver's step, before a value that
//     is not finite is reported, and whenever the step loop ends (the end of
//     the run, a pause, a stop, an abort). Holding again copies in whatever
//     was written meanwhile (a dialog's value, a poke, a restore).
// A plan whose blocks are also written from outside the tables during a
// step (an algebraic loop's unknowns, constraints, an optimization, linear
// blocks, limited integrators) gets no store: its tables read and write the
// blocks as they always did.
#pragma once

#include <vector>

#include "model/node.h"

namespace dvx {

struct ExecutionLists;

// What the fused state passes read and write per state block (see
// FusedStates in engine/integration_methods.h). The field names are those
// of IntegrationRecord, so that a method's pass is written once for both.
struct StoredState {
    const double* derivative;   // input 1's value (in the store or a block's element)
    double aux;                 // the derivative the step leaves (Node::aux)
    double startState;
    double table[4];            // the Runge-Kutta stage increments
};

struct RunStore {
    // Hot: what the passes touch at every step.
    std::vector<SigElem> values;
    std::vector<SigElem> states;
    std::vector<StoredState> stateData;
    // Cold: the owners, for the copies.
    std::vector<Node*> valueBlocks;
    std::vector<Node*> stateBlocks;
    bool built = false;   // the plan keeps a store (possibly of nothing but signals)
    bool held = false;    // the store is the values (see above)

    bool holdsStates() const { return !states.empty(); }
};

// Makes the store of the plan just compiled (the ordering calls it once the
// tables and the state table are complete, before a compiled run lowers
// them) and points the tables and inSignals into it. A plan that does not
// qualify gets none (store.built false).
void buildRunStore(ExecutionLists& l);

// Empties the store; a held store is released first, so no value is lost.
void clearRunStore(RunStore& store);

// Copies the blocks' values into the store and makes it the values.
void holdRunStore(RunStore& store);
// Copies the store's values to the blocks and makes them the values again.
// Nothing happens when the store is not held.
void releaseRunStore(RunStore& store);

// A routine that handles messages inside a step (a block waiting for its
// peer's answer) does it with the blocks up to date: the store is released
// while this lives and held again afterwards, taking in what the messages
// wrote. Nothing happens when the store was not held.
class RunStoreReleasedForMessages {
public:
    explicit RunStoreReleasedForMessages(RunStore& store) : store_(store), held_(store.held) {
        releaseRunStore(store_);
    }
    ~RunStoreReleasedForMessages() {
        if (held_) holdRunStore(store_);
    }
    RunStoreReleasedForMessages(const RunStoreReleasedForMessages&) = delete;
    RunStoreReleasedForMessages& operator=(const RunStoreReleasedForMessages&) = delete;

private:
    RunStore& store_;
    bool held_;
};

// The copies of a released store around a table walk (see above).
void copyIntoRunStore(RunStore& store);
void copySignalsOutOfRunStore(const RunStore& store);

}  // namespace dvx
