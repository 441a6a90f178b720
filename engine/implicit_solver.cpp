/*
 * Solves the implicit equations of a time step by repeated evaluation of the diagram, with
 * relaxation, Newton iteration or a loaded user routine. prepareSolver must run first: it sizes
 * the matrices, clears the counters and loads the user routine, and implicitSolverStep then picks
 * the method. One static SolverState carries the iteration number, through which the unknown
 * blocks know whether to take their starting value from their input or keep what the solver wrote.
 * The engine reaches the code through the hooks and block behaviors set by installImplicitSolver.
 */
#include "engine/implicit_solver.h"

#include <algorithm>
#include <cmath>

#include "model/catalogue/block_type.h"
#include "model/catalogue/catalogue.h"
#include "engine/read_input.h"
#include "model/shell_state.h"
#include "model/util/exit_codes.h"
#include "dravex.h"
#include "engine/debug_trace.h"
#include "engine/engine_hooks.h"
#include "engine/evaluate.h"
#include "engine/execution_lists.h"
#include "engine/optimization_settings.h"
#include "engine/run_control.h"
#include "engine/run_state.h"
#include "engine/sim_settings.h"
#include "engine/system_variables.h"
#include "model/node.h"
#include "model/signal_record.h"
#include "numerics/matrix.h"

