#include "engine/compiled_step.h"

#include <cstddef>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/compiled_run.h"
#include "engine/evaluate.h"
#include "engine/integration_methods.h"
#include "engine/run_state.h"
#include "engine/sim_settings.h"
#include "model/catalogue/block_behavior.h"
#include "model/node.h"

namespace dvx {

namespace {

// The slots every lowered step starts with: the run's simulated time and
// step (written before a block is called back), then per state block (n of
// them, in state-table order) its output, its derivative element (aux) and
// its integration record, whose fields are reached by their offsets.
constexpr int kTimeSlot = 0;
constexpr int kStepSlot = 1;
constexpr int kFirstStateSlot = 2;

// A diagram of at most this many states and entries is written without
// loops, its store cells as local variables, and each evaluation in the
// pass that runs it: its values stay in registers through the whole step
// (a value through memory costs a store and a load on every dependency).
// A larger one keeps its values in the store, with a loop per pass and one
// function per evaluation, which keeps the object and its compile time small.
constexpr std::size_t kScalarStates = 16;
constexpr std::size_t kScalarEntries = 64;

constexpr int fieldOf(std::size_t offset) { return static_cast<int>(offset / sizeof(double)); }
constexpr int kStageField = fieldOf(offsetof(IntegrationRecord, table));
constexpr int kStartField = fieldOf(offsetof(IntegrationRecord, startState));
static_assert(offsetof(IntegrationRecord, table) % sizeof(double) == 0 &&
              offsetof(IntegrationRecord, startState) % sizeof(double) == 0);

// Where the store keeps what (offsets into NativeStep::store, n = states).
struct Layout {
    int n = 0;
    int x() const { return 0; }              // the states
    int start() const { return n; }          // their start states
    int stage(int k) const { return (2 + k) * n; }   // stage increments 0..3
    int derivative() const { return 6 * n; }  // one derivative cell per state
    int signals() const { return 7 * n; }     // then the other outputs
    // The slots of the state blocks' elements.
    int xSlot() const { return kFirstStateSlot; }
    int auxSlot() const { return kFirstStateSlot + n; }
    int recordSlot() const { return kFirstStateSlot + 2 * n; }
    int derivativeSlot() const { return kFirstStateSlot + 3 * n; }   // the derivatives' sources
};

std::string str(int v) { return std::to_string(v); }

// The C text of one lowering: the stage function (one evaluation of the
// execution table on the store), what the two step functions write back,
// and the slots they read.
class StepLowering {
public:
    // Euler makes one evaluation per step: nothing would be read from the
    // store that is not written back at once, so its step keeps no store
    // (`direct`): the forms write the blocks' elements, and the state pass
    // reads each derivative from its source, as the fused step does.
    StepLowering(const ExecutionLists& l, NativeStep& step, bool direct) : l_(l), step_(step), direct_(direct) {
        layout_.n = static_cast<int>(l.compiledStates.entries.size());
        scalar_ = l.compiledStates.entries.size() <= kScalarStates &&
                  l.compiledExecution.entries.size() <= kScalarEntries;
        const int n = layout_.n;
        std::vector<const void*>& a = step_.addresses;
        // The derivatives' sources get slots of their own only when read
        // through them (direct).
        a.assign(static_cast<std::size_t>(kFirstStateSlot + (direct_ ? 4 : 3) * n), nullptr);
        a[kTimeSlot] = &runState().simTime;
        a[kStepSlot] = &simSettings().stepSize;
        for (int i = 0; i < n; ++i) {
            const CompiledState& s = l.compiledStates.entries[static_cast<std::size_t>(i)];
            a[static_cast<std::size_t>(layout_.xSlot() + i)] = &s.block->out.v.d;
            a[static_cast<std::size_t>(layout_.auxSlot() + i)] = &s.block->aux.v.d;
            a[static_cast<std::size_t>(layout_.recordSlot() + i)] = s.rec;
            if (direct_) {
                a[static_cast<std::size_t>(layout_.derivativeSlot() + i)] = s.derivativeValue;
                continue;
            }
            at_[&s.block->out.v.d] = layout_.x() + i;
            // The first state fed by a source takes its output into its
            // derivative cell, when the source is a block with a C form.
            firstFed_.emplace(s.derivativeValue, i);
        }
        nextSignal_ = layout_.signals();
        store_.place = [this](const void* address) {
            const auto found = at_.find(address);
            return found == at_.end() ? std::string() : cell(found->second);
        };
    }

