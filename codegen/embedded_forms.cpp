/*
 * Supplies the C text an embedded model needs for blocks that carry state or tables: the run-time
 * routines as templates, the record fields they work on and the statements that set those fields
 * at the start of a run. prepare walks the execution lists and copies slots, sizes, matrices and
 * table columns into members; recordFields, source and startStatements read those members, so
 * prepare has to come first. Within its kind a block is known by its position in its list, and
 * that number indexes record arrays and constant tables and ends names such as td0 or lx0.
 * Templates write the model's name as "@", which is filled in as the text is returned.
 */
#include "codegen/embedded_forms.h"

#include <algorithm>

#include "blocks/data_file.h"
#include "blocks/linear_system.h"
#include "blocks/time_delay.h"
#include "codegen/code_generator.h"
#include "engine/engine_hooks.h"
#include "engine/execution_lists.h"
#include "model/catalogue/block_params.h"
#include "model/catalogue/block_type.h"
#include "model/names.h"
#include "model/node.h"
#include "model/signal_record.h"
#include "model/vectors.h"
#include "numerics/matrix.h"

namespace dvx {

namespace {

Node* member(const List& list, int i) { return static_cast<Node*>(list.items[i]); }

// Each value is followed by a comma, the last one too, which a C initialiser allows. An empty
// vector gives "0" because C99 has no empty initialiser list, so the array still gets one element.
std::string list(const std::vector<double>& values) {
    std::string out;
    for (std::size_t i = 0; i < values.size(); ++i) out += (i % 8 == 0 ? "\n    " : " ") + cNumber(values[i]) + ",";
    return values.empty() ? "0" : out;
}

// C99 has no arrays of length zero, so a count of 0 declares one unused element.
std::string countOf(std::size_t n) { return std::to_string(n > 0 ? n : 1); }

// The record is packed: each element is read by value (push_back would
// bind it, unaligned, to a reference).
std::vector<double> elements(const Matrix* m) {
    // A null matrix gives an empty vector; for a linear block the size check in prepare then
    // refuses the system if elements were needed.
    std::vector<double> out;
    if (!m) return out;
    const int count = matElementCount(m);
    for (int i = 0; i < count; ++i) out.push_back(matElement(m, i));
    return out;
}

// Replaces every "@" by the model's name.
std::string named(std::string text, const std::string& name) {
    // The search restarts at the front after each replacement, so the loop ends only if the name
    // holds no "@" itself, which is so for a C identifier.
    for (std::size_t at; (at = text.find('@')) != std::string::npos;) text.replace(at, 1, name);
    return text;
}

// The latch is split in two so that delays feeding one another shift together: during the pass
// each pulsed delay puts out its old sample, and only afterwards does LATCH_DELAY take the inputs,
// for those marked pending. With h = 0.1 and a pulse taken at t = 1.0, a clock still on at 1.04 is
// ignored (1.04 < 1.049), while one at 1.1 counts as new.
constexpr const char* kUnitDelayForm = R"(#define UNIT_DELAY(clock, input, index) @_unitDelay(m, index, LOGIC(clock))
#define LATCH_DELAY(clock, input, index) @_latchDelay(m, index, input)
/* A clock pulse in the recording pass, at most once per 0.49 step, outputs
 * the sample stored at the last pulse; the new sample is taken after the
 * pass. */
static double @_unitDelay(@_model *m, int k, short clock) {
    if (clock != 0 && m->recording && !(m->t < m->ud[k].lastLatch + 0.49 * m->h)) {
        m->ud[k].lastLatch = m->t;
        m->ud[k].pending = 1;
        m->ud[k].out = m->ud[k].stored;
    }
    return m->ud[k].out;
}
static void @_latchDelay(@_model *m, int k, double input) {
    if (!m->ud[k].pending) return;
    m->ud[k].stored = input;
    m->ud[k].pending = 0;
}
)";

// Unlike the unit delay this has no test for the recording pass: the held value follows the input
// in every evaluation where the clock is on. The SHBuf macro lets expressions that read SHBuf[i]
// reach the record's array.
constexpr const char* kSampleHoldForm = R"(#define SHBuf (m->sh)
#define SAMPLE_HOLD(clock, input, index) @_sampleHold(m, index, LOGIC(clock), input)
static double @_sampleHold(@_model *m, int k, short clock, double input) {
    if (clock != 0) m->sh[k] = input;
    return m->sh[k];
}
)";

// head is the newest sample and the one after it, wrapping at length, the oldest; a shift reads
// that oldest sample and overwrites it. With h = 0.01, delay = 1 and a capacity of 50, whole is
// 100, c is 100 / 50 + 1 = 3 and n is (int)(33.33 + 0.49) = 33, so a sample is taken every 0.03.
// Shrinking from length 4 to 3 with head at 1 moves s[3] to s[2], dropping the oldest. A length of
// 0 passes the input straight through.
constexpr const char* kTimeDelayForm = R"(#define simTimeDelay(index, delay, input) @_timeDelay(m, index, m->td##index, delay, input)
/* The delay line: a ring of n samples (at most the block's buffer size) taken
 * every c steps; a new delay lays it out again, a shorter line keeping its
 * newest samples, a longer one its old samples followed by the fill value. */
