#include "engine/run_store.h"

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

#include "engine/execution_lists.h"
#include "engine/integration.h"
#include "engine/sim_settings.h"
#include "model/model_state.h"
#include "model/signal_record.h"

namespace dvx {

namespace {

// Plans whose blocks something outside the tables writes during a step
// keep their values in the blocks: the implicit solver sets its unknowns
// and reads its constraints, the optimizer its parameters and costs, the
// linear blocks and the clamp of limited integrators set outputs of their
// own.
bool planQualifies(const ExecutionLists& l) {
    if (l.unknowns.curSize > 0 || l.constraints.curSize > 0 || l.parameterUnknowns.curSize > 0 ||
        l.costBlocks.curSize > 0 || l.linearBlocks.curSize > 0 || l.hasLimitedIntegrators)
        return false;
    if (simSettings().implicitMethod != kImplicitNone) return false;
    return l.compiledExecution.describes(l.executionList) && l.compiledOutputRun.describes(l.outputRunList);
}

// The states go into the store when the run steps them with a fused step
// (the only passes that work on the store): an independent state table and
// a method that has one.
bool statesQualify(const ExecutionLists& l) {
    const CompiledTable<CompiledState>& t = l.compiledStates;
    if (t.entries.empty() || !t.independent || !t.describes(l.stateBlocks)) return false;
    const StepFunction step = stepFunctionFor(simSettings().method);
    return step && fusedStepFunctionFor(step);
}

// A form that writes the block's inline output element, which nobody but
// the form writes during a step.
bool storesItsOutput(const CompiledBlock& e) {
    return e.compiled && e.block && e.out == &e.block->out.v.d && e.block->outputs.curSize > 0 &&
           !signalRecord(e.block);
}

// The block wired straight to a reader's port (no pass-through or variable
// followed): most resolved inputs are its output element.
const Node* directSource(const Node* reader, int port) {
    const Wart* in = port == 0                          ? reader->control
                     : port <= reader->inputs.curSize ? static_cast<const Wart*>(reader->inputs.items[port - 1])
                                                      : nullptr;
    return in && in->source ? in->source->owner : nullptr;
}

// Where each block element the store took over now lives. An element is
// first tried as the output of the block wired to the reader's port, found
// by that block's ID in a compact array laid out like globalNodes (which
// the walks below follow, so it is read nearly in order); only an element
// that is not such an output is looked up by its address, in an
// open-addressed table built on the first such lookup. A double inside a
// taken element (its value) is looked up by the element that holds it.
class Moves {
public:
    // The slots are those of `store` (its values, then its states), each
    // added here as it is taken.
    explicit Moves(RunStore& store) : store_(store), byId_(static_cast<std::size_t>(globalNodes().curSize) + 1) {}

    void add(Node* block, SigElem& slot) {
        ++added_;
        const auto id = static_cast<std::size_t>(block->id);
        if (block->id > 0 && id < byId_.size() && (!byId_[id].block || byId_[id].block == block))
            byId_[id] = {block, &slot};
        else
            allById_ = false;
        if (table_.empty()) return;
        if (2 * added_ > table_.size())
            table_.clear();   // rebuilt, larger, when next needed
        else
            table_[probe(key(&block->out))] = {key(&block->out), &slot};
    }
    // What a reader of `old` reads now, known from `now`, what its block's
    // input reads after its inSignals were repointed (both were `old`
    // before): `old` itself when that is unchanged, the slot that took it
    // over when `now` is that slot; null when `now` says neither.
    const SigElem* followed(const SigElem* old, const SigElem* now) const {
        if (!now) return nullptr;
        if (now == old) return old;
        const Node* owner = ownerOfSlot(now);
        return owner && &owner->out == old ? now : nullptr;
    }

    // The slot that took `block`'s output element over, null when none did.
    SigElem* slotOf(const Node* block) const { return lookUp(key(&block->out), block); }

    // Repoints `p`, read by `reader` through `port`, at its slot.
    template <typename T>
    void point(T*& p, const Node* reader, int port) const {
        if (p) pointFrom(p, directSource(reader, port));
    }
    // The same, with the block wired to that port already found.
    template <typename T>
    void pointFrom(T*& p, const Node* source) const {
        if (!p) return;
        if constexpr (std::is_same_v<std::remove_const_t<T>, double>) {
            const std::uintptr_t holder = reinterpret_cast<std::uintptr_t>(p) - offsetof(SigElem, v);
            if (SigElem* to = lookUp(holder, source)) p = &to->v.d;
        } else {
            if (SigElem* to = lookUp(key(p), source)) p = to;
        }
    }

private:
    struct Taken {
        const Node* block = nullptr;
        SigElem* slot = nullptr;
    };
    struct Slot {
        std::uintptr_t from = 0;
        SigElem* to = nullptr;
    };

