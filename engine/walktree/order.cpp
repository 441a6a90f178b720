#include "engine/walktree/order.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "model/shell_state.h"
#include "engine/debug_trace.h"
#include "engine/compiled_run.h"
#include "engine/engine_hooks.h"
#include "engine/evaluate.h"
#include "engine/execution_lists.h"
#include "engine/integration.h"
#include "engine/run_control.h"
#include "engine/run_store.h"
#include "engine/run_state.h"
#include "engine/sim_settings.h"
#include "engine/system_variables.h"
#include "model/blocks.h"
#include "model/catalogue/block_params.h"
#include "model/catalogue/block_type.h"
#include "model/catalogue/catalogue.h"
#include "model/model_state.h"
#include "model/names.h"
#include "model/signal_record.h"
#include "model/util/host.h"
#include "model/util/recovery.h"
#include "model/variables.h"
#include "model/vectors.h"

namespace dvx {

namespace {

// Pass numbers of the walk: 0 and 1 tell the two sweeps over unit delays
// apart; 2 is the second ordering after algebraic loops were found.
constexpr int kPassDelaysFirst = 0;
constexpr int kPassMain = 1;
constexpr int kPassSecond = 2;

// One block of a depth-first walk: the block and the next step of its
// walk. The walks keep their path in a list of these instead of the call
// stack, so that a chain of a million blocks is walked like a short one.
struct WalkFrame {
    Node* block;
    int step;
};

// The walks' marks of a block: visited (entered by the walk) and ordered
// (classified, or placed by the sort).
constexpr std::uint8_t kMarkVisited = 0x01;
constexpr std::uint8_t kMarkOrdered = 0x02;

struct OrderWalk {
    int pass = kPassMain;
    int stateIndex = 0;
    std::vector<WalkFrame>* path = nullptr;   // the ordering's, while it runs
    // One mark byte per block, indexed by its ID (slot 0 unused), so that
    // the walks and their clearing touch one compact array instead of a
    // byte in every block record. A block whose ID does not lead back to it
    // in globalNodes (a system block) keeps its marks in its flags, as
    // does every block while no ordering runs.
    std::vector<std::uint8_t> marks;
    bool flagsMarked = false;   // some block was marked in its flags
};

OrderWalk& walk() {
    static OrderWalk w;
    return w;
}

Node* member(const List& list, int i) { return static_cast<Node*>(list.items[i]); }

// `block`'s index in globalNodes by its ID, or 0 when its ID does not
// lead back to it.
std::size_t nodeIndex(const Node* block) {
    const List& all = globalNodes();
    return block->id > 0 && block->id <= all.curSize && all.items[block->id - 1] == block
               ? static_cast<std::size_t>(block->id)
               : 0;
}

// `b`'s mark byte, null when its marks are its flags.
std::uint8_t* markOf(const Node* b) {
    std::vector<std::uint8_t>& marks = walk().marks;
    const std::size_t i = nodeIndex(b);
    return i != 0 && i < marks.size() ? &marks[i] : nullptr;
}

bool isVisited(const Node* b) {
    const std::uint8_t* m = markOf(b);
    return m ? (*m & kMarkVisited) : (b->flags & kNodeVisited);
}
bool isOrdered(const Node* b) {
    const std::uint8_t* m = markOf(b);
    return m ? (*m & kMarkOrdered) : (b->flags2 & kNodeOrdered);
}
void setVisited(Node* b) {
    if (std::uint8_t* m = markOf(b)) {
        *m |= kMarkVisited;
    } else {
        b->flags |= kNodeVisited;
        walk().flagsMarked = true;
    }
}
void clearVisited(Node* b) {
    if (std::uint8_t* m = markOf(b))
        *m &= static_cast<std::uint8_t>(~kMarkVisited);
    else
        b->flags &= static_cast<std::uint8_t>(~kNodeVisited);
}
void setOrdered(Node* b) {
    if (std::uint8_t* m = markOf(b)) {
        *m |= kMarkOrdered;
    } else {
        b->flags2 |= kNodeOrdered;
        walk().flagsMarked = true;
    }
}

// Kinds whose output is known at the start of a step: a loop through them
// is not algebraic.
bool breaksLoops(int kind) {
    return isStateKind(kind) || kind == kKindUnknown || kind == kKindUnitDelay ||
           kind == kKindTimeDelay || kind == kKindTransferFunction || kind == kKindStateSpace;
}

bool isAddonBlock(const Node* b) { return b->kind == kKindUserFunction; }

// The system variables and the zero const: their values are written by the
// run control, never computed.
bool isSystemBlock(const Node* b) {
    const ModelState& m = modelState();
    if (b == m.zeroConst) return true;
    for (const Node* v : m.systemVariables)
        if (b == v) return true;
    return false;
}

EvaluateFn addonCall() {
    static const EvaluateFn call = [](Node* block) {
        if (BlockStep fn = engineHooks().addonEvaluate) fn(block);
    };
    return call;
}

void clearMarks(Node* b) {
    b->flags &= static_cast<std::uint8_t>(~kNodeVisited);
    b->flags2 &= static_cast<std::uint8_t>(~kNodeOrdered);
    if (b->kind == kKindVariable || b->kind == 50)
        if (SignalRecord* record = signalRecord(b)) record->flags &= static_cast<std::uint8_t>(~0x04);
}

// Every block's marks cleared: the mark array at once; the blocks' own
// flags only when a walk marked some of them there.
void clearAllMarks() {
    OrderWalk& w = walk();
    w.marks.assign(static_cast<std::size_t>(globalNodes().curSize) + 1, 0);
    if (!w.flagsMarked) return;
    w.flagsMarked = false;
    const List& all = globalNodes();
    for (int i = 0; i < all.curSize; ++i) clearMarks(member(all, i));
}

// Append: the block must have an evaluation routine.
void append(Node* block) {
    if (!isAddonBlock(block) && (!block->blockType || !block->blockType->evaluate)) {
        _WINMSG("Missing function for block %s", nodeName(block));
        endTrace();   // the trace of an abandoned ordering ends here
        unwindToRecoveryPoint();
    }
    traceBlock("", block);
    _ADDLISTMEMBER(&executionLists().executionList, block);
}

// The walk path of the ordering in progress; each walk uses the part above
// where it started (a walk leaves it as it found it).
std::vector<WalkFrame>& walkPath() {
    static std::vector<WalkFrame> spare;   // a walk outside order() (none today)
    return walk().path ? *walk().path : spare;
}

// Makes `path` the walk path while it lives.
class WalkPathInUse {
public:
    explicit WalkPathInUse(std::vector<WalkFrame>& path) : saved_(walk().path) { walk().path = &path; }
    ~WalkPathInUse() { walk().path = saved_; }
    WalkPathInUse(const WalkPathInUse&) = delete;
    WalkPathInUse& operator=(const WalkPathInUse&) = delete;

private:
    std::vector<WalkFrame>* saved_;
};

// ---- Step 1: classification -------------------------------------------------

void classifyBlock(Node* block);

// Every block `root` reads, depth first (control connector, then inputs in
// port order), is classified before the block that reads it.
void classify(Node* root) {
    if (!root || isVisited(root)) return;
    setVisited(root);
    std::vector<WalkFrame>& path = walkPath();
    const std::size_t base = path.size();
    path.push_back({root, 0});
    while (path.size() > base) {
        WalkFrame& top = path.back();
        // Port 0 is the control connector: the sort walks it too, so a state
        // block reached only through it must be classified (and integrated).
        if (top.step <= top.block->inputs.curSize) {
            Node* source = getIndirectInputNode(top.block, top.step++);
            if (source && !isVisited(source)) {
                setVisited(source);
                path.push_back({source, 0});
            }
            continue;
        }
        Node* block = top.block;
        path.pop_back();
        classifyBlock(block);
    }
}

void classifyBlock(Node* block) {
    setOrdered(block);
    ExecutionLists& l = executionLists();
    switch (block->kind) {
    case kKindIntegrator:
    case kKindLimitedIntegrator:
    case kKindResetIntegrator: _ADDLISTMEMBER(&l.stateBlocks, block); break;
    case kKindUnitDelay: _ADDLISTMEMBER(&l.unitDelays, block); break;
    case kKindTimeDelay: _ADDLISTMEMBER(&l.timeDelays, block); break;
    case kKindTransferFunction:
    case kKindStateSpace: _ADDLISTMEMBER(&l.linearBlocks, block); break;
    case kKindUnknown: _ADDLISTMEMBER(&l.unknowns, block); break;
    case kKindConstraint: _ADDLISTMEMBER(&l.constraints, block); break;
    case kKindParameterUnknown: _ADDLISTMEMBER(&l.parameterUnknowns, block); break;
    case kKindCost: _ADDLISTMEMBER(&l.costBlocks, block); break;
    case kKindExport: _ADDLISTMEMBER(&l.exportBlocks, block); break;
    // Sample-and-hold and cross detector blocks enter their lists when the
    // sort places them (listing them here too would list them twice).
    case kKindImport:
    case kKindMap:
        _ADDLISTMEMBER(&l.importBlocks, block);
        append(block);
        break;
    default:
        if (!isSystemBlock(block)) append(block);
        break;
    }
}

// ---- Step 3: resolved input signals -----------------------------------------

bool getsNoInSignals(int kind) {
    return kind == kKindCompound || kind == kKindComment || kind == kKindWireLabel ||
           kind == kKindVecToScalar || kind == kKindScalarToVec;
}

void rebuildInSignals(Node* block) {
    List& signals = block->inSignals;
    for (int i = 0; i < signals.curSize; ++i) signals.items[i] = nullptr;
    signals.curSize = 0;
    if (getsNoInSignals(block->kind)) return;
    for (int port = 1; port <= block->inputs.curSize; ++port) {
        if (!signals.items || signals.curSize >= signals.maxSize) {
            _ADDLISTMEMBER(&signals, getOutSigAddress(block, port));
        } else {
            signals.items[signals.curSize++] = getOutSigAddress(block, port);
        }
    }
}

// ---- The sort ----------------------------------------------------------------

void askAlgebraicLoop(Node* block) {
    SimSettings& settings = simSettings();
    if (settings.implicitMethod != kImplicitNone || (block->flags & kNodeHighlighted)) return;
    highlightWithCompounds(block);
    // A batch run answers Yes: No would run the loop un-iterated, a wrong
    // result that nothing reports. The answer is said on stderr.
    if (shellState().startupFlags & kExitAfterRun) {
        char note[160];
        std::snprintf(note, sizeof note,
                      "Algebraic loop on %s-%d detected, iterate for convergence? [answered: Yes, the batch default]",
                      nodeName(block), block->id);
        host().statusNote(note);
        settings.implicitMethod = kImplicitFixedPoint;
        return;
    }
    const int answer = _MBOX(DVX_MB_YESNOCANCEL | DVX_MB_ICONQUESTION,
                             "Algebraic loop on %s-%d detected, iterate for convergence?",
                             nodeName(block), block->id);
    if (answer == DVX_IDYES)
        settings.implicitMethod = kImplicitFixedPoint;
    else if (answer == DVX_IDNO)
        settings.implicitMethod = kImplicitNone;
    else
        requestStop(kStopHalt);
}

void setConstOutput(Node* block) {
    const double* working = workingParams(block);
    block->out.type = kSigDouble;
    block->out.v.d = working ? working[0] : 0.0;
}

// What step `step` of a block's walk does: visit the source of an input
// port (the number returned), append the block, or end its walk.
constexpr int kStepAppend = -1;
constexpr int kStepEnd = -2;

int walkStep(const Node* block, int step) {
    const int inputs = block->inputs.curSize;
    if (step == 0) return 0;   // the control connector
    if (block->kind != kKindUnitDelay) return step <= inputs ? step : kStepEnd;
    // A unit delay: in pass 0 only its clock is placed before it; in pass 1
    // only the sources of its data input are placed (after it).
    const int pass = walk().pass;
    if (pass != kPassMain) {
        if (step == 1) return 1;
        if (step == 2) return kStepAppend;
        step -= 2;
    }
    if (pass == kPassDelaysFirst) return kStepEnd;
    const int port = step + 1;   // ports 2 .. inputs
    return port <= inputs ? port : kStepEnd;
}

void place(Node* block) {
    ExecutionLists& l = executionLists();
    switch (block->kind) {
    case kKindIntegrator:
    case kKindUnitDelay: break;
    case kKindLimitedIntegrator: l.hasLimitedIntegrators = true; break;
    case kKindSampleHold:
        _ADDLISTMEMBER(&l.sampleHolds, block);
        append(block);
        break;
    case kKindCrossDetect:
        _ADDLISTMEMBER(&l.crossDetectors, block);
        append(block);
        break;
    case kKindConst:
        if (!isSystemBlock(block)) setConstOutput(block);
        break;
    default: append(block); break;
    }
}

// Entering a block of the sort: true when its walk starts now. A block
// met again before it was placed closes a loop: unless the loop goes
// through a block whose output is known at the start of a step, the block
// becomes an unknown.
bool enterVisit(Node* block) {
    if (!block) return false;
    if (isVisited(block)) {
        if (walk().pass == kPassSecond || isOrdered(block) || breaksLoops(block->kind)) return false;
        // A block closing several loops is met once per loop: it becomes
        // one unknown (a second entry would be a second, equal unknown of
        // the solver and a second root of the next pass).
        List& unknowns = executionLists().unknowns;
        if (!listContains(unknowns, block)) _ADDLISTMEMBER(&unknowns, block);
        askAlgebraicLoop(block);
        return false;
    }
    setVisited(block);
    traceBlock("  V->", block);
    return true;
}

// The sort from `root`: every block it reads is placed before it, depth
// first in the order of walkStep.
void visit(Node* root) {
    if (!enterVisit(root)) return;
    std::vector<WalkFrame>& path = walkPath();
    const std::size_t base = path.size();
    path.push_back({root, 0});
    while (path.size() > base) {
        WalkFrame& top = path.back();
        Node* block = top.block;
        const int step = walkStep(block, top.step++);
        if (step >= 0) {
            Node* source = getIndirectInputNode(block, step);
            if (enterVisit(source)) path.push_back({source, 0});
        } else if (step == kStepAppend) {
            append(block);
        } else {
            path.pop_back();
            if (block->outputs.curSize > 0) {
                setOrdered(block);
                place(block);
            }
        }
    }
}

void visitRoot(Node* block) {
    clearVisited(block);
    if (isStateKind(block->kind)) {
        if (double* set = setParams(block); set && blockParamCount(block) > 1)
            set[1] = walk().stateIndex;
        ++walk().stateIndex;
    }
    visit(block);
    setVisited(block);
}

void visitRoots(const List& roots) {
    for (int i = 0; i < roots.curSize; ++i) visitRoot(member(roots, i));
}

void markRootsVisited() {
    ExecutionLists& l = executionLists();
    for (const List* roots : {&l.stateBlocks, &l.unitDelays, &l.linearBlocks, &l.timeDelays, &l.unknowns})
        for (int i = 0; i < roots->curSize; ++i) setVisited(member(*roots, i));
}

bool runsAtDisplayTimes(const Node* block) {
    if (isAddonBlock(block) && block->inputs.curSize == 0) return true;
    for (int port = 1; port <= block->inputs.curSize; ++port)
        if (getIndirectInputNode(const_cast<Node*>(block), port)) return true;
    return false;
}

void visitOutputBlocks() {
    const List& outputs = outputBlocks();
    List& runList = executionLists().outputRunList;
    for (int i = 0; i < outputs.curSize; ++i) {
        Node* block = member(outputs, i);
        if (!runsAtDisplayTimes(block)) continue;
        visit(block);
        _ADDLISTMEMBER(&runList, block);
    }
}

void emptyList(List& list) {
    for (int i = 0; i < list.curSize; ++i) list.items[i] = nullptr;
    list.curSize = 0;
}

void secondPass() {
    ExecutionLists& l = executionLists();
    traceText("**** Pass 2 ****\n");
    walk().pass = kPassSecond;
    clearAllMarks();
    emptyList(l.outputRunList);
    emptyList(l.crossDetectors);
    emptyList(l.sampleHolds);
    emptyList(l.executionList);
    walk().stateIndex = 0;
    markRootsVisited();
    traceText("**** Sort Delays 2 ****\n");
    visitRoots(l.unknowns);
    visitRoots(l.stateBlocks);
    visitRoots(l.unitDelays);
    visitRoots(l.linearBlocks);
    visitRoots(l.timeDelays);
    traceText("**** Sort Graph 2 ****\n");
    visitOutputBlocks();
}

void askConstraintMethod() {
    SimSettings& settings = simSettings();
    if (executionLists().constraints.curSize == 0 || settings.implicitMethod != kImplicitNone) return;
    // A batch run answers Yes, as for an algebraic loop: No would leave the
    // constraints unsolved without a word.
    if (shellState().startupFlags & kExitAfterRun) {
        host().statusNote("Constraint block detected. Solve using Newton-Raphson? [answered: Yes, the batch default]");
        settings.implicitMethod = kImplicitNewtonRaphson;
        return;
    }
    const int answer = _MBOX(DVX_MB_YESNOCANCEL | DVX_MB_ICONQUESTION,
                             "Constraint block detected. Solve using Newton-Raphson?");
    if (answer == DVX_IDYES)
        settings.implicitMethod = kImplicitNewtonRaphson;
    else if (answer == DVX_IDCANCEL)
        requestStop(kStopHalt);
}

void refreshIds(const List& list) {
    for (int i = 0; i < list.curSize; ++i) {
        Node* block = member(list, i);
        double* working = workingParams(block);
        const double* set = setParams(block);
        if (working && set) working[0] = set[0];
    }
}

// A control connector whose source output exists gates the block.
const SigElem* controlSignal(Node* block) {
    if (!block->control) return nullptr;
    if (!getIndirectInputWart(block, 0)) return nullptr;
    return getOutSigAddress(block, 0);
}

// A block whose evaluation does nothing (an integrator's output is its
// state, a plot is drawn from its inputs elsewhere): the table leaves it
// out, gated or not. Nothing reads it but the call itself.
bool evaluatesNothing(const Node* block, EvaluateFn fn) {
    return !isAddonBlock(block) && (fn == nullptr || fn == evaluateNothing);
}

// One table entry per block that does something, in list order. Each
// block's resolved inputs are copied into the shared arena (as offsets
// here: the arena grows while the tables are built; the pointers are set
// once it is complete). A kind's compile hook fills the entry's form
// fields (direct inputs, constants) and returns its form.
void compile(const List& list, CompiledTable<CompiledBlock>& out, std::vector<const SigElem*>& arena) {
    out.clear();
    out.entries.reserve(static_cast<std::size_t>(list.curSize));
    for (int i = 0; i < list.curSize; ++i) {
        Node* block = member(list, i);
        EvaluateFn fn = isAddonBlock(block) ? addonCall()
                        : block->blockType  ? block->blockType->evaluate
                                            : nullptr;
        const BlockRunSteps& steps = behaviorOf(block).run;
        if (steps.resolve) steps.resolve(block);
        if (evaluatesNothing(block, fn)) continue;
        CompiledBlock entry{};
        entry.block = block;
        entry.out = &block->out.v.d;
        entry.evaluate = fn;
        entry.compiled = steps.compile && !isAddonBlock(block) ? steps.compile(block, entry) : nullptr;
        entry.control = controlSignal(block);
        entry.run = entry.control ? gatedStep : entry.compiled ? entry.compiled : callRoutine;
        entry.in = reinterpret_cast<const SigElem* const*>(arena.size());
        const List& signals = block->inSignals;
        entry.inCount = signals.curSize;
        for (int k = 0; k < signals.curSize; ++k) arena.push_back(static_cast<const SigElem*>(signals.items[k]));
        out.entries.push_back(entry);
    }
    out.compiledFrom(list);
}

void pointIntoArena(CompiledTable<CompiledBlock>& table, const std::vector<const SigElem*>& arena) {
    for (CompiledBlock& entry : table.entries)
        entry.in = arena.data() + reinterpret_cast<std::size_t>(entry.in);
}

// The block wired straight to input 1 of `reader` (no pass-through or
// variable followed).
const Node* directSourceOfInput1(const Node* reader) {
    const Wart* in = reader->inputs.curSize > 0 ? static_cast<const Wart*>(reader->inputs.items[0]) : nullptr;
    return in && in->source ? in->source->owner : nullptr;
}

// True when some state block's derivative may be a state block's output:
// a derivative source is the inline output element of a state block, or a
// state block keeps its outputs in a signal record (then any element might
// be one of them; such a table is simply not taken as independent). A
// derivative that is the output of the block wired to input 1 is checked
// by that block's mark; only the others are looked up by address.
bool derivativeFromAState(const CompiledTable<CompiledState>& table) {
    std::vector<std::uint8_t> isState(static_cast<std::size_t>(globalNodes().curSize) + 1, 0);
    bool allMarked = true;
    for (const CompiledState& s : table.entries) {
        if (signalRecord(s.block)) return true;
        if (const std::size_t i = nodeIndex(s.block))
            isState[i] = 1;
        else
            allMarked = false;
    }
    std::vector<const SigElem*> others;
    for (const CompiledState& s : table.entries) {
        if (!s.derivative) continue;
        const Node* source = directSourceOfInput1(s.block);
        const std::size_t i = source && s.derivative == &source->out && allMarked ? nodeIndex(source) : 0;
        if (i == 0) {
            others.push_back(s.derivative);
        } else if (isState[i]) {
            return true;
        }
    }
    if (others.empty()) return false;
    std::vector<const SigElem*> outputs;
    outputs.reserve(table.entries.size());
    for (const CompiledState& s : table.entries) outputs.push_back(&s.block->out);
    std::sort(outputs.begin(), outputs.end());
    for (const SigElem* derivative : others)
        if (std::binary_search(outputs.begin(), outputs.end(), derivative)) return true;
    return false;
}

// The state passes' table: record, derivative source and reset test per
// state block, in stateBlocks order. Plain when every derivative is a
// connected double and no block is a reset integrator.
void compileStates(const List& states, CompiledTable<CompiledState>& out) {
    out.clear();
    out.entries.reserve(static_cast<std::size_t>(states.curSize));
    bool plain = true;
    for (int i = 0; i < states.curSize; ++i) {
        Node* block = member(states, i);
        const List& signals = block->inSignals;
        const auto* derivative = signals.curSize > 0 ? static_cast<const SigElem*>(signals.items[0]) : nullptr;
        const double* value = derivative && derivative->type != kSigInteger ? &derivative->v.d : nullptr;
        const bool resettable = block->kind == kKindResetIntegrator;
        plain = plain && value && !resettable;
        // aux holds the derivative, a double: typed here once, so that the
        // state passes of a step store only its value.
        block->aux.type = kSigDouble;
        out.entries.push_back({block, integrationRecord(block), derivative, value, resettable});
    }
    out.compiledFrom(states);
    out.plain = plain;
    out.independent = plain && !derivativeFromAState(out);
}

void compileLists(ExecutionLists& l) {
    l.compiledInputs.clear();
    compile(l.executionList, l.compiledExecution, l.compiledInputs);
    compile(l.outputRunList, l.compiledOutputRun, l.compiledInputs);
    pointIntoArena(l.compiledExecution, l.compiledInputs);
    pointIntoArena(l.compiledOutputRun, l.compiledInputs);
    attachRunViews(l);
    compileStates(l.stateBlocks, l.compiledStates);
    // A compiled run keeps its values in its own store (engine/compiled_step.h):
    // the plan's run store serves interpreted runs only.
    if (!compiledRunOptions().enabled) buildRunStore(l);
    l.nativeStep = NativeStep{};
    if (compiledRunOptions().enabled) lowerCompiledTables(l);
}

}  // namespace

int compareById(const Node* a, const Node* b) {
    const double* pa = blockParamCount(a) > 0 ? a->params : nullptr;
    const double* pb = blockParamCount(b) > 0 ? b->params : nullptr;
    if (!pa) return pb ? 1 : 0;
    if (!pb) return -1;
    const double difference = std::trunc(pa[0] - pb[0]);
    return difference > 0 ? 1 : difference < 0 ? -1 : 0;
}

void sortById(List& list) {
    for (int end = list.curSize - 1; end > 0; --end) {
        bool swapped = false;
        for (int i = 0; i < end; ++i) {
            if (compareById(member(list, i), member(list, i + 1)) > 0) {
                std::swap(list.items[i], list.items[i + 1]);
                swapped = true;
            }
        }
        if (!swapped) break;
    }
}

void order(bool run) {
    ExecutionLists& l = executionLists();
    OrderWalk& w = walk();
    std::vector<WalkFrame> path;
    // The walk can go as deep as the diagram has blocks (a chain read back
    // from its end): room for that at once, rather than growing (and
    // copying) it step by step.
    path.reserve(static_cast<std::size_t>(globalNodes().curSize) + 1);
    const WalkPathInUse pathInUse(path);
    beginTrace();

    // 1. Classification.
    clearExecutionLists();
    clearAllMarks();
    traceText("**** Extract Delays ****\n");
    const List& outputs = outputBlocks();
    for (int i = 0; i < outputs.curSize; ++i) classify(member(outputs, i));

    // 2, 3. Marks cleared, input signals resolved, in one pass over the
    // blocks (resolving reads no mark): their own flags too, which no walk
    // of this ordering marks but a caller may have; the sort starts on
    // these clear marks.
    const List& all = globalNodes();
    for (int i = 0; i < all.curSize; ++i) {
        clearMarks(member(all, i));
        rebuildInSignals(member(all, i));
    }
    walk().flagsMarked = false;
    walk().marks.assign(static_cast<std::size_t>(all.curSize) + 1, 0);
    for (int i = 0; i < l.stateBlocks.curSize; ++i) integrationRecord(member(l.stateBlocks, i));

    // 4.-7. The sort.
    emptyList(l.executionList);
    w.stateIndex = 0;
    w.pass = kPassMain;
    const int knownUnknowns = l.unknowns.curSize;
    traceText("**** Sort Graph ****\n");
    markRootsVisited();
    visitRoots(l.unknowns);
    w.pass = kPassDelaysFirst;
    visitRoots(l.unitDelays);
    w.pass = kPassMain;
    visitRoots(l.unitDelays);
    visitRoots(l.stateBlocks);
    visitRoots(l.linearBlocks);
    visitRoots(l.timeDelays);
    visitOutputBlocks();

    // 8. Algebraic loops found: order again with the new unknowns as roots.
    if (l.unknowns.curSize > knownUnknowns) secondPass();
    w.pass = kPassMain;

    // 9. Constraints need a solver.
    askConstraintMethod();

    // 10. The trace of the result.
    if (tracingOn()) {
        traceText("**** Sorted Execution List ****\n");
        for (int i = 0; i < l.executionList.curSize; ++i) traceBlock("", member(l.executionList, i));
    }
    endTrace();

    // 11. Marks cleared; constraints and unknowns in ID order.
    clearAllMarks();
    refreshIds(l.unknowns);
    refreshIds(l.constraints);
    sortById(l.constraints);
    sortById(l.unknowns);

    compileLists(l);

    if (run) {
        markRunActive();
        setSystemVariable(kSysTimeStep, simSettings().stepSize);
    }
}

}  // namespace dvx