static void @_relayDelay(@_model *m, int k, double *s, double delay, double fill) {
    const double h = m->h;
    const int nMax = @_delayCapacity[k];
    const double stepsInDelay = floor(delay / h + 0.4999);
    const unsigned whole = stepsInDelay < 4.0e9 ? (unsigned)stepsInDelay : 4000000000u;
    const unsigned c = whole / (unsigned)nMax + 1u;
    const double samples = delay / (c * h) + 0.49;
    const int n = samples >= nMax ? nMax : (int)samples;
    const int length = m->tdl[k].length;
    int head = m->tdl[k].head, i;
    if (n == length) return;
    if (n < length) {
        if (n == 0) {
            head = 0;
        } else if (head < n - 1) {
            memmove(s + head + 1, s + head + 1 + (length - n), sizeof(double) * (size_t)(n - head - 1));
        } else if (head > n - 1) {
            memmove(s, s + head - n + 1, sizeof(double) * (size_t)n);
            head = n - 1;
        }
    } else {
        const int added = n - length;
        const int last = length == 0 ? -1 : head;
        memmove(s + last + 1 + added, s + last + 1, sizeof(double) * (size_t)(length - last - 1));
        for (i = 0; i < added; ++i) s[last + 1 + i] = fill;
        head = last + added;
    }
    m->tdl[k].head = head;
    m->tdl[k].interval = c * h;
    m->tdl[k].length = n;
    m->tdl[k].currentDelay = delay;
}
static double @_timeDelay(@_model *m, int k, double *s, double requested, double x) {
    const double delay = requested > 0.0 ? requested : 0.0;
    int i;
    if (delay != m->tdl[k].currentDelay)
        @_relayDelay(m, k, s, delay, m->firstTime ? m->p[@_delayInitial[k]] : x);
    if (m->tdl[k].length == 0) return m->tdl[k].out = x;
    if (m->t < m->tdl[k].lastShift + 0.9999 * m->tdl[k].interval) return m->tdl[k].out;
    i = m->tdl[k].head + 1;
    if (i >= m->tdl[k].length) i = 0;
    m->tdl[k].out = s[i];
    s[i] = x;
    m->tdl[k].head = i;
    m->tdl[k].lastShift = m->t;
    return m->tdl[k].out;
}
)";

// The macro finds the parameter slot by pointer difference, so its second argument must be an
// element of m->p itself, not a copy or an expression. Evaluations repeated at the same time
// compare with previous, not last, and so give a steady answer. With point 0, samples -1, 0, 2
// give 1 at the 0 and then 0, since a last value equal to the point is on neither side.
constexpr const char* kCrossForm = R"(#define crossDetect(x, point) @_cross(m, (int)(&(point) - m->p), x)
/* 1 at the first sample at or after an upward crossing of the block's point,
 * -1 after a downward one, else 0; a new sample once time has moved on by 1 %
 * of a step (every evaluation of the first step samples and holds). */
static double @_cross(@_model *m, int slot, double x) {
    const int k = @_crossOfSlot[slot];
    const double c = m->p[slot];
    double q;
    if (m->firstTime || m->t > m->cross[k].time + 0.01 * m->h) {
        q = m->cross[k].last;
        m->cross[k].previous = m->cross[k].last;
        m->cross[k].last = x;
        m->cross[k].time = m->t;
        if (m->firstTime) return m->cross[k].out;
    } else {
        q = m->cross[k].previous;
    }
    m->cross[k].out = q > c && x <= c ? -1 : q < c && x >= c ? 1 : 0;
    return m->cross[k].out;
}
)";

// The call returns output 1 and leaves the others in ly, so simStateSpaceOutput gives current
// values only after simStateSpace has run for that block. The new state is built in next because
// each of its elements needs the whole old x. With one state, F = 0.5, G = 1, C = 2, D = 0, x = 3
// and u = 4, y is 6 and x becomes 5.5. Inputs beyond count are read as 0.
constexpr const char* kLinearForm = R"(#define simXferFunc(index, ...) @_linear(m, &@_systems[index], m->lx##index, m->ly##index, &m->linearLast[index], DOUBLES(__VA_ARGS__))
#define simStateSpace(index, ...) @_linear(m, &@_systems[index], m->lx##index, m->ly##index, &m->linearLast[index], DOUBLES(__VA_ARGS__))
#define simStateSpaceOutput(index, port) (m->ly##index[(port) - 1])
/* Once per period (an evaluation less than 0.999 of it after the last
 * update keeps the outputs): y := C x + D u with the state before the
 * update, then x := F x + G u. */
static double @_linear(@_model *m, const @_system *s, double *x, double *y, double *last, const double *u, int count) {
    const int n = s->n, p = s->p;
    double *next = m->linearNext;
    int i, j;
    if (m->t < *last + 0.999 * s->period) return y[0];
    if (!s->hasA) {
        y[0] = s->zeroOutput ? 0.0 : (count > 0 ? u[0] : 0.0) * s->gain;
        *last = m->t;
        return y[0];
    }
    for (i = 0; i < p; ++i) y[i] = 0.0;
    for (j = 0; j < n; ++j)
        for (i = 0; i < p; ++i) y[i] += s->c[(size_t)j * p + i] * x[j];
    for (j = 0; j < s->m; ++j)
        for (i = 0; i < p; ++i) y[i] += s->d[(size_t)j * p + i] * (j < count ? u[j] : 0.0);
    for (i = 0; i < n; ++i) next[i] = 0.0;
    for (j = 0; j < n; ++j)
        for (i = 0; i < n; ++i) next[i] += s->f[(size_t)j * n + i] * x[j];
    for (j = 0; j < s->m; ++j)
        for (i = 0; i < n; ++i) next[i] += s->g[(size_t)j * n + i] * (j < count ? u[j] : 0.0);
    for (i = 0; i < n; ++i) x[i] = next[i];
    *last = m->t;
    return y[0];
}
)";