namespace dvx {
namespace {

// One instance serves every step. It owns its matrices, which are freed through releaseStorage, so
// copying or overwriting it while they are allocated would lose or share them.
struct SolverState {
    int iteration = 0;
    int divergences = 0;
    // Newton storage, a = max(m, n): e, fPlus, fMinus (a elements), J (a x a).
    Matrix* e = nullptr;
    Matrix* fPlus = nullptr;
    Matrix* fMinus = nullptr;
    Matrix* sensitivity = nullptr;
    // Null when no user solver was loaded; the user method then does nothing in its step.
    UserSolverFn userSolver = nullptr;
};

SolverState& solver() {
    static SolverState s;
    return s;
}

Node* member(const List& list, int i) { return static_cast<Node*>(list.items[i]); }

// Takes the pointer by reference to null it, so a second release does nothing and newtonStep can
// test for missing storage.
void release(Matrix*& m) {
    if (m) matFree(m);
    m = nullptr;
}

void releaseStorage() {
    SolverState& s = solver();
    release(s.e);
    release(s.fPlus);
    release(s.fMinus);
    release(s.sensitivity);
}

bool optimizationEnabled() { return optimizationSettings().enabled; }

// The output of a block as the fixed-point solver sees it: the sum of its
// output elements, a 16-bit integer element read as a double.
double outputSum(const Node* block) {
    if (const SignalRecord* r = signalRecord(block)) {
        double sum = 0.0;
        for (int i = 0; i < r->elemCount; ++i) sum += sigValue(&r->elems[i]);
        return sum;
    }
    return sigValue(&block->out);
}

// Moves each eligible block part of the way from its previous value, kept in aux, to its new one.
// With previous 2, new 3 and relaxation 0.5 the output and aux become 2.5, while the returned
// error grows by the full 1.
double relaxationPass(double relaxation) {
    const List& list = executionLists().executionList;
    double err = 0.0;
    for (int i = 0; i < list.curSize; ++i) {
        Node* b = member(list, i);
        double v = outputSum(b);
        const double prev = b->aux.v.d;
        const double d = v - prev;
        // Other blocks keep the output they evaluated to, but their change still counts in the
        // error.
        if (b->outputs.curSize == 1 && b->sigType != kSigInteger) {
            v = prev + relaxation * d;
            setBlockOutputValue(b, v);
        }
        b->aux.type = kSigDouble;
        b->aux.v.d = v;
        // The unrelaxed change is summed, so a small relaxation factor cannot by itself make the
        // step look converged.
        err += std::fabs(d);
    }
    return err;
}

void reportNoConvergence(double thisErr, double lastErr) {
    const SimSettings& s = simSettings();
    // A batch run's exit code says so, whether the message is shown or not.
    ShellState& shell = shellState();
    // Only a success code is replaced, so a failure recorded earlier in the run keeps its own
    // code.
    if ((shell.startupFlags & kExitAfterRun) && shell.exitCode == kExitSuccess) shell.exitCode = kExitNoConvergence;
    if (!s.suppressConvergeWarnings)
        _DEBMSG("no convergence in %d iterations (this err = %.12g, last err = %.12g)", s.implicitMaxIterations,
                thisErr, lastErr);
}

void reportDivergence(int iteration, double thisErr, double lastErr) {
    _DEBMSG("Equations diverge at iteration %d (thisErr=%g lastErr=%g)", iteration, thisErr, lastErr);
}

// ---- The optimization blocks -------------------------------------------

void unknownRunStart(Node* b) {
    // With optimization on, the output is left alone, because it holds the value the solver is
    // trying in this run.
    if (!optimizationEnabled()) setBlockOutputValue(b, blockInputValue(b));
}

void evaluateUnknown(Node* b) {
    const OptimizationSettings& o = optimizationSettings();
    // The input supplies the starting value only in the first pass and before the first iteration.
    // Later copies would overwrite the solver's values; with optimization on, that also holds for
    // every run after the first.
    if (runState().firstPassPending && solver().iteration == 0 && !(o.enabled && o.runCount != 0))
        setBlockOutputValue(b, blockInputValue(b));
}

void parameterUnknownRunStart(Node* b) {
    const OptimizationSettings& o = optimizationSettings();
    if (o.enabled && o.runCount == 0) setBlockOutputValue(b, blockInputValue(b));
}

void evaluateParameterUnknown(Node* b) {
    if (!runState().firstPassPending || solver().iteration != 0) return;
    const OptimizationSettings& o = optimizationSettings();
    if (!o.enabled) {
        // Without optimization a nonzero output is kept, and only an output of exactly 0 is filled
        // from the input.
        if (blockOutputValue(b) == 0.0) setBlockOutputValue(b, blockInputValue(b));
    } else if (o.runCount == 0) {
        setBlockOutputValue(b, blockInputValue(b));
    }
}

}  // namespace

UserSolverHooks& userSolverHooks() {
    static UserSolverHooks hooks;
    return hooks;
}

int solverIteration() { return solver().iteration; }

double blockOutputValue(const Node* block) {
    if (const SignalRecord* r = signalRecord(block)) return r->elemCount > 0 ? sigValue(&r->elems[0]) : 0.0;
    return sigValue(&block->out);
}

void setBlockOutputValue(Node* block, double value) {
    SigElem* e = &block->out;
    if (SignalRecord* r = signalRecord(block)) {
        // A record without elements has nowhere to store the value, so the call changes nothing;
        // blockOutputValue reads such a record as 0.
        if (r->elemCount < 1) return;
        e = &r->elems[0];
    }
    if (e->type == kSigInteger)
        e->v.i = static_cast<std::int16_t>(value);
    else
        e->v.d = value;
}

double blockInputValue(const Node* block) { return readInput(block, 1); }

void prepareSolver() {
    SolverState& s = solver();
    const ExecutionLists& l = executionLists();
    const bool previousZeroBased = matIndexIsZeroBased();
    matSetIndexBase(true);
    const int m = l.constraints.curSize;
    const int n = l.unknowns.curSize;
    if (m > 0) {
        // The larger count sizes everything, so one square matrix serves both shapes: 3
        // constraints and 2 unknowns give 3 x 3, with the last column left at 0.
        const int a = std::max(m, n);
        releaseStorage();
        s.e = matDecl(a, 0);
        s.fPlus = matDecl(a, 0);
        s.fMinus = matDecl(a, 0);
        s.sensitivity = matDecl(a, a);
    }
    s.iteration = 0;
    s.divergences = 0;
    if (simSettings().implicitMethod == kImplicitUser) {
        UserSolverHooks& hooks = userSolverHooks();
        if (hooks.release) hooks.release();
        s.userSolver = hooks.load ? hooks.load() : nullptr;
        // The index base found on entry is put back only when a user solver was loaded; otherwise
        // the zero base stays set.
        if (s.userSolver) matSetIndexBase(previousZeroBased);
    }
}

void implicitSolverStep() {
    switch (simSettings().implicitMethod) {
    case kImplicitFixedPoint: fixedPointStep(); break;
    case kImplicitNewtonRaphson: newtonStep(); break;
    case kImplicitUser:
        if (UserSolverFn user = solver().userSolver) user();
        break;
    default: break;
    }
}

void fixedPointStep() {
    SolverState& s = solver();
    SimSettings& settings = simSettings();
    const List& list = executionLists().executionList;
    evaluateAll();
    // Seeds aux with the outputs just evaluated. Without this the first relaxation pass would
    // measure changes against whatever aux held before.
    for (int i = 0; i < list.curSize; ++i) {
        Node* b = member(list, i);
        b->aux.type = kSigDouble;
        b->aux.v.d = outputSum(b);
    }
    double thisErr = 0.0;
    double lastErr = 0.0;
    for (int iteration = 0; iteration < settings.implicitMaxIterations; ++iteration) {
        s.iteration = iteration;
        evaluateAll();
        lastErr = thisErr;
        thisErr = relaxationPass(settings.relaxation);
        if (thisErr < settings.implicitTolerance) return;
        // At iteration 0 lastErr is still its initial 0, so any error would pass for growth.
        if (iteration > 0 && thisErr > lastErr) {
            settings.relaxation = -settings.relaxation;
            // The count is raised before the warning setting is looked at, so it stays right when
            // messages are suppressed.
            if (++s.divergences > 3 && !settings.suppressConvergeWarnings)
                reportDivergence(iteration, thisErr, lastErr);
        } else {
            // Iteration 0 also comes here unless it converges, so growth counted in an earlier
            // step is not carried into this one's iterations.
            s.divergences = 0;
        }
    }
    reportNoConvergence(thisErr, lastErr);
}

// Stores signed errors but sums their magnitudes: 3 and -4 give 7. A null e asks for the sum
// alone. When a read fails, entries already written stay and the rest are untouched.
double readConstraintErrors(double* e, int m) {
    const List& constraints = executionLists().constraints;
    double sum = 0.0;
    for (int j = 0; j < m && j < constraints.curSize; ++j) {
        double value = 0.0;
        if (!_GETDOUBLESIGNAL(reinterpret_cast<DvxNode*>(member(constraints, j)), 1, &value)) return 0.0;
        if (e) e[j] = value;
        sum += std::fabs(value);
    }
    return sum;
}

int solverEvaluate() {
    if (!optimizationEnabled()) {
        evaluateAll();
        return kStopNone;
    }
    OptimizationSettings& o = optimizationSettings();
    RunState& run = runState();
    markRunActive();
    runSimulation(simSettings().startTime);
    // Raised after the run, so the first run sees 0, the count at which the unknown blocks load
    // their starting values.
    ++o.runCount;
    setSystemVariable(kSysRunCount, o.runCount);
    return run.stopCode;
}

void newtonStep() {
    SolverState& s = solver();
    const SimSettings& settings = simSettings();
    const ExecutionLists& l = executionLists();
    MatIndexBaseScope zeroBased(true);
    // Must be 0 for the first evaluation, or the unknowns would not take their starting values
    // from their inputs.
    s.iteration = 0;
    if (solverEvaluate() != kStopNone) return;
    const int m = l.constraints.curSize;
    const int n = l.unknowns.curSize;
    // The lists can differ from those the storage was sized for, so the size is checked again. The
    // evaluation above has already been done, which leaves the step evaluated on this return.
    if (n == 0 || m == 0 || !s.e || matRows(s.e) < std::max(m, n)) return;
    const int a = std::max(m, n);
    std::vector<double> errors(static_cast<std::size_t>(a), 0.0);
    auto loadErrors = [&](Matrix* into) {
        // Clears all a entries, so with more unknowns than constraints the surplus rows are 0 and
        // not left from an earlier load.
        std::fill(errors.begin(), errors.end(), 0.0);
        const double sum = readConstraintErrors(errors.data(), m);
        for (int j = 0; j < a; ++j) matAt(into, j, 0) = errors[static_cast<std::size_t>(j)];
        return sum;
    };
    // The starting error is not tested against the tolerance; convergence is judged only after a
    // Newton move.
    double lastErr = loadErrors(s.e);
    double thisErr = lastErr;
    double errBefore = lastErr;
    for (int iteration = 1; iteration <= settings.implicitMaxIterations; ++iteration) {
        s.iteration = iteration;
        double largest = 0.0;
        for (int i = 0; i < n; ++i) largest = std::max(largest, std::fabs(blockInputValue(member(l.unknowns, i))));
        // Scales with the unknowns' inputs, not their current outputs: inputs 2 and -5 with
        // perturbation 0.001 give 0.005. The fallback to 1 keeps the divisor below from becoming 0
        // when all inputs are 0.
        const double delta = settings.perturbation * (largest == 0.0 ? 1.0 : largest);
        matFill(s.sensitivity, 0.0);
        for (int i = 0; i < n; ++i) {
            Node* u = member(l.unknowns, i);
            const double value = blockOutputValue(u);
            setBlockOutputValue(u, value + delta);
            if (solverEvaluate() != kStopNone) return;
            loadErrors(s.fPlus);
            setBlockOutputValue(u, value - delta);
            if (solverEvaluate() != kStopNone) return;
            loadErrors(s.fMinus);
            for (int j = 0; j < m; ++j)
                matAt(s.sensitivity, j, i) = (matGet(s.fPlus, j, 0) - matGet(s.fMinus, j, 0)) / (2.0 * delta);
            // Put back before the next unknown is moved, so that each column reflects a change in
            // one unknown only.
            setBlockOutputValue(u, value);
        }
        if (tracingOn()) {
            matPrint("Sensitivity", s.sensitivity, true);
            matPrint("Error", s.e, true);
        }
        // s.e goes in as the errors and comes out as the step, which is why the trace prints the
        // errors before this call.
        SINGULARVALUEDECOMP(s.sensitivity, s.e, s.e);
        for (int i = 0; i < n; ++i) {
            Node* u = member(l.unknowns, i);
            // With value 3, error 9 and slope 6 the step is 1.5, so relaxation 1 moves the unknown
            // to 1.5 and relaxation 0.5 to 2.25.
            setBlockOutputValue(u, blockOutputValue(u) - settings.relaxation * matGet(s.e, i, 0));
        }
        if (tracingOn()) matPrint("Output delta", s.e, true);
        ++s.iteration;
        if (solverEvaluate() != kStopNone) return;
        // Keeps the previous error for the closing message, since lastErr equals thisErr by the
        // time the loop ends.
        errBefore = lastErr;
        thisErr = loadErrors(s.e);
        if (thisErr < settings.implicitTolerance) return;
        if (!settings.suppressConvergeWarnings && iteration > 1 && thisErr > 1.5 * lastErr)
            reportDivergence(iteration, thisErr, lastErr);
        lastErr = thisErr;
    }
    reportNoConvergence(thisErr, errBefore);
}

// The caller's buffer must hold m doubles for request 1, n for 2, 3 and 6, and five for 4. Null
// data transfers nothing, and unknown codes are ignored.
void solverRequest(int code, double* data) {
    const ExecutionLists& l = executionLists();
    const int m = l.constraints.curSize;
    const int n = l.unknowns.curSize;
    const SimSettings& settings = simSettings();
    switch (code) {
    case 1: {
        readConstraintErrors(data, m);
        SolverState& s = solver();
        // The errors are also copied into the solver's own vector, as far as it has rows.
        if (s.e && data)
            for (int j = 0; j < m && j < matRows(s.e); ++j) matAt(s.e, j, 0) = data[j];
        break;
    }
    case 2:
        for (int i = 0; i < n && data; ++i) data[i] = blockOutputValue(member(l.unknowns, i));
        break;
    case 3:
        for (int i = 0; i < n && data; ++i) setBlockOutputValue(member(l.unknowns, i), data[i]);
        // A nonzero iteration stops the unknown blocks from reloading their inputs over these
        // values at the next evaluation.
        ++solver().iteration;
        break;
    case 4:
        if (!data) break;
        data[0] = m;
        data[1] = n;
        data[2] = settings.relaxation;
        data[3] = settings.implicitMaxIterations;
        data[4] = settings.implicitTolerance;
        break;
    // A single evaluation of the diagram even while optimization is on, unlike solverEvaluate.
    case 5: evaluateAll(); break;
    case 6:
        for (int i = 0; i < n && data; ++i) data[i] = blockInputValue(member(l.unknowns, i));
        break;
    default: break;
    }
}

namespace {

constexpr BlockBehavior kUnknown{.evaluate = evaluateUnknown, .run = {.runStart = unknownRunStart}, .face = kLabelFace, .dialog = BlockDialog::changeParameters, .file = kCommonRecordOnly};
// The constraint and the cost are read by the solver and the optimizer;
// they evaluate nothing themselves.
constexpr BlockBehavior kConstraint{
    .evaluate = evaluateNothing, .face = kLabelFace, .dialog = BlockDialog::changeParameters, .file = kCommonRecordOnly};
constexpr BlockBehavior kCost{.evaluate = evaluateNothing, .face = kLabelFace, .dialog = BlockDialog::changeParameters, .file = kCommonRecordOnly};
constexpr BlockBehavior kParameterUnknown{
    .evaluate = evaluateParameterUnknown, .run = {.runStart = parameterUnknownRunStart}, .face = kLabelFace, .dialog = BlockDialog::changeParameters, .file = kCommonRecordOnly};

}  // namespace

void installImplicitSolver() {
    registerBlockBehavior("unknown", kUnknown);
    registerBlockBehavior("parameterUnknown", kParameterUnknown);
    registerBlockBehavior("constraint", kConstraint);
    registerBlockBehavior("cost", kCost);

    // From here on the run loop's solver calls lead to prepareSolver and implicitSolverStep.
    EngineHooks& hooks = engineHooks();
    hooks.prepareSolver = prepareSolver;
    hooks.implicitEvaluate = implicitSolverStep;
}

void resetImplicitSolverForTests() {
    // The matrices must go before the state is replaced below, or their pointers would be lost.
    releaseStorage();
    if (userSolverHooks().release) userSolverHooks().release();
    solver() = SolverState{};
}

}  // namespace dvx