    // Store cell `index`: a local variable of the function, or the store's.
    std::string cell(int index) const { return (scalar_ ? "c" : "v[") + str(index) + (scalar_ ? "" : "]"); }
    // Cell base + i of the pass being written (see loop).
    std::string at(int base) const { return unrolled_ >= 0 ? cell(base + unrolled_) : "v[" + str(base) + " + i]"; }
    std::string indexOf(int base) const { return unrolled_ >= 0 ? str(base + unrolled_) : str(base) + " + i"; }
    std::string slotAt(int base) const { return "*(double *)s[" + indexOf(base) + "]"; }
    // Field `field` of state i's integration record.
    std::string recordField(int field) const {
        return "((double *)s[" + indexOf(layout_.recordSlot()) + "])[" + str(field) + "]";
    }
    // A pass over the states: `body()` written in i, once in a loop or
    // once per state.
    template <typename Body>
    std::string loop(Body body) {
        if (!scalar_) return "    for (i = 0; i < " + str(layout_.n) + "; ++i) { " + body() + " }\n";
        std::string text;
        for (unrolled_ = 0; unrolled_ < layout_.n; ++unrolled_) text += "    " + body() + "\n";
        unrolled_ = -1;
        return text;
    }

    std::string slot(const void* address) {
        step_.addresses.push_back(address);
        return str(static_cast<int>(step_.addresses.size()) - 1);
    }
    // The expression of `address`: its store cell, or its slot.
    std::string read(const double* address) {
        const std::string place = store_.place(address);
        return place.empty() ? "D(" + slot(address) + ")" : place;
    }

    // The stage function (one evaluation of the execution table on the
    // store); the entries' write-back statements in `writeBack_`, the
    // derivative copies in `copies_` / `outerCopies_`.
    std::string stage() {
        std::string body;
        const auto& entries = l_.compiledExecution.entries;
        for (std::size_t i = 0; i < entries.size(); ++i) {
            const CompiledBlock& entry = entries[i];
            if (lowerForm(entry, static_cast<int>(i), body)) continue;
            body += "    " + callBackText(entry, static_cast<int>(i), "") + ";\n";
        }
        // Each state's derivative cell: filled by its source's form, else
        // copied at the end of every evaluation.
        for (int i = 0; i < layout_.n && !direct_; ++i) {
            const double* source = l_.compiledStates.entries[static_cast<std::size_t>(i)].derivativeValue;
            const int target = layout_.derivative() + i;
            const auto found = at_.find(source);
            if (found != at_.end() && found->second == target) continue;
            const std::string copy = "    " + cell(target) + " = " + read(source) + ";\n";
            copies_ += copy;
            if (found == at_.end()) outerCopies_ += copy;
        }
        // What the output blocks read (and the recorded-value test) after
        // the run loop's evaluation.
        for (const CompiledBlock& entry : l_.compiledOutputRun.entries) {
            for (int k = 0; k < entry.inCount; ++k) displayed_ += writeBackOf(entry.in[k]);
            displayed_ += writeBackOf(entry.control);
        }
        writeBack_ = writeBackText(false);
        rareWriteBack_ = scalar_ ? writeBack_ : writeBackText(true);
        stageBody_ = body + copies_;
        if (scalar_) return {};
        return "static void dvx_stage(const void *const *restrict s, double *restrict v, const void *t, "
               "dvx_call call, double ST, double SH) {\n    (void)t; (void)call; (void)ST; (void)SH;\n" +
               stageBody_ + "}\n";
    }