// Needs at least two breakpoints (last >= 1), which the callers check, since it reads b(i + 1).
// For breakpoints 0, 10, 20 and v = 25 it returns segment 1 with fraction 1.5, so the caller's
// interpolation becomes extrapolation; v = -5 gives segment 0 and -0.5. Two equal breakpoints give
// fraction 0 instead of a division by zero.
constexpr const char* kSegmentForm = R"(/* The segment of v among the breakpoints b(0) .. b(last) read with `stride`,
 * the search starting at *hint (a decreasing run searched negated; beyond
 * the ends the end segments, extrapolated). */
static int @_segment(const double *b, int stride, int last, int *hint, double v, double *fraction) {
    const double sign = b[(size_t)last * stride] < b[0] ? -1.0 : 1.0;
    const double x = sign * v;
    int i = (*hint < 0 || *hint > last - 1) ? 0 : *hint;
    double lo = sign * b[(size_t)i * stride], hi = sign * b[(size_t)(i + 1) * stride];
    if (x < lo) {
        while (lo > x && i > 0) {
            --i;
            hi = lo;
            lo = sign * b[(size_t)i * stride];
        }
    } else if (x >= sign * b[(size_t)last * stride]) {
        i = last - 1;
        lo = sign * b[(size_t)i * stride];
        hi = sign * b[(size_t)last * stride];
    } else {
        while (hi < x && i < last - 1) {
            ++i;
            lo = hi;
            hi = sign * b[(size_t)(i + 1) * stride];
        }
    }
    *fraction = hi == lo ? 0.0 : (x - lo) / (hi - lo);
    *hint = i;
    return i;
}
)";

// With fixed intervals the position is clamped before it is cast to int, so a time far outside the
// file cannot overflow it. For 4 rows, start 0 and interval 0.5, t = 1.2 gives position 2.4,
// segment 2 and f = 0.4; t = 3 stays in segment 2 with f = 4. With neither a time column nor an
// interval, the first row is put out throughout.
constexpr const char* kImportForm = R"(#define import(file, column) @_import(m, file, column)
/* Column `column` of the file at the model's time: by the time column's
 * segment or by fixed intervals from the start time, linear between rows
 * and extrapolated beyond them. */
static double @_import(@_model *m, int k, int column) {
    const @_table *t = &@_tables[k];
    const double *values = t->values + (size_t)column * t->rows;
    int i = 0;
    double f = 0.0, v;
    if (t->rows <= 0 || column < 0 || column >= t->outputs) return 0.0;
    if (t->rows == 1) return values[0];
    if (t->timeColumn >= 0) {
        if (t->last >= 1) i = @_segment(t->values + (size_t)t->timeColumn * t->rows, 1, t->last, &m->hint[k][0], m->t, &f);
    } else if (t->interval != 0.0) {
        const double position = (m->t - t->start) / t->interval;
        const int lastSegment = t->rows - 2;
        i = !(position > 0.0) ? 0 : position >= lastSegment ? lastSegment : (int)position;
        f = (m->t - (t->start + t->interval * i)) / t->interval;
    }
    v = values[i];
    if (i < t->rows - 1) v += (values[i + 1] - v) * f;
    return v;
}
)";

// The fraction is not limited to 0 .. 1: between 10 and 20 a fraction of 1.5 gives 25, which is
// how maps extend beyond their ends.
constexpr const char* kLerpForm = R"(static double @_lerp(double a, double b, double f) { return a + (b - a) * f; }
)";

// The search runs to t->last, not to the row count, because the breakpoint column may be shorter
// than the others. With breakpoints 0 and 10 and values 100 and 200, x = 2.5 gives 125. A single
// row is a constant, and an output number outside the table gives 0.
constexpr const char* kMap1dForm = R"(#define map1d(file, output, x) @_map1d(m, file, output, x)
/* Output `output` (1-based) of a one-dimensional map: column 0 holds the
 * breakpoints. */
static double @_map1d(@_model *m, int k, int output, double x) {
    const @_table *t = &@_tables[k];
    const double *values = t->values + (size_t)output * t->rows;
    double f = 0.0;
    int i;
    if (t->rows <= 0 || output < 1 || output > t->outputs) return 0.0;
    if (t->rows == 1) return values[0];
    if (t->last < 1) return 0.0;
    i = @_segment(t->values, 1, t->last, &m->hint[k][0], x, &f);
    return @_lerp(values[i], values[i + 1], f);
}
)";

