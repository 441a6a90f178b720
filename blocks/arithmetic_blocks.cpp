// Arithmetic blocks: 1/X, -X, *, /, abs, gain, pow, sign, summingJunction.
// Outputs are doubles; x is input 1, y input 2 (readInput).
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "blocks/block_routines.h"
#include "blocks/math_errors.h"
#include "engine/block_run_view.h"
#include "engine/compiled_run.h"
#include "engine/execution_lists.h"
#include "engine/read_input.h"
#include "model/catalogue/block_behavior.h"
#include "model/catalogue/block_params.h"
#include "model/catalogue/c_form.h"
#include "model/catalogue/catalogue.h"

namespace dvx {
namespace {

constexpr const char* kDivideByZero = "Divide by zero";

void viewReciprocal(const BlockRunView& v) {
    const double x = v.read(1);
    if (x == 0.0) {
        reportBlockError(v.block, kDivideByZero);
        return;
    }
    v.set(1.0 / x);
}

void viewNegate(const BlockRunView& v) { v.set(-v.read(1)); }

// Product of the connected inputs; an unconnected input is skipped.
void evaluateProduct(Node* b) {
    double product = 1.0;
    const List& in = b->inSignals;
    for (int i = 0; i < in.curSize; ++i)
        if (const auto* e = static_cast<const SigElem*>(in.items[i])) product *= sigValue(e);
    setOutput(b, product);
}

void viewDivide(const BlockRunView& v) {
    const double x = v.read(1);
    const double y = v.read(2);
    if (y == 0.0) {
        reportBlockError(v.block, kDivideByZero);
        return;
    }
    v.set(x / y);
}

void evaluateAbs(Node* b) { setOutput(b, std::fabs(readInput(b, 1))); }

void evaluateGain(Node* b) { setOutput(b, b->params[0] * readInput(b, 1)); }

// The exponent is input 2 when the block has a second input connector,
// otherwise the "Exponent" parameter; 0 to the power 0 is 1.
void viewPow(const BlockRunView& v) {
    const double base = v.read(1);
    const double exponent = v.block->inputs.curSize > 1 ? v.read(2) : v.params[0];
    if (base == 0.0 && exponent == 0.0) {
        v.set(1.0);
        return;
    }
    v.set(watchedMath(v.block, "pow", base, [&] { return std::pow(base, exponent); }));
}

void viewSign(const BlockRunView& v) {
    const double x = v.read(1);
    v.set(x > 0.0 ? 1.0 : (x < 0.0 ? -1.0 : 0.0));
}

// The signs of a summing junction's inputs: +1, or -1 for an input whose
// connector is labelled '-'. They are taken from the labels each time the
// diagram is ordered and kept in the block's extension record, so the step
// loop reads one compact array instead of every connector record on every
// evaluation. Adding -1 x v gives exactly the bits of subtracting v, and
// 1 x v is v, so the sum is the same as the labelled one.
struct SummingSigns {
    std::int32_t count;   // inputs resolved at the ordering
    double sign[1];       // `count` entries (at least one allocated)
};

void resolveSummingSigns(Node* b) {
    const int n = b->inSignals.curSize < b->inputs.curSize ? b->inSignals.curSize : b->inputs.curSize;
    auto* signs = static_cast<SummingSigns*>(b->ext);
    if (signs && signs->count != n) {
        GFREE(signs);
        signs = nullptr;
    }
    if (!signs) {
        const std::size_t entries = n > 0 ? static_cast<std::size_t>(n) : 1;
        signs = static_cast<SummingSigns*>(
            GALLOC(static_cast<std::uint32_t>(sizeof(SummingSigns) + (entries - 1) * sizeof(double))));
        signs->count = n;
        b->ext = signs;
    }
    for (int i = 0; i < n; ++i) {
        const auto* w = static_cast<const Wart*>(b->inputs.items[i]);
        signs->sign[i] = w && w->label == '-' ? -1.0 : 1.0;
    }
}

// The summing junction's arithmetic, over what it reads: its `n` resolved
// inputs (input(i) null when unconnected, skipped) and their signs
// (sign(i), +1 or -1). The routine and the step-table form below both sum
// here.
template <class Sign, class Input>
double signedSum(int n, Sign sign, Input input) {
    double sum = 0.0;
    for (int i = 0; i < n; ++i)
        if (const SigElem* e = input(i)) sum += sign(i) * sigValue(e);
    return sum;
}

// A run reads the signs the ordering resolved. A block evaluated outside a
// run without them (never ordered, or inputs added since) takes each sign
// from its connector's label as it stands.
void evaluateSummingJunction(Node* b) {
    const List& in = b->inSignals;
    const int n = in.curSize < b->inputs.curSize ? in.curSize : b->inputs.curSize;
    void* const* items = in.items;
    const auto input = [items](int i) { return static_cast<const SigElem*>(items[i]); };
    const auto* signs = static_cast<const SummingSigns*>(b->ext);
    if (signs && signs->count == n) {
        setOutput(b, signedSum(n, [signs](int i) { return signs->sign[i]; }, input));
        return;
    }
    void* const* warts = b->inputs.items;
    const auto labelSign = [warts](int i) {
        const auto* w = static_cast<const Wart*>(warts[i]);
        return w && w->label == '-' ? -1.0 : 1.0;
    };
    setOutput(b, signedSum(n, labelSign, input));
}

// ---- Step-table forms ---------------------------------------------------------
//
// The forms the step loop calls from the compiled table (BlockRunSteps::
// compile): the same arithmetic in the same order as the routines above,
// with the inputs read from the table entry instead of through the block's
// own inSignals allocation. Each compile hook hands out its form only for a
// block whose routine is the one the form stands for.
//
// The common case - every input connected to a double-typed source - gets
// a form that reads the doubles through the entry's `a` and `b` with no
// type test: one load per input, the arithmetic and one store, as lean as
// a hand-written interpreter's routine. Any integer-typed source keeps the
// forms that convert (sigValue). A form writes the entry's output value
// (`out`: the plan's run store, or the block's own element).

double entryInput(const CompiledBlock& e, int i) {
    const SigElem* s = i < e.inCount ? e.in[i] : nullptr;
    return s ? sigValue(s) : 0.0;
}

// The source of input `i` of `b` as a double to read straight, or null
// (unconnected, or a 16-bit integer source).
const double* doubleSource(const Node* b, int i) {
    if (i >= b->inSignals.curSize) return nullptr;
    const auto* s = static_cast<const SigElem*>(b->inSignals.items[i]);
    return s && s->type != kSigInteger ? &s->v.d : nullptr;
}

// Both inputs of a two-input block connected to double sources: sets the
// entry's `a` and `b`.
bool twoDoubleSources(const Node* b, CompiledBlock& entry) {
    if (b->inSignals.curSize != 2) return false;
    entry.a = doubleSource(b, 0);
    entry.b = doubleSource(b, 1);
    return entry.a && entry.b;
}

void sumStep(const CompiledBlock& e) {
    const SigElem* const* in = e.in;
    const auto* sign = static_cast<const double*>(e.data);
    *e.out = signedSum(e.inCount, [sign](int i) { return sign[i]; }, [in](int i) { return in[i]; });
}

// Two connected double sources, the common case: the running sum above
// (from 0, which is what makes a zero sum +0, never -0) with the signs
// folded into the operations: (0 +/- a) +/- b. Bit for bit the running
// sum, since the signs are exactly +1 or -1 (the labels give nothing else):
// 1 x v is v, -1 x v is -v, and s + (-v) is s - v by definition (zeros
// included); a NaN operand comes through both unchanged.
template <bool subtractA, bool subtractB>
void sum2SignedStep(const CompiledBlock& e) {
    const double first = subtractA ? 0.0 - *e.a : 0.0 + *e.a;
    *e.out = subtractB ? first - *e.b : first + *e.b;
}

CompiledStep signedSum2Form(double signA, double signB) {
    if (signA == 1.0 && signB == -1.0) return sum2SignedStep<false, true>;
    if (signA == 1.0 && signB == 1.0) return sum2SignedStep<false, false>;
    if (signA == -1.0 && signB == 1.0) return sum2SignedStep<true, false>;
    if (signA == -1.0 && signB == -1.0) return sum2SignedStep<true, true>;
    return sumStep;
}

bool allConnected(const Node* b) {
    for (int i = 0; i < b->inSignals.curSize; ++i)
        if (!b->inSignals.items[i]) return false;
    return true;
}

// The signs resolved by this ordering fit the entry when they cover every
// resolved input (otherwise the routine sums by the labels).
CompiledStep compileSum(Node* b, CompiledBlock& entry) {
    if (!b->blockType || b->blockType->evaluate != evaluateSummingJunction) return nullptr;
    const auto* signs = static_cast<const SummingSigns*>(b->ext);
    if (!signs || signs->count != b->inSignals.curSize) return nullptr;
    entry.data = signs->sign;
    if (signs->count != 2 || !allConnected(b)) return sumStep;
    return twoDoubleSources(b, entry) ? signedSum2Form(signs->sign[0], signs->sign[1]) : sumStep;
}

void productStep(const CompiledBlock& e) {
    double product = 1.0;
    for (int i = 0; i < e.inCount; ++i)
        if (const SigElem* s = e.in[i]) product *= sigValue(s);
    *e.out = product;
}

// 1 x a is a exactly (a NaN keeps its bits), so two connected inputs give
// the routine's product as a x b.
void product2Step(const CompiledBlock& e) { *e.out = sigValue(e.in[0]) * sigValue(e.in[1]); }

void product2DoubleStep(const CompiledBlock& e) { *e.out = *e.a * *e.b; }

CompiledStep compileProduct(Node* b, CompiledBlock& entry) {
    if (!b->blockType || b->blockType->evaluate != evaluateProduct) return nullptr;
    if (b->inSignals.curSize != 2 || !allConnected(b)) return productStep;
    return twoDoubleSources(b, entry) ? product2DoubleStep : product2Step;
}

// The gain is read at every step (a dialog may change it during a run)
// from the block's working values, whose array lives as long as the block.
void gainStep(const CompiledBlock& e) { *e.out = *static_cast<const double*>(e.data) * entryInput(e, 0); }

void connectedGainStep(const CompiledBlock& e) {
    *e.out = *static_cast<const double*>(e.data) * sigValue(e.in[0]);
}

void doubleGainStep(const CompiledBlock& e) { *e.out = *static_cast<const double*>(e.data) * *e.a; }

CompiledStep compileGain(Node* b, CompiledBlock& entry) {
    if (!b->blockType || b->blockType->evaluate != evaluateGain || !b->params) return nullptr;
    entry.data = b->params;
    if ((entry.a = doubleSource(b, 0))) return doubleGainStep;
    return b->inSignals.curSize > 0 && b->inSignals.items[0] ? connectedGainStep : gainStep;
}

// abs of a double source; any other input takes the routine.
void doubleAbsStep(const CompiledBlock& e) { *e.out = std::fabs(*e.a); }

CompiledStep compileAbs(Node* b, CompiledBlock& entry) {
    if (!b->blockType || b->blockType->evaluate != evaluateAbs) return nullptr;
    return (entry.a = doubleSource(b, 0)) ? doubleAbsStep : nullptr;
}

// ---- C forms ----------------------------------------------------------------
//
// What a compiled run writes for an entry whose form is one of the above
// (engine/compiled_run.h): the same operations in the same order, on the
// same elements. Only the double forms are written; an entry with any
// other form is called back.

template <bool subtractA, bool subtractB>
bool sum2SignedC(CFormText& c, const CompiledBlock& e) {
    const std::string first = std::string("(0.0 ") + (subtractA ? "- " : "+ ") + c.read(e.a) + ")";
    c.statement(c.output(entryOutputValue(e)) + " = " + first + (subtractB ? " - " : " + ") + c.read(e.b));
    return true;
}

// Every connected input of the entry reads a double-typed source (an
// unconnected one reads nothing: the forms skip it).
bool connectedInputsAreDoubles(const CompiledBlock& e) {
    for (int i = 0; i < e.inCount; ++i)
        if (e.in[i] && e.in[i]->type == kSigInteger) return false;
    return true;
}

// sumStep: the running sum from 0 over the connected inputs, each times its
// sign read at run time; productStep the running product from 1.
bool runningSumC(CFormText& c, const CompiledBlock& e) {
    if (!connectedInputsAreDoubles(e)) return false;
    const auto* sign = static_cast<const double*>(e.data);
    std::string sum = "0.0";
    for (int i = 0; i < e.inCount; ++i)
        if (e.in[i]) sum = "(" + sum + " + " + c.read(&sign[i]) + " * " + c.read(&e.in[i]->v.d) + ")";
    c.statement(c.output(entryOutputValue(e)) + " = " + sum);
    return true;
}

bool runningProductC(CFormText& c, const CompiledBlock& e) {
    if (!connectedInputsAreDoubles(e)) return false;
    std::string product = "1.0";
    for (int i = 0; i < e.inCount; ++i)
        if (e.in[i]) product = "(" + product + " * " + c.read(&e.in[i]->v.d) + ")";
    c.statement(c.output(entryOutputValue(e)) + " = " + product);
    return true;
}

bool cFormSum(const CompiledBlock& e, CFormText& c) {
    if (e.compiled == sumStep) return runningSumC(c, e);
    if (e.compiled == sum2SignedStep<false, true>) return sum2SignedC<false, true>(c, e);
    if (e.compiled == sum2SignedStep<false, false>) return sum2SignedC<false, false>(c, e);
    if (e.compiled == sum2SignedStep<true, false>) return sum2SignedC<true, false>(c, e);
    if (e.compiled == sum2SignedStep<true, true>) return sum2SignedC<true, true>(c, e);
    return false;
}

bool cFormProduct(const CompiledBlock& e, CFormText& c) {
    if (e.compiled == productStep) return runningProductC(c, e);
    if (e.compiled != product2DoubleStep) return false;
    c.statement(c.output(entryOutputValue(e)) + " = " + c.read(e.a) + " * " + c.read(e.b));
    return true;
}

bool cFormGain(const CompiledBlock& e, CFormText& c) {
    if (e.compiled != doubleGainStep) return false;
    c.statement(c.output(entryOutputValue(e)) + " = " + c.read(static_cast<const double*>(e.data)) + " * " + c.read(e.a));
    return true;
}

bool cFormAbs(const CompiledBlock& e, CFormText& c) {
    if (e.compiled != doubleAbsStep) return false;
    c.statement(c.output(entryOutputValue(e)) + " = fabs(" + c.read(e.a) + ")");
    return true;
}

bool sumCaption(const Node*, std::string& out) {
    out.assign(1, '+');
    return true;
}

std::uint8_t sumInputLabel(int) { return '+'; }

// ---- C forms of the types (model/catalogue/c_form.h) ----------------------------

void negateC(CFormWriter& c) { c << "-" << CIn{1}; }

// A zero divisor holds the last output and reports the block.
void reciprocalC(CFormWriter& c) { c << " cgenDivide(1., " << CIn{1} << ", " << CCheck{} << ")"; }

void divideC(CFormWriter& c) { c << " cgenDivide(" << CIn{1} << ", " << CIn{2} << ", " << CCheck{} << ")"; }

void absC(CFormWriter& c) { c << " fabs(" << CInputs{", "} << CParams{} << ")"; }

void signC(CFormWriter& c) { c << " sign(" << CInputs{", "} << CParams{} << ")"; }

void gainC(CFormWriter& c) { c << CIn{1} << "*" << CParam{0}; }

// The connected factors (1 x a is a exactly, so the routine's running
// product from 1 is their plain product); none: 1.
void productC(CFormWriter& c) {
    if (c.connectedCount() == 0) c << "1.";
    c.connectedInputs("*");
}

// The signs as operators: "-a+b". Not the routine's running sum from 0
// when zeros meet (-(+0) is -0, 0 - (+0) is +0), so compiled runs keep the
// step forms' text (cFormSum) and call the other entries back.
void sumC(CFormWriter& c) {
    const Node* b = c.block();
    for (int i = 1; i <= c.inputCount(); ++i) {
        const auto* w = static_cast<const Wart*>(b->inputs.items[i - 1]);
        const bool minus = w && w->label == '-';
        if (i > 1 || minus) c << (minus ? "-" : "+");
        c << CIn{i};
    }
}

// Input 1 the dividend ('l'), input 2 the divisor ('r').
std::uint8_t divideInputLabel(int port) { return port == 1 ? 'l' : 'r'; }

// ---- The types ----------------------------------------------------------------

constexpr BlockBehavior kReciprocal{
    .evaluate = evaluateThroughView<viewReciprocal>,
    .runView = viewReciprocal,
    .cForm = {reciprocalC, evaluatesBy<evaluateThroughView<viewReciprocal>>},
    .face = kLabelFace,
    .dialog = BlockDialog::changeParameters,
    .file = kCommonRecordOnly,
};
constexpr BlockBehavior kNegate{
    .evaluate = evaluateThroughView<viewNegate>,
    .runView = viewNegate,
    .cForm = {negateC, evaluatesBy<evaluateThroughView<viewNegate>>},
    .face = kLabelFace,
    .dialog = BlockDialog::changeParameters,
    .file = kCommonRecordOnly,
};
constexpr BlockBehavior kSign{
    .evaluate = evaluateThroughView<viewSign>,
    .runView = viewSign,
    .cForm = {signC, evaluatesBy<evaluateThroughView<viewSign>>},
    .face = kLabelFace,
    .dialog = BlockDialog::changeParameters,
    .file = kCommonRecordOnly,
};
constexpr BlockBehavior kAbs{
    .evaluate = evaluateAbs,
    .run = {.compile = compileAbs, .cForm = cFormAbs},
    .cForm = {absC, evaluatesBy<evaluateAbs>},
    .face = kLabelFace,
    .dialog = BlockDialog::changeParameters,
    .file = kCommonRecordOnly,
};
constexpr BlockBehavior kGain{
    .evaluate = evaluateGain,
    .run = {.compile = compileGain, .cForm = cFormGain},
    .cForm = {gainC, evaluatesBy<evaluateGain>},
    .face = kLabelFace,
    .dialog = BlockDialog::changeParameters,
    .file = kCommonRecordOnly,
};

// At least two factors, as many as the user adds.
constexpr BlockBehavior kProduct{
    .evaluate = evaluateProduct,
    .run = {.compile = compileProduct, .cForm = cFormProduct},
    .connectors = {.ownConnectorRules = true, .inputLimit = ConnectorRules::kUnlimited, .inputMinimum = 2},
    .cForm = {productC, evaluatesBy<evaluateProduct>},
    .face = kLabelFace, .dialog = BlockDialog::changeParameters,
    .file = kCommonRecordOnly,
};

// Two fixed inputs.
constexpr BlockBehavior kDivide{
    .evaluate = evaluateThroughView<viewDivide>,
    .runView = viewDivide,
    .connectors = {.ownConnectorRules = true, .inputLimit = 0, .inputMinimum = -1, .inputLabel = divideInputLabel},
    .cForm = {divideC, evaluatesBy<evaluateThroughView<viewDivide>>},
    .face = kLabelFace, .dialog = BlockDialog::changeParameters,
    .file = kCommonRecordOnly,
};

// A second input, once added, replaces the "Exponent" parameter.
constexpr BlockBehavior kPow{
    .evaluate = evaluateThroughView<viewPow>,
    .runView = viewPow,
    .connectors = {.ownConnectorRules = true, .inputLimit = 2, .inputMinimum = 1},
    .face = kLabelFace, .dialog = BlockDialog::changeParameters,
    .file = kCommonRecordOnly,
};

// The summing junction, whole: at least two inputs, as many as the user
// adds, each labelled '+' until the user flips it to '-'.
constexpr BlockBehavior kSummingJunction{
    .evaluate = evaluateSummingJunction,
    .run = {.resolve = resolveSummingSigns, .compile = compileSum, .cForm = cFormSum},
    .extension = {.caption = sumCaption},
    .connectors = {.ownConnectorRules = true,
                   .inputLimit = ConnectorRules::kUnlimited,
                   .inputMinimum = 2,
                   .inputLabel = sumInputLabel},
    .cForm = {sumC},
    .face = {FaceSize::junction, "summingJunction"}, .dialog = BlockDialog::changeParameters,
    .gestures = kRightClickFlipsInputSign,
    .file = kCommonRecordOnly,
};

}  // namespace

void registerArithmeticRoutines() {
    registerBlockBehavior("1/X", kReciprocal);
    registerBlockBehavior("-X", kNegate);
    registerBlockBehavior("*", kProduct);
    registerBlockBehavior("/", kDivide);
    registerBlockBehavior("abs", kAbs);
    registerBlockBehavior("gain", kGain);
    registerBlockBehavior("pow", kPow);
    registerBlockBehavior("sign", kSign);
    registerBlockBehavior("summingJunction", kSummingJunction);
}

}  // namespace dvx