    // One evaluation at `time` with stage step `step`.
    std::string evaluation(const std::string& time, const std::string& step) const {
        if (!scalar_) return "    dvx_stage(s, v, t, call, " + time + ", " + step + ");\n";
        return "    { const double ST = " + time + ", SH = " + step + "; (void)ST; (void)SH;\n" + stageBody_ +
               "    }\n";
    }

    // The head of a step function; in the scalar form it declares the
    // cells and loads those in `loaded` (first, count) from the store.
    std::string head(const char* name, int first, int count) const {
        std::string text = "int " + std::string(name) +
                           "(const void *const *restrict s, double *restrict v, const void *t, dvx_call call, "
                           "double T, double h) {\n    int i, bad = 0;\n    (void)s; (void)v; (void)t; (void)call; "
                           "(void)T; (void)h; (void)i;\n";
        if (!scalar_) return text;
        for (int k = 0; k < cellCount_; ++k) {
            text += "    double " + cell(k);
            if (k >= first && k < first + count) text += " = v[" + str(k) + "]";
            text += "; (void)" + cell(k) + ";\n";
        }
        return text;
    }
    // The scalar form's values the next function reads from the store.
    std::string kept(int first, int count) const {
        if (!scalar_ || direct_) return {};
        std::string text;
        for (int k = first; k < first + count; ++k) text += "    v[" + str(k) + "] = " + cell(k) + ";\n";
        return text;
    }