// The corner element, row 0 of column 0, is skipped by both searches. With x points 0, 10, y
// points 0, 10 and rows 1, 3 and 5, 7, the input (5, 5) gives p = 2, q = 6 and the result 4. An
// axis with a single breakpoint is not searched: both its indices are the same, so the map is
// constant along it.
constexpr const char* kMap2dForm = R"(#define map2d(file, x, y) @_map2d(m, file, x, y)
/* A two-dimensional map, bilinear: row 0 holds the x breakpoints, column 0
 * of the rows after it the y breakpoints (column-major table). */
static double @_map2d(@_model *m, int k, double x, double y) {
    const @_table *t = &@_tables[k];
    const int rows = t->rows, n = t->columns - 1, ny = rows - 1;
    const double *e = t->values;
    double fx = 0.0, fy = 0.0, p, q;
    int sx = 0, sy = 0, c0, c1, r0, r1;
    if (t->outputs < 1 || n < 1 || ny < 1) return 0.0;
    if (n > 1) sx = @_segment(e, rows, n - 1, &m->hint[k][0], x, &fx);
    if (ny > 1) sy = @_segment(e + 1, 1, ny - 1, &m->hint[k][1], y, &fy);
    c0 = sx + 1;
    c1 = n > 1 ? sx + 2 : c0;
    r0 = sy + 1;
    r1 = ny > 1 ? sy + 2 : r0;
    p = @_lerp(e[(size_t)c0 * rows + r0], e[(size_t)c1 * rows + r0], fx);
    q = @_lerp(e[(size_t)c0 * rows + r1], e[(size_t)c1 * rows + r1], fx);
    return @_lerp(p, q, fy);
}
)";

// Returns 1 when it has set the state, 0 when the integrator is to move as usual. A source of -1
// leaves resetOn, resetValue or d as it stands, so those must have been filled from the block's
// inputs before the pass. Since x is read directly for the other sources, the order in which the
// states are passed affects the result.
constexpr const char* kResetForm = R"(/* The reset rule of a state pass: while its reset input is on, a reset
 * integrator takes input 3 as its state instead of moving, its stages
 * cleared and the first taken from its derivative times `scale`. */
static int @_reset(@_model *m, int i, double scale) {
    int k;
    /* Inputs fed straight by a state block are read as the pass has moved
     * that state so far (its own value included). */
    if (@_resetFrom[i][0] >= 0) m->resetOn[i] = LOGIC(m->x[@_resetFrom[i][0]]) != 0;
    if (!m->resetOn[i]) return 0;
    if (@_resetFrom[i][1] >= 0) m->resetValue[i] = m->x[@_resetFrom[i][1]];
    m->x[i] = m->x0[i] = m->resetValue[i];
    for (k = 0; k < 4; ++k) m->stage[k][i] = 0;
    if (@_resetFrom[i][2] >= 0) m->d[i] = m->x[@_resetFrom[i][2]];
    m->stage[0][i] = m->d[i] * scale;
    return 1;
}
)";

}  // namespace

namespace {

// A list of what is accepted: a kind not named here is refused, so a new kind stays out of
// embedded models until it is added.
bool embeddableKind(int kind, const std::string& type) {
    switch (kind) {
    case kKindConst: case kKindSlider: case kKindGain: case kKindSummingJunction: case kKindProduct:
    case kKindDivide: case kKindNegate: case kKindReciprocal: case kKindTan: case kKindLogic:
    case kKindComparison: case kKindMerge: case kKindMin: case kKindMax: case kKindPow: case kKindDeadband:
    case kKindLimit: case kKindQuantize: case kKindRelay: case kKindRamp: case kKindStep: case kKindSinusoid:
    case kKindParabola: case kKindPulseTrain: case kKindIntegrator: case kKindLimitedIntegrator:
    case kKindExport: case kKindPlot: case kKindDisplay: case kKindLight: case kKindMeter: case kKindComment:
    case kKindWireLabel: case kKindDate: case kKindCompound: case kKindWirePositioner: case kKindButton:
    case kKindParameterUnknown: case kKindCost: case kKindConstraint:
    case kKindResetIntegrator: case kKindUnitDelay: case kKindTimeDelay: case kKindSampleHold:
    case kKindCrossDetect: case kKindTransferFunction: case kKindStateSpace: case kKindImport: case kKindMap:
    case kKindVariable:
        return true;
    // Many types share the plain kind, so the type's name has to tell realTime from the rest.
    case kKindPlain: return type != "realTime";
    default: return false;
    }
}

}  // namespace

// Tests a block already in the diagram. The type and its name are checked first because a
// std::string cannot be built from a null pointer.
bool embeddable(const Node* b) {
    return embeddableKind(b->kind, b->blockType && b->blockType->name ? b->blockType->name : "");
}

// The reverse of embeddableKind: this lists what is refused, and a new kind passes as soon as its
// type has a name.
bool programForm(const BlockType& type) {
    switch (type.kind) {
    case kKindEndOfTable: case kKindUnknown: case kKindConstraint: case kKindNoise: case kKindGaussian:
    case kKindRtDataIn: case kKindRtDataOut: case kKindNeuralNet: case kKindUserFunction: case kKindAddonEntry:
    case kKindDde: case kKindDdeReceive: case kKindDdeSend: case kKindVecToScalar: case kKindScalarToVec:
    case kKindVConst: case kKindCrossProduct: case kKindVIntegrate: case kKindDotProduct: case kKindInvert:
    case kKindTranspose: case kKindUnavailable:
        return false;
    default: return type.name != nullptr;
    }
}