    static std::uintptr_t key(const SigElem* e) { return reinterpret_cast<std::uintptr_t>(e); }

    // The block whose element the slot `p` took over, null when `p` is no slot.
    const Node* ownerOfSlot(const SigElem* p) const {
        const std::uintptr_t k = key(p);
        const auto within = [k](const std::vector<SigElem>& v) {
            return !v.empty() && k >= key(v.data()) && k < key(v.data() + v.size());
        };
        if (within(store_.values)) return store_.valueBlocks[static_cast<std::size_t>(p - store_.values.data())];
        if (within(store_.states)) return store_.stateBlocks[static_cast<std::size_t>(p - store_.states.data())];
        return nullptr;
    }

    SigElem* lookUp(std::uintptr_t k, const Node* source) const {
        if (source && k == key(&source->out)) {
            const auto id = static_cast<std::size_t>(source->id);
            if (source->id > 0 && id < byId_.size() && byId_[id].block == source) return byId_[id].slot;
            if (allById_) return nullptr;   // every taken block is in byId_: this one was not taken
        }
        if (added_ == 0) return nullptr;
        if (table_.empty()) buildTable();
        return table_[probe(k)].to;
    }

    void buildTable() const {
        std::size_t size = 16;
        while (size < 2 * added_) size *= 2;
        table_.assign(size, Slot{});
        shift_ = 64;
        for (std::size_t s = size; s > 1; s /= 2) --shift_;
        // In the order they were added: a later add of an element wins.
        for (std::size_t i = 0; i < store_.values.size(); ++i) {
            const std::uintptr_t k = key(&store_.valueBlocks[i]->out);
            table_[probe(k)] = {k, &store_.values[i]};
        }
        for (std::size_t i = 0; i < store_.states.size(); ++i) {
            const std::uintptr_t k = key(&store_.stateBlocks[i]->out);
            table_[probe(k)] = {k, &store_.states[i]};
        }
    }

    // The table slot holding `k`, or the empty one where it would go.
    std::size_t probe(std::uintptr_t k) const {
        const std::size_t mask = table_.size() - 1;
        std::size_t i = static_cast<std::size_t>((k * 0x9E3779B97F4A7C15ull) >> shift_);
        while (table_[i].to && table_[i].from != k) i = (i + 1) & mask;
        return i;
    }