    // The step functions for `method`: the write-back of every output with
    // a C form, the evaluation at the step's start, the integration.
    std::string functions(int method) {
        const Layout& y = layout_;
        // The derivative cells and the other outputs: kept in the store
        // from the evaluation at the step's start for the other two.
        const int outputs = y.derivative();
        const int outputCount = nextSignal_ - outputs;
        // The held store keeps, after the outputs, each state's last
        // derivative (what the records' aux has after the step).
        auxCells_ = nextSignal_;
        cellCount_ = nextSignal_ + (direct_ ? 0 : y.n);
        const int all = cellCount_;
        std::string text =
            head(kStepSignalsFunction, outputs, outputCount) + rareWriteBack_ + "    return bad;\n}\n";
        // The states are the store's while it is held (copyInWholeStep
        // takes them from the blocks when the hold resumes).
        text += head(kStepEvaluateFunction, 0, direct_ ? 0 : y.n);
        // Euler evaluates nothing more: every output is written here, once.
        text += evaluation("T", "h") + (method == kMethodEuler ? writeBack_ : displayed_) + kept(outputs, outputCount) +
                "    return bad;\n}\n";
        text += head(kStepIntegrateFunction, 0, all);
        // A derivative read through its slot is read again: the run loop
        // ran the output blocks and the driver since the evaluation.
        text += outerCopies_;
        const auto d = [&] { return at(y.derivative()); };
        const auto check = [&] { return " bad |= !isfinite(" + at(y.x()) + ");"; };
        // At the end: every state, its derivative and the record fields the
        // method wrote, in one pass over the state blocks, which also tests
        // the states (the passes before stay free of tests).
        std::vector<std::pair<int, int>> fields;   // record field, cell base
        // Record fields no step reads: kept in the store, written to the
        // records by the records function when the run loop releases them.
        std::vector<std::pair<int, int>> deferred;
        // At the end, each state's derivative to its aux cell, and the
        // test of the states; the blocks get them when the store is
        // released (the records function).
        const auto written = [&] { return at(auxCells_) + " = " + d() + ";" + check(); };
        const auto released = [&] {
            std::string w = slotAt(y.xSlot()) + " = " + at(y.x()) + "; " + slotAt(y.auxSlot()) + " = " +
                            at(auxCells_) + ";";
            for (const auto& [field, base] : fields) w += " " + recordField(field) + " = " + at(base) + ";";
            return w;
        };
        switch (method) {
        case kMethodEuler:
            step_.stages = 0;
            if (direct_) {
                const auto x = [&] { return slotAt(y.xSlot()); };
                return text + loop([&] {
                           return "{ const double d = " + slotAt(y.derivativeSlot()) + "; " + slotAt(y.auxSlot()) +
                                  " = d; " + x() + " = " + x() + " + d * h; bad |= !isfinite(" + x() + "); }";
                       }) +
                       "    return bad;\n}\n" + head(kStepRecordsFunction, 0, 0) + "    return bad;\n}\n";
            }
            text += loop([&] { return at(y.x()) + " = " + at(y.x()) + " + " + d() + " * h;"; });
            break;
        case kMethodTrapezoidal:
            step_.stages = 1;
            text += evaluation("T + h", "h");
            text += loop([&] {
                return "{ const double d = " + d() + "; " + at(y.x()) + " = " + at(y.x()) + " + (" + at(y.stage(0)) +
                       " + d) * h * 0.5; " + at(y.stage(0)) + " = d; " + at(y.start()) + " = " + at(y.x()) + "; }";
            });
            fields = {{kStageField, y.stage(0)}, {kStartField, y.start()}};
            break;
        case kMethodRK2:
            step_.stages = 1;
            text += "    const double g = 0.5 * h;\n";
            text += loop([&] {
                return at(y.x()) + " = " + at(y.start()) + " + " + d() + " * g;";
            });
            text += evaluation("T + g", "g");
            text += loop([&] {
                return at(y.x()) + " = " + at(y.start()) + " + 2.0 * " + d() + " * g; " + at(y.start()) + " = " +
                       at(y.x()) + ";";
            });
            fields = {{kStartField, y.start()}};
            break;
        case kMethodRK4:
            step_.stages = 3;
            text += "    const double g = 0.5 * h;\n";
            text += loop([&] {
                return at(y.stage(0)) + " = " + d() + " * g; " + at(y.x()) + " = " + at(y.start()) + " + " +
                       at(y.stage(0)) + ";";
            });
            text += evaluation("T + g", "g");
            text += loop([&] {
                return at(y.stage(1)) + " = 2.0 * " + d() + " * g; " + at(y.x()) + " = " + at(y.start()) +
                       " + 0.5 * " + at(y.stage(1)) + ";";
            });
            text += evaluation("T + g", "g");
            text += loop([&] {
                return at(y.stage(2)) + " = 2.0 * " + d() + " * g; " + at(y.x()) + " = " + at(y.start()) + " + " +
                       at(y.stage(2)) + ";";
            });
            text += evaluation("T + h", "g");
            text += loop([&] {
                return at(y.stage(3)) + " = " + d() + " * g; " + at(y.x()) + " = " + at(y.start()) + " + (" +
                       at(y.stage(0)) + " + " + at(y.stage(1)) + " + " + at(y.stage(2)) + " + " + at(y.stage(3)) +
                       ") / 3.0; " + at(y.start()) + " = " + at(y.x()) + ";";
            });
            // The stage increments are the step's own: the next step
            // computes them afresh.
            fields = {{kStartField, y.start()}};
            deferred = {{kStageField, y.stage(0)}, {kStageField + 1, y.stage(1)}, {kStageField + 2, y.stage(2)},
                        {kStageField + 3, y.stage(3)}};
            break;
        default:
            return {};
        }
        text += loop(written) + kept(0, all);
        text += "    return bad;\n}\n";
        text += head(kStepRecordsFunction, 0, all);
        text += loop([&] {
            std::string w = released();
            for (const auto& [field, base] : deferred) w += " " + recordField(field) + " = " + at(base) + ";";
            return w;
        });
        step_.recordsDeferred = true;
        step_.states = y.n;
        step_.auxCells = auxCells_;
        return text + "    return bad;\n}\n";
    }