// Tests a catalogue type rather than a block, and needs both tests to pass. A constraint is
// accepted by embeddableKind but refused by programForm, so it has no embedded form here although
// embeddable accepts such a block.
bool embeddedForm(const BlockType& type) {
    // A new strip chart is a plot (kind 1).
    const int kind = type.kind == kKindStripChart ? static_cast<int>(kKindPlot) : static_cast<int>(type.kind);
    return programForm(type) && embeddableKind(kind, type.name ? type.name : "");
}

// Each vector is filled in the order of its list, so that an element's position is the block's
// number in the generated C; a refused block still gets an entry to keep later numbers in step.
// The vectors are appended to and not cleared, so an object serves one call. Blocks that cannot be
// embedded are returned with a reason, and param gives a parameter's slot in m->p.
std::vector<std::string> EmbeddedStateForms::prepare(ExecutionLists& l, const ParamSlot& param,
                                                     std::map<const Node*, int>& indices) {
    std::vector<std::string> refused;
    // Counts every state block, not just the reset integrators, because resetOn and resetValue are
    // indexed by state number.
    states_ = l.stateBlocks.curSize;
    // A reset integrator's inputs (2 the reset, 3 the value, 1 the
    // derivative) fed by a state block: that state's index, else -1.
    const auto stateSource = [](Node* b, int port) {
        // An input with nothing connected has no wart and ends as -1, like one fed by a block that
        // is not an integrator.
        const Wart* w = getIndirectInputWart(b, port);
        const Node* owner = w ? w->owner : nullptr;
        if (!owner || (owner->kind != kKindIntegrator && owner->kind != kKindLimitedIntegrator &&
                       owner->kind != kKindResetIntegrator))
            return -1;
        // Element 1 of an integrator's set parameters holds its state index as a double; the
        // generated reset rule uses it to index m->x.
        const double* set = setParams(const_cast<Node*>(owner));
        return set ? static_cast<int>(set[1]) : -1;
    };
    for (int i = 0; i < l.stateBlocks.curSize; ++i) {
        Node* b = member(l.stateBlocks, i);
        if (b->kind == kKindResetIntegrator) {
            resets_ = true;
            // The order has to match the columns @_reset reads: 0 the reset, 1 the value, 2 the
            // derivative, which are ports 2, 3 and 1.
            resetSources_.push_back({stateSource(b, 2), stateSource(b, 3), stateSource(b, 1)});
        } else {
            // Other integrators get a row too, so that row i of @_resetFrom belongs to state i.
            resetSources_.push_back({-1, -1, -1});
        }
    }
    for (int i = 0; i < l.unitDelays.curSize; ++i) {
        Node* b = member(l.unitDelays, i);
        indices[b] = i;
        // The slot is kept, not the value: the start statements read m->p, so a parameter changed
        // between runs takes effect at the next start.
        unitDelaySlots_.push_back(param(b, 0));
    }
    for (int i = 0; i < l.sampleHolds.curSize; ++i) {
        Node* b = member(l.sampleHolds, i);
        indices[b] = i;
        holdSlots_.push_back(param(b, 0));
    }
    // The line's size is fixed here as the block fixes it at run start
    // (2 .. 8191 samples); a longer delay is sampled more coarsely.
    for (int i = 0; i < l.timeDelays.curSize; ++i) {
        Node* b = member(l.timeDelays, i);
        indices[b] = i;
        const double* set = setParams(b);
        // This one number becomes both the declared size of td<i> and the limit nMax used when the
        // line is laid out; if the two differed, the ring could run past its array.
        delays_.push_back({delayBufferLimit(set ? set[1] : 0.0), param(b, 0)});
    }
    // Cross detectors get no entry in indices: their generated call names the point parameter, and
    // @_crossOfSlot turns its slot into the detector's number.
    for (int i = 0; i < l.crossDetectors.curSize; ++i) crossSlots_.push_back(param(member(l.crossDetectors, i), 0));
    for (int i = 0; i < l.linearBlocks.curSize; ++i) {
        Node* b = member(l.linearBlocks, i);
        indices[b] = i;
        // Run start comes before the record is read, so that the matrices and state copied below
        // are those a run would begin with.
        runStartBlock(b);
        const LinearSystemRecord* r = linearSystemRecord(b);
        Linear s;
        if (!r) {
            refused.push_back(nameWithId(b) + " (no system)");
            // An empty entry holds the place, so later systems keep the numbers their list
            // positions give them.
            linear_.push_back(s);
            continue;
        }
        const bool discrete = (r->flags & kLinearDiscrete) != 0;
        s.hasA = r->a != nullptr;
        s.zeroOutput = r->zeroOutput;
        s.gain = r->gain;
        s.period = r->period;
        s.n = linearStateCount(r);
        s.inputs = linearInputCount(r);
        // At least one output, because the generated routine returns y[0] even for a system
        // without matrices.
        s.outputs = std::max(1, linearOutputCount(r));
        if (s.hasA) {
            s.c = elements(r->c);
            s.d = elements(r->d);
            // The generated update is a single product per period, x := F x + G u. A discrete
            // system's A and B already have that form; a continuous one needs phi and psi, which
            // carry the state over a whole period.
            s.f = elements(discrete ? r->a : r->phi);
            s.g = elements(discrete ? r->b : r->psi);
            for (int k = 0; k < s.n; ++k) s.x0.push_back(r->x ? r->x[k] : 0.0);
            const std::size_t p = static_cast<std::size_t>(linearOutputCount(r));
            const std::size_t n = static_cast<std::size_t>(s.n), m = static_cast<std::size_t>(s.inputs);
            // The generated loops index the matrices by these counts without checking, so a short
            // matrix would be read past its end. Two states, one input and one output need at
            // least 2, 1, 4 and 2 elements for C, D, F and G.
            if (s.c.size() < n * p || s.d.size() < p * m || s.f.size() < n * n || s.g.size() < n * m)
                refused.push_back(nameWithId(b) + " (matrices of inconsistent sizes)");
        }
        linear_.push_back(s);
    }
    // This list holds map blocks as well as imports, so both share one numbering of tables and
    // hints.
    for (int i = 0; i < l.importBlocks.curSize; ++i) {
        Node* b = member(l.importBlocks, i);
        indices[b] = i;
        runStartBlock(b);
        const DataFileRecord* r = dataFileRecord(b);
        const SignalRecord* out = signalRecord(b);
        // Without rows there is nothing to embed (the batch run fails on
        // such a file at its start).
        if (!r || r->rowCount <= 0) {
            refused.push_back(nameWithId(b) + " (its data file cannot be read)");
            tables_.emplace_back();
            continue;
        }
        Table t;
        t.import = b->kind == kKindImport;
        t.twoD = b->kind == kKindMap && r && (r->flags & kDataTwoDimensional);
        if (r && r->rowCount > 0 && out) {
            if (t.twoD) {
                if (r->table) {
                    t.rows = matRows(r->table);
                    t.columns = matColumns(r->table);
                    // The whole matrix is copied, breakpoints included, since @_map2d finds its x
                    // and y points in the first row and column.
                    t.values = elements(r->table);
                    t.outputs = out->elemCount;
                }
            } else {
                t.rows = r->rowCount;
                t.columns = std::min<int>(r->columnCount, kDataColumns);
                // Stored column after column: with 3 rows, row 1 of column 2 lands at 2 * 3 + 1 =
                // 7, the place the generated routines compute.
                for (int k = 0; k < t.columns; ++k)
                    for (int row = 0; row < t.rows; ++row) t.values.push_back(columnValue(r->columns[k], row));
                if (t.import) {
                    t.outputs = std::min<int>(out->elemCount, t.columns);
                    t.start = r->startTime;
                    t.interval = r->interval;
                    if (r->flags & kDataTimeColumn) {
                        // The record counts the time column from 1 and the table from 0, so 3
                        // becomes 2; a number out of range falls back to the first column.
                        t.timeColumn = r->timeColumn >= 1 && r->timeColumn <= kDataColumns ? r->timeColumn - 1 : 0;
                        const DList& time = r->columns[t.timeColumn];
                        // The index of the last time actually held: 5 times in a file of 8 rows
                        // give 4, so the search does not run into rows that have no time.
                        t.last = std::min<int>(time.curSize, r->rowCount) - 1;
                        if (t.timeColumn >= t.columns) {
                            // The time column lies beyond the numbers read: its
                            // values are all 0, as the block reads them.
                            for (int k = t.columns; k <= t.timeColumn; ++k)
                                for (int row = 0; row < t.rows; ++row) t.values.push_back(0.0);
                            // outputs is left as it was, so the added columns can serve as time
                            // but cannot be asked for as data.
                            t.columns = t.timeColumn + 1;
                        }
                    }
                } else {
                    // Column 0 holds the breakpoints, so a file of 4 columns has at most 3
                    // outputs.
                    t.outputs = std::min<int>(r->columnCount - 1, out->elemCount);
                    const DList& x = r->columns[0];
                    t.last = std::min<int>(x.curSize, r->rowCount) - 1;
                }
            }
        }
        tables_.push_back(t);
    }
    return refused;
}

