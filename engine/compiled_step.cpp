#include "engine/compiled_step.h"

#include <cstddef>
#include <string>
#include <unordered_map>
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
};

std::string str(int v) { return std::to_string(v); }
std::string cell(int index) { return "v[" + str(index) + "]"; }

// `for (i = 0; i < n; ++i) body;` with `body` written in i.
std::string loop(const Layout& layout, const std::string& body) {
    return "    for (i = 0; i < " + str(layout.n) + "; ++i) { " + body + " }\n";
}
std::string at(int base) { return "v[" + str(base) + " + i]"; }
std::string slotAt(int base) { return "*(double *)s[" + str(base) + " + i]"; }
// Field `field` of state i's integration record.
std::string recordField(const Layout& y, int field) {
    return "((double *)s[" + str(y.recordSlot()) + " + i])[" + str(field) + "]";
}

// The C text of one lowering: the stage function (one evaluation of the
// execution table on the store), what the two step functions write back,
// and the slots they read.
class StepLowering {
public:
    StepLowering(const ExecutionLists& l, NativeStep& step) : l_(l), step_(step) {
        layout_.n = static_cast<int>(l.compiledStates.entries.size());
        const int n = layout_.n;
        std::vector<const void*>& a = step_.addresses;
        a.assign(static_cast<std::size_t>(kFirstStateSlot + 3 * n), nullptr);
        a[kTimeSlot] = &runState().simTime;
        a[kStepSlot] = &simSettings().stepSize;
        for (int i = 0; i < n; ++i) {
            const CompiledState& s = l.compiledStates.entries[static_cast<std::size_t>(i)];
            a[static_cast<std::size_t>(layout_.xSlot() + i)] = &s.block->out.v.d;
            a[static_cast<std::size_t>(layout_.auxSlot() + i)] = &s.block->aux.v.d;
            a[static_cast<std::size_t>(layout_.recordSlot() + i)] = s.rec;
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
        for (int i = 0; i < layout_.n; ++i) {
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
        return "static void dvx_stage(const void *const *restrict s, double *restrict v, const void *t, "
               "dvx_call call, double T, double H) {\n    (void)t; (void)call; (void)T; (void)H;\n" +
               body + copies_ + "}\n";
    }

    // The step functions for `method`: the evaluation at the step's start,
    // the integration, and the write-back of every output with a C form.
    std::string functions(int method) {
        const Layout& y = layout_;
        const std::string head = "(const void *const *restrict s, double *restrict v, const void *t, dvx_call call, "
                                 "double T, double h) {\n    int i, bad = 0;\n    (void)t; (void)call; (void)T; "
                                 "(void)h; (void)i;\n";
        std::string text = "int " + std::string(kStepSignalsFunction) + head + writeBack_ + "    return bad;\n}\n";
        text += "int " + std::string(kStepEvaluateFunction) + head;
        text += loop(y, at(y.x()) + " = " + slotAt(y.xSlot()) + ";");
        text += "    dvx_stage(s, v, t, call, T, h);\n" + displayed_ + "    return bad;\n}\n";
        text += "int " + std::string(kStepIntegrateFunction) + head;
        // A derivative read through its slot is read again: the run loop
        // ran the output blocks and the driver since the evaluation.
        text += outerCopies_;
        const std::string d = at(y.derivative());
        const std::string check = " bad |= !isfinite(" + at(y.x()) + ");";
        auto stage = [](const std::string& time, const std::string& step) {
            return "    dvx_stage(s, v, t, call, " + time + ", " + step + ");\n";
        };
        // At the end: every state, its derivative and the record fields the
        // method wrote, in one pass over the state blocks.
        std::string written = slotAt(y.xSlot()) + " = " + at(y.x()) + "; " + slotAt(y.auxSlot()) + " = " + d + ";";
        auto field = [&](int f, int cellBase) { written += " " + recordField(y, f) + " = " + at(cellBase) + ";"; };
        switch (method) {
        case kMethodEuler:
            step_.stages = 0;
            text += loop(y, at(y.x()) + " = " + slotAt(y.xSlot()) + ";");
            text += loop(y, at(y.x()) + " = " + at(y.x()) + " + " + d + " * h;" + check);
            break;
        case kMethodTrapezoidal:
            step_.stages = 1;
            text += loop(y, at(y.x()) + " = " + slotAt(y.xSlot()) + "; " + at(y.stage(0)) + " = " +
                                recordField(y, kStageField) + ";");
            text += stage("T + h", "h");
            text += loop(y, "const double d = " + d + "; " + at(y.x()) + " = " + at(y.x()) + " + (" + at(y.stage(0)) +
                                " + d) * h * 0.5; " + at(y.stage(0)) + " = d; " + at(y.start()) + " = " +
                                at(y.x()) + ";" + check);
            field(kStageField, y.stage(0));
            field(kStartField, y.start());
            break;
        case kMethodRK2:
            step_.stages = 1;
            text += "    const double g = 0.5 * h;\n";
            text += loop(y, at(y.start()) + " = " + recordField(y, kStartField) + "; " + at(y.x()) + " = " +
                                at(y.start()) + " + " + d + " * g;");
            text += stage("T + g", "g");
            text += loop(y, at(y.x()) + " = " + at(y.start()) + " + 2.0 * " + d + " * g; " + at(y.start()) + " = " +
                                at(y.x()) + ";" + check);
            field(kStartField, y.start());
            break;
        case kMethodRK4:
            step_.stages = 3;
            text += "    const double g = 0.5 * h;\n";
            text += loop(y, at(y.start()) + " = " + recordField(y, kStartField) + "; " + at(y.stage(0)) + " = " + d +
                                " * g; " + at(y.x()) + " = " + at(y.start()) + " + " + at(y.stage(0)) + ";");
            text += stage("T + g", "g");
            text += loop(y, at(y.stage(1)) + " = 2.0 * " + d + " * g; " + at(y.x()) + " = " + at(y.start()) +
                                " + 0.5 * " + at(y.stage(1)) + ";");
            text += stage("T + g", "g");
            text += loop(y, at(y.stage(2)) + " = 2.0 * " + d + " * g; " + at(y.x()) + " = " + at(y.start()) +
                                " + " + at(y.stage(2)) + ";");
            text += stage("T + h", "g");
            text += loop(y, at(y.stage(3)) + " = " + d + " * g; " + at(y.x()) + " = " + at(y.start()) + " + (" +
                                at(y.stage(0)) + " + " + at(y.stage(1)) + " + " + at(y.stage(2)) + " + " +
                                at(y.stage(3)) + ") / 3.0; " + at(y.start()) + " = " + at(y.x()) + ";" + check);
            for (int k = 0; k < 4; ++k) field(kStageField + k, y.stage(k));
            field(kStartField, y.start());
            break;
        default:
            return {};
        }
        return text + loop(y, written) + writeBack_ + "    return bad;\n}\n";
    }

    int storeSize() const { return nextSignal_; }

private:
    // The entry's C form on the store, appended to `body`; false when it
    // has none (the entry is called back).
    bool lowerForm(const CompiledBlock& entry, int index, std::string& body) {
        const BlockRunSteps& steps = behaviorOf(entry.block).run;
        if (!(entry.compiled && entry.run == entry.compiled && steps.cForm)) return false;
        const double* output = entryOutputValue(entry);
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
        store.time = "T";
        store.callBack = [this, &entry, index, place] { return callBackText(entry, index, cell(place)); };
        CFormText form(step_.addresses, index, &store);
        if (!steps.cForm(entry, form)) {
            at_.erase(output);
            step_.addresses.resize(mark);
            return false;
        }
        body += form.text();
        if (!derivativeCell) ++nextSignal_;
        writeBack_ += "    O(" + slot(output) + ") = " + cell(place) + ";\n";
        return true;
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
        text += "O(" + str(kTimeSlot) + ") = T, O(" + str(kStepSlot) + ") = H, call(t, " + str(index) + ")";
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
    std::string displayed_;       // the output blocks' inputs, to their elements
    std::string writeBack_;       // the outputs with a C form, to their elements
    std::string copies_;          // derivative cells filled by copy
    std::string outerCopies_;     // those copied from an element outside the store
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
    StepLowering lowering(l, step);
    std::string stage = lowering.stage();
    std::string functions = lowering.functions(method);
    if (functions.empty()) {
        step = NativeStep{};
        return false;
    }
    text += "/* The whole step. */\n" + stage + functions;
    step.method = method;
    step.store.assign(static_cast<std::size_t>(lowering.storeSize()), 0.0);
    return true;
}

void evaluateWholeStepStart(ExecutionLists& l, RunState& run, double stepSize) {
    NativeStep& n = l.nativeStep;
    Node* const outer = run.currentBlock;
    n.evaluate(n.addresses.data(), n.store.data(), l.compiledExecution.entries.data(), callCompiledEntry,
               run.simTime, stepSize);
    run.currentBlock = outer;
}

void writeBackWholeStepSignals(ExecutionLists& l) {
    NativeStep& n = l.nativeStep;
    n.writeSignals(n.addresses.data(), n.store.data(), nullptr, nullptr, 0.0, 0.0);
}

void integrateWholeStep(ExecutionLists& l, RunState& run, SimSettings& settings) {
    NativeStep& n = l.nativeStep;
    Node* const outer = run.currentBlock;
    ++compiledRunCountersToUpdate().wholeSteps;
    const void* entries = l.compiledExecution.entries.data();
    if (n.method == kMethodEuler) {
        run.fusedStateNotFinite =
            n.integrate(n.addresses.data(), n.store.data(), entries, callCompiledEntry, run.simTime, settings.stepSize);
    } else {
        // The stage clock puts simulated time and step back afterwards.
        StageClock clock(run, settings);
        integrationCounters().evaluations += n.stages;
        run.fusedStateNotFinite = n.integrate(n.addresses.data(), n.store.data(), entries, callCompiledEntry,
                                              clock.startTime(), clock.startStep());
    }
    run.currentBlock = outer;
}

}  // namespace dvx