    int storeSize() const { return cellCount_; }
    bool scalar() const { return scalar_; }

private:
    // The entry's C form on the store, appended to `body`; false when it
    // has none (the entry is called back).
    bool lowerForm(const CompiledBlock& entry, int index, std::string& body) {
        const BlockRunSteps& steps = behaviorOf(entry.block).run;
        if (!(entry.compiled && entry.run == entry.compiled && steps.cForm)) return false;
        const double* output = entryOutputValue(entry);
        if (direct_) {
            const std::size_t mark = step_.addresses.size();
            CFormStore store = store_;
            store.time = "ST";
            store.callBack = [this, &entry, index] { return callBackText(entry, index, ""); };
            CFormText form(step_.addresses, index, &store);
            if (!steps.cForm(entry, form)) {
                step_.addresses.resize(mark);
                return false;
            }
            body += form.text();
            return true;
        }
        // An output in the store already (a state's) is never a form's.
        if (at_.count(output)) return false;
        int place = nextSignal_;
        bool derivativeCell = false;
        if (const auto fed = firstFed_.find(output); fed != firstFed_.end()) {
            place = layout_.derivative() + fed->second;
            derivativeCell = true;
        }
        at_[output] = place;
        const std::size_t mark = step_.addresses.size();
        CFormStore store = store_;
        store.time = "ST";
        store.callBack = [this, &entry, index, place] { return callBackText(entry, index, cell(place)); };
        CFormText form(step_.addresses, index, &store);
        if (!steps.cForm(entry, form)) {
            at_.erase(output);
            step_.addresses.resize(mark);
            return false;
        }
        body += form.text();
        if (!derivativeCell) ++nextSignal_;
        written_.emplace_back(place, output);
        return true;
    }

    // The statements writing every output with a C form to its element:
    // one each (`loop` false), or a loop over a table of cells - for the
    // function a step only rarely calls, where a statement per output would
    // cost the compiler more than the loop costs the run.
    std::string writeBackText(bool loop) {
        if (written_.empty()) return {};
        std::string text;
        if (!loop) {
            for (const auto& [place, output] : written_) text += "    O(" + slot(output) + ") = " + cell(place) + ";\n";
            return text;
        }
        const int first = static_cast<int>(step_.addresses.size());
        std::string cells;
        for (const auto& [place, output] : written_) {
            step_.addresses.push_back(output);
            cells += (cells.empty() ? "" : ", ") + str(place);
        }
        return "    { static const int w[] = {" + cells + "};\n      for (i = 0; i < " +
               str(static_cast<int>(written_.size())) + "; ++i) *(double *)s[" + str(first) + " + i] = v[w[i]]; }\n";
    }

    // The statement writing the store's value of `e` to its element; empty
    // when the store does not hold it.
    std::string writeBackOf(const SigElem* e) {
        if (!e || e->type == kSigInteger) return {};
        const std::string place = store_.place(&e->v.d);
        return place.empty() ? std::string() : "    O(" + slot(&e->v.d) + ") = " + place + ";\n";
    }

    // Runs entry `index` in its place: those of its inputs (and its
    // control signal) the store holds are written to their elements
    // first, the time and step are the stage's; `result` (when not empty) takes its
    // output afterwards.
    std::string callBackText(const CompiledBlock& entry, int index, const std::string& result) {
        std::string text = "(";
        auto writeInput = [&](const SigElem* e) {
            if (!e || e->type == kSigInteger) return;
            const std::string place = store_.place(&e->v.d);
            if (!place.empty()) text += "O(" + slot(&e->v.d) + ") = " + place + ", ";
        };
        for (int k = 0; k < entry.inCount; ++k) writeInput(entry.in[k]);
        writeInput(entry.control);
        text += "O(" + str(kTimeSlot) + ") = ST, O(" + str(kStepSlot) + ") = SH, call(t, " + str(index) + ")";
        if (!result.empty()) text += ", " + result + " = D(" + slot(entryOutputValue(entry)) + ")";
        return text + ")";
    }