// Fields depend on which blocks exist, not on which routines are called as in source, because
// startStatements sets them under the same conditions.
std::string EmbeddedStateForms::recordFields() const {
    std::string f;
    if (resets_) f += "    int resetOn[" + countOf(states_) + "];\n    double resetValue[" + countOf(states_) + "];\n";
    if (!unitDelaySlots_.empty())
        f += "    struct { double stored, out, lastLatch; int pending; } ud[" + countOf(unitDelaySlots_.size()) + "];\n";
    if (!holdSlots_.empty()) f += "    double sh[" + countOf(holdSlots_.size()) + "];\n";
    if (!delays_.empty()) {
        f += "    struct { int head, length; double currentDelay, lastShift, interval, out; } tdl[" +
             countOf(delays_.size()) + "];\n";
        // Each line is an array of its own since capacities differ. simTimeDelay pastes its index
        // onto "td", so generated calls must pass a plain number there.
        for (std::size_t i = 0; i < delays_.size(); ++i)
            f += "    double td" + std::to_string(i) + "[" + std::to_string(delays_[i].capacity) + "];\n";
    }
    if (!crossSlots_.empty())
        f += "    struct { double last, previous, time, out; } cross[" + countOf(crossSlots_.size()) + "];\n";
    if (!linear_.empty()) {
        // One scratch vector, as long as the largest state, serves every system: @_linear copies
        // it back into x before it returns, so nothing in it has to last between calls.
        int most = 1;
        for (std::size_t i = 0; i < linear_.size(); ++i) {
            const Linear& s = linear_[i];
            most = std::max(most, s.n);
            f += "    double lx" + std::to_string(i) + "[" + countOf(s.n) + "], ly" + std::to_string(i) + "[" +
                 countOf(s.outputs) + "];\n";
        }
        f += "    double linearLast[" + countOf(linear_.size()) + "];\n";
        f += "    double linearNext[" + std::to_string(most) + "];\n";
    }
    if (!tables_.empty()) f += "    int hint[" + countOf(tables_.size()) + "][2];\n";
    return f;
}