    RunStore& store_;
    std::vector<Taken> byId_;
    bool allById_ = true;
    std::size_t added_ = 0;
    mutable std::vector<Slot> table_;
    mutable int shift_ = 64;
};

// True when `block`'s inSignals were repointed with every block's: it is
// one of globalNodes.
bool isListedBlock(const Node* block) {
    const List& all = globalNodes();
    return block && block->id > 0 && block->id <= all.curSize && all.items[block->id - 1] == block;
}

// Input k of `block`'s inSignals, null when it has none.
const SigElem* inSignal(const Node* block, int k) {
    const List& signals = block->inSignals;
    return k < signals.curSize ? static_cast<const SigElem*>(signals.items[k]) : nullptr;
}

// An entry's inputs in the arena (its block's inSignals as they were
// compiled: input k is read through port k + 1), its first two inputs as
// doubles and its control signal. Run after the blocks' inSignals were
// repointed: an input follows its block's inSignals where they show
// where it went; only the others are looked up.
void pointEntries(CompiledTable<CompiledBlock>& table, std::vector<const SigElem*>& arena, const Moves& moves) {
    for (CompiledBlock& e : table.entries) {
        const SigElem* was[2] = {nullptr, nullptr};
        const SigElem* now[2] = {nullptr, nullptr};
        const auto first = static_cast<std::size_t>(e.in - arena.data());
        const bool listed = isListedBlock(e.block);
        for (int k = 0; k < e.inCount; ++k) {
            const SigElem*& p = arena[first + static_cast<std::size_t>(k)];
            if (!p) continue;
            const SigElem* old = p;
            if (const SigElem* to = listed ? moves.followed(old, inSignal(e.block, k)) : nullptr)
                p = to;
            else
                moves.point(p, e.block, k + 1);
            if (k < 2) was[k] = old, now[k] = p;
        }
        for (int k = 0; k < 2; ++k) {
            const double*& value = k == 0 ? e.a : e.b;
            if (!value) continue;
            if (was[k] && value == &was[k]->v.d)
                value = &now[k]->v.d;
            else
                moves.point(value, e.block, k + 1);
        }
        moves.point(e.control, e.block, 0);
    }
}

IntegrationRecord& recordOf(Node* block) { return *static_cast<IntegrationRecord*>(block->ext); }

}  // namespace

void clearRunStore(RunStore& store) {
    releaseRunStore(store);
    store.values.clear();
    store.states.clear();
    store.stateData.clear();
    store.valueBlocks.clear();
    store.stateBlocks.clear();
    store.built = false;
    store.held = false;
}

void buildRunStore(ExecutionLists& l) {
    RunStore& store = l.store;
    clearRunStore(store);
    if (!planQualifies(l)) return;
    std::size_t count = 0;
    for (const CompiledBlock& e : l.compiledExecution.entries) count += storesItsOutput(e) ? 1 : 0;
    const bool withStates = statesQualify(l);
    const std::size_t stateCount = withStates ? l.compiledStates.entries.size() : 0;
    // Sized once: the slots' addresses are handed out below.
    store.values.reserve(count);
    store.valueBlocks.reserve(count);
    store.states.reserve(stateCount);
    store.stateData.reserve(stateCount);
    store.stateBlocks.reserve(stateCount);
    Moves moves(store);
    for (CompiledBlock& e : l.compiledExecution.entries) {
        if (!storesItsOutput(e)) continue;
        if (SigElem* taken = moves.slotOf(e.block)) {
            e.out = &taken->v.d;   // a block listed twice keeps one slot
            continue;
        }
        store.values.push_back(e.block->out);
        store.valueBlocks.push_back(e.block);
        moves.add(e.block, store.values.back());
        e.out = &store.values.back().v.d;
    }
    if (withStates) {
        for (const CompiledState& s : l.compiledStates.entries) {
            store.states.push_back(s.block->out);
            store.stateBlocks.push_back(s.block);
            moves.add(s.block, store.states.back());
            store.stateData.push_back({});
        }
    }
    // Every reader of a moved element reads the slot.
    const List& all = globalNodes();
    for (int i = 0; i < all.curSize; ++i) {
        const Node* reader = static_cast<Node*>(all.items[i]);
        List& signals = static_cast<Node*>(all.items[i])->inSignals;
        for (int k = 0; k < signals.curSize; ++k) {
            auto* p = static_cast<const SigElem*>(signals.items[k]);
            moves.point(p, reader, k + 1);
            signals.items[k] = const_cast<SigElem*>(p);
        }
    }
    pointEntries(l.compiledExecution, l.compiledInputs, moves);
    pointEntries(l.compiledOutputRun, l.compiledInputs, moves);
    for (CompiledState& s : l.compiledStates.entries) {
        const SigElem* was = s.derivative;
        const SigElem* to = was && isListedBlock(s.block) ? moves.followed(was, inSignal(s.block, 0)) : nullptr;
        if (to)
            s.derivative = to;
        else
            moves.point(s.derivative, s.block, 1);
        if (to && s.derivativeValue == &was->v.d)
            s.derivativeValue = &to->v.d;
        else
            moves.point(s.derivativeValue, s.block, 1);
    }
    for (std::size_t i = 0; i < stateCount; ++i) store.stateData[i].derivative = l.compiledStates.entries[i].derivativeValue;
    store.built = true;
    l.compiledExecution.store = &store;
    l.compiledOutputRun.store = &store;
}

void copyIntoRunStore(RunStore& store) {
    const std::size_t n = store.values.size();
    for (std::size_t i = 0; i < n; ++i) store.values[i] = store.valueBlocks[i]->out;
    const std::size_t m = store.states.size();
    for (std::size_t i = 0; i < m; ++i) store.states[i] = store.stateBlocks[i]->out;
}

void copySignalsOutOfRunStore(const RunStore& store) {
    const std::size_t n = store.values.size();
    for (std::size_t i = 0; i < n; ++i) store.valueBlocks[i]->out = store.values[i];
}

void holdRunStore(RunStore& store) {
    if (!store.built || store.held) return;
    copyIntoRunStore(store);
    for (std::size_t i = 0; i < store.stateBlocks.size(); ++i) {
        Node* block = store.stateBlocks[i];
        const IntegrationRecord& rec = recordOf(block);
        StoredState& s = store.stateData[i];
        s.aux = block->aux.v.d;
        s.startState = rec.startState;
        for (int k = 0; k < 4; ++k) s.table[k] = rec.table[k];
    }
    store.held = true;
}

void releaseRunStore(RunStore& store) {
    if (!store.held) return;
    store.held = false;
    copySignalsOutOfRunStore(store);
    for (std::size_t i = 0; i < store.stateBlocks.size(); ++i) {
        Node* block = store.stateBlocks[i];
        const StoredState& s = store.stateData[i];
        block->out = store.states[i];
        block->aux.type = kSigDouble;
        block->aux.v.d = s.aux;
        IntegrationRecord& rec = recordOf(block);
        rec.startState = s.startState;
        for (int k = 0; k < 4; ++k) rec.table[k] = s.table[k];
    }
}

}  // namespace dvx