    const ExecutionLists& l_;
    NativeStep& step_;
    Layout layout_;
    CFormStore store_;
    std::unordered_map<const void*, int> at_;        // address -> store cell
    std::unordered_map<const void*, int> firstFed_;  // derivative source -> first state it feeds
    int nextSignal_ = 0;
    int auxCells_ = 0;            // the first of the states' aux cells
    int cellCount_ = 0;           // the store's cells
    std::string displayed_;       // the output blocks' inputs, to their elements
    std::vector<std::pair<int, const double*>> written_;   // cell and element of each output with a C form
    std::string writeBack_;       // the outputs with a C form, to their elements
    std::string rareWriteBack_;   // the same, for the signals function
    std::string copies_;          // derivative cells filled by copy
    std::string outerCopies_;     // those copied from an element outside the store
    std::string stageBody_;       // one evaluation, on the cells
    bool direct_ = false;         // no store: the elements are written in place
    bool scalar_ = false;         // no loops, the cells local variables
    int unrolled_ = -1;           // the state a pass is being written for, -1: in a loop
};

bool lowersMethod(int method) {
    return method == kMethodEuler || method == kMethodTrapezoidal || method == kMethodRK2 || method == kMethodRK4;
}

}  // namespace

bool lowersBuiltInStep(int method, StepFunction step, FusedStepFunction fused) {
    switch (method) {
    case kMethodEuler: return step == eulerStep && fused;
    case kMethodTrapezoidal: return step == trapezoidalStep && !fused;
    case kMethodRK2: return step == rk2Step && fused;
    case kMethodRK4: return step == rk4Step && fused;
    default: return false;
    }
}

bool lowerWholeStepToC(const ExecutionLists& l, int method, NativeStep& step, std::string& text) {
    step = NativeStep{};
    const CompiledTable<CompiledState>& states = l.compiledStates;
    if (!lowersMethod(method) || states.entries.empty() || !states.independent || !states.describes(l.stateBlocks) ||
        !l.compiledExecution.describes(l.executionList) || l.unitDelays.curSize > 0 || l.linearBlocks.curSize > 0)
        return false;
    StepLowering lowering(l, step, method == kMethodEuler);
    // Euler on a small diagram makes one evaluation of a few entries per
    // step: the step tables with the fused pass run it faster than two
    // lowered functions (measured), so it stays there.
    if (method == kMethodEuler && lowering.scalar()) {
        step = NativeStep{};
        return false;
    }
    std::string stage = lowering.stage();
    std::string functions = lowering.functions(method);
    if (functions.empty()) {
        step = NativeStep{};
        return false;
    }
    text += "/* The whole step. */\n" + stage + functions;
    step.method = method;
    step.stepCount = &compiledRunCountersToUpdate().wholeSteps;
    step.store.assign(static_cast<std::size_t>(lowering.storeSize()), 0.0);
    return true;
}

void writeBackWholeStepRecords(NativeStep& n) {
    n.recordsPending = false;
    n.writeRecords(n.addresses.data(), n.store.data(), nullptr, nullptr, 0.0, 0.0);
    n.writeSignals(n.addresses.data(), n.store.data(), nullptr, nullptr, 0.0, 0.0);
}

void copyInWholeStep(NativeStep& n) {
    n.held = true;
    if (!n.recordsDeferred) return;
    Layout y;
    y.n = n.states;
    for (int i = 0; i < y.n; ++i) {
        const auto* x = static_cast<const double*>(n.addresses[static_cast<std::size_t>(y.xSlot() + i)]);
        const auto* rec = static_cast<const IntegrationRecord*>(n.addresses[static_cast<std::size_t>(y.recordSlot() + i)]);
        n.store[static_cast<std::size_t>(y.x() + i)] = *x;
        n.store[static_cast<std::size_t>(y.start() + i)] = rec->startState;
        n.store[static_cast<std::size_t>(y.stage(0) + i)] = rec->table[0];
    }
}

void writeBackWholeStepSignals(ExecutionLists& l) {
    NativeStep& n = l.nativeStep;
    n.writeSignals(n.addresses.data(), n.store.data(), nullptr, nullptr, 0.0, 0.0);
}

}  // namespace dvx