// `functions` is the text of the model's generated functions; a routine it does not call is mostly
// left out, as an unused static function draws compiler warnings. Types and tables are written
// ahead of the routines because C needs them declared before use. The opening bracket in each
// searched name matters: it keeps simStateSpaceOutput( from counting as simStateSpace(.
std::string EmbeddedStateForms::source(const std::string& functions) const {
    const auto calls = [&](const char* form) { return functions.find(form) != std::string::npos; };
    std::string s;
    if (resets_) {
        s += "static const int @_resetFrom[][3] = {";
        for (const auto& from : resetSources_)
            s += "{" + std::to_string(from[0]) + ", " + std::to_string(from[1]) + ", " + std::to_string(from[2]) + "}, ";
        s += "};\n";
        s += kResetForm;
    }
    if (!unitDelaySlots_.empty()) s += kUnitDelayForm;
    if (!holdSlots_.empty() && calls("SAMPLE_HOLD(")) s += kSampleHoldForm;
    if (!delays_.empty() && calls("simTimeDelay(")) {
        s += "static const int @_delayCapacity[] = {";
        for (const Delay& d : delays_) s += std::to_string(d.capacity) + ", ";
        s += "};\nstatic const int @_delayInitial[] = {";
        for (const Delay& d : delays_) s += std::to_string(d.initialSlot) + ", ";
        s += "};\n";
        s += kTimeDelayForm;
    }
    if (!crossSlots_.empty() && calls("crossDetect(")) {
        // Builds the inverse of crossSlots_, from parameter slot to detector number. Slots 5 and 2
        // give { 0, 0, 1, 0, 0, 0 }: slot 5 is detector 0 and slot 2 detector 1. The zeros in
        // between belong to other parameters and are not looked up by the detectors' own calls.
        const int most = *std::max_element(crossSlots_.begin(), crossSlots_.end());
        std::vector<int> of(static_cast<std::size_t>(most) + 1, 0);
        for (std::size_t k = 0; k < crossSlots_.size(); ++k) of[static_cast<std::size_t>(crossSlots_[k])] = static_cast<int>(k);
        s += "static const int @_crossOfSlot[] = {";
        for (int k : of) s += std::to_string(k) + ", ";
        s += "};\n";
        s += kCrossForm;
    }
    if (!linear_.empty() && (calls("simXferFunc(") || calls("simStateSpace("))) {
        s += "typedef struct {\n    int hasA, zeroOutput, n, m, p;\n    double period, gain;\n"
             "    const double *c, *d, *f, *g;\n} @_system;\n";
        for (std::size_t i = 0; i < linear_.size(); ++i) {
            const Linear& l = linear_[i];
            // A system without A uses only its gain, so it needs no arrays.
            if (!l.hasA) continue;
            const std::string k = std::to_string(i);
            s += "static const double @_C" + k + "[] = {" + list(l.c) + "};\n";
            s += "static const double @_D" + k + "[] = {" + list(l.d) + "};\n";
            s += "static const double @_F" + k + "[] = {" + list(l.f) + "};\n";
            s += "static const double @_G" + k + "[] = {" + list(l.g) + "};\n";
            s += "static const double @_X" + k + "[] = {" + list(l.x0) + "};\n";
        }
        s += "static const @_system @_systems[] = {\n";
        for (std::size_t i = 0; i < linear_.size(); ++i) {
            const Linear& l = linear_[i];
            const std::string k = std::to_string(i);
            // The initialiser goes by position, so its order must stay that of the @_system fields
            // above: hasA, zeroOutput, n, m, p, period, gain, then the four matrices.
            s += "    {" + std::to_string(l.hasA ? 1 : 0) + ", " + std::to_string(l.zeroOutput ? 1 : 0) + ", " +
                 std::to_string(l.n) + ", " + std::to_string(l.inputs) + ", " + std::to_string(l.outputs) + ", " +
                 cNumber(l.period) + ", " + cNumber(l.gain) + ", ";
            // Null pointers are enough here, as @_linear returns before it reads a matrix when
            // hasA is 0.
            s += l.hasA ? "@_C" + k + ", @_D" + k + ", @_F" + k + ", @_G" + k : std::string("0, 0, 0, 0");
            s += "},\n";
        }
        s += "};\n";
        s += kLinearForm;
    }
    if (!tables_.empty() && (calls("import(") || calls("map1d(") || calls("map2d("))) {
        // The flags first record which kinds of table exist and are narrowed further down to the
        // kinds really called, so each routine is written only when both hold.
        bool imports = false, maps1d = false, maps2d = false;
        s += "typedef struct {\n    int rows, columns, outputs, timeColumn, last;\n    double start, interval;\n"
             "    const double *values;\n} @_table;\n";
        for (std::size_t i = 0; i < tables_.size(); ++i) {
            (tables_[i].import ? imports : tables_[i].twoD ? maps2d : maps1d) = true;
            s += "static const double @_T" + std::to_string(i) + "[] = {" + list(tables_[i].values) + "};\n";
        }
        s += "static const @_table @_tables[] = {\n";
        for (std::size_t i = 0; i < tables_.size(); ++i) {
            const Table& t = tables_[i];
            // By position again: the values must follow the order of the @_table fields.
            s += "    {" + std::to_string(t.rows) + ", " + std::to_string(t.columns) + ", " + std::to_string(t.outputs) +
                 ", " + std::to_string(t.timeColumn) + ", " + std::to_string(t.last) + ", " + cNumber(t.start) + ", " +
                 cNumber(t.interval) + ", @_T" + std::to_string(i) + "},\n";
        }
        s += "};\n";
        // Comes first because the import and both map routines call it; the interpolation helper
        // likewise has to stand before the maps.
        s += kSegmentForm;
        imports = imports && calls("import(");
        maps1d = maps1d && calls("map1d(");
        maps2d = maps2d && calls("map2d(");
        if (maps1d || maps2d) s += kLerpForm;
        if (imports) s += kImportForm;
        if (maps1d) s += kMap1dForm;
        if (maps2d) s += kMap2dForm;
    }
    return named(s, name_);
}

// The statements read m->p, m->start and m->h, so the start function must have set those before
// this text runs. Every state field is set again, so that a record used for a second run does not
// begin with what the first one left.
std::string EmbeddedStateForms::startStatements() const {
    std::string s;
    if (resets_) s += "    memset(m->resetOn, 0, sizeof m->resetOn);\n";
    for (std::size_t k = 0; k < unitDelaySlots_.size(); ++k) {
        const std::string u = "    m->ud[" + std::to_string(k) + "].";
        // substr(4) drops the indent so that the same prefix can be used inside a chained
        // assignment, as in "m->ud[0].stored = m->ud[0].out = m->p[3];".
        s += u + "stored = " + u.substr(4) + "out = m->p[" + std::to_string(unitDelaySlots_[k]) + "];\n";
        // One step before the start lets a pulse in the very first pass through: with start 0 and
        // h = 0.1 the test is 0 < -0.051, which fails, so the pulse is taken.
        s += u + "lastLatch = m->start - m->h;\n" + u + "pending = 0;\n";
    }
    for (std::size_t k = 0; k < holdSlots_.size(); ++k)
        s += "    m->sh[" + std::to_string(k) + "] = m->p[" + std::to_string(holdSlots_[k]) + "];\n";
    for (std::size_t k = 0; k < delays_.size(); ++k) {
        const std::string d = "    m->tdl[" + std::to_string(k) + "].";
        // Length and delay 0 describe an empty line, so the first delay above 0 differs from
        // currentDelay and lays it out. The samples in td<i> need no clearing, because the layout
        // writes the fill value into each place it adds.
        s += d + "head = " + d.substr(4) + "length = 0;\n" + d + "currentDelay = " + d.substr(4) + "interval = 0;\n";
        // A time far before the start makes the first evaluation take a sample whatever the start
        // time is.
        s += d + "lastShift = -1e50;\n" + d + "out = m->p[" + std::to_string(delays_[k].initialSlot) + "];\n";
    }
    if (!crossSlots_.empty()) {
        s += "    memset(m->cross, 0, sizeof m->cross);\n";
        // The memset leaves time at 0, which would be wrong for a run that starts elsewhere, so it
        // is set to the start separately.
        for (std::size_t k = 0; k < crossSlots_.size(); ++k)
            s += "    m->cross[" + std::to_string(k) + "].time = m->start;\n";
    }
    for (std::size_t k = 0; k < linear_.size(); ++k) {
        const std::string i = std::to_string(k);
        s += "    memset(m->ly" + i + ", 0, sizeof m->ly" + i + ");\n";
        // @_X<i> has exactly n elements, the size of lx<i>, so the copy fits. With no states there
        // is nothing to copy, and the one placeholder element is cleared instead.
        if (linear_[k].hasA && linear_[k].n > 0)
            s += "    memcpy(m->lx" + i + ", @_X" + i + ", sizeof m->lx" + i + ");\n";
        else
            s += "    memset(m->lx" + i + ", 0, sizeof m->lx" + i + ");\n";
        // Low enough that the first evaluation always updates, yet still finite, so adding a
        // period to it is well defined.
        s += "    m->linearLast[" + i + "] = -1e307;\n";
    }
    // A hint is just where the search begins, and 0 is a valid segment in each table that is
    // searched.
    if (!tables_.empty()) s += "    memset(m->hint, 0, sizeof m->hint);\n";
    return named(s, name_);
}

}  // namespace dvx
