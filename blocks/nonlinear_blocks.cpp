// Nonlinear blocks without memory: deadband, int, limit, max, min,
// quantize, relay (merge is in merge_block.cpp). Outputs are doubles. (The crossing detector, which keeps
// the previous sample, is in cross_detect.cpp.)
#include <cfloat>
#include <cmath>

#include "blocks/block_routines.h"
#include "engine/block_run_view.h"
#include "engine/read_input.h"
#include "model/catalogue/block_behavior.h"
#include "model/catalogue/c_form.h"

namespace dvx {
namespace {

// "Dead Band" w: inputs within w/2 of 0 give 0; outside, the distance past
// the band with the sign of the input.
void viewDeadband(const BlockRunView& v) {
    const double x = v.read(1);
    const double m = std::fabs(x) - v.params[0] / 2.0;
    if (m < 0.0)
        v.set(0.0);
    else
        v.set(x < 0.0 ? -m : m);
}

void viewInt(const BlockRunView& v) { v.set(static_cast<double>(truncToInt32(v.read(1)))); }

// "Lower Bound" lo, "Upper Bound" hi: the smaller of hi and x, raised to lo.
void viewLimit(const BlockRunView& v) {
    const double x = v.read(1);
    const double lo = v.params[0];
    const double hi = v.params[1];
    const double m = hi < x ? hi : x;
    v.set(lo > m ? lo : m);
}

void viewMax(const BlockRunView& v) {
    double best = -DBL_MAX;
    for (int i = 0; i < v.inCount; ++i)
        if (const SigElem* e = v.in[i]) {
            const double x = sigValue(e);
            if (x > best) best = x;
        }
    v.set(best);
}

void viewMin(const BlockRunView& v) {
    double best = DBL_MAX;
    for (int i = 0; i < v.inCount; ++i)
        if (const SigElem* e = v.in[i]) {
            const double x = sigValue(e);
            if (x < best) best = x;
        }
    v.set(best);
}

// Input 2 when the logic value of input 1 ('b') is not 0, else input 3.

// "Resolution" r: the multiple of r at or below x. The factor k nudges the
// quotient up (or, for a negative product, down) by a few units of the last
// place, so a value exactly on a multiple stays there although the division
// lands a hair below the integer. A resolution of 0 (or one that is not a
// finite number) would give NaN: it is a block error, the output unchanged.
void viewQuantize(const BlockRunView& v) {
    const double x = v.read(1);
    const double r = v.params[0];
    if (!(r != 0.0 && std::isfinite(r))) {
        reportBlockError(v.block, "Quantize resolution must be a finite number other than 0");
        return;
    }
    if (std::fabs(x) < std::fabs(r * 1e-14)) {
        v.set(0.0);
        return;
    }
    const double k = r * x >= 0.0 ? 1.00000000000001 : 0.99999999999998;
    v.set(r * std::floor(x * k / r));
}

// "Dead Band" d: 1 above d/2, -1 below -d/2, 0 within.
void viewRelay(const BlockRunView& v) {
    const double x = v.read(1);
    const double h = v.params[0] / 2.0;
    v.set(x > h ? 1.0 : (x < -h ? -1.0 : 0.0));
}

// ---- C forms (model/catalogue/c_form.h) ------------------------------------------

// The run-time library's call by the type's name, over every input and
// then the parameters.
template <const char* name>
void libraryCallC(CFormWriter& c) {
    c << " " << name << "(" << CInputs{", "} << CParams{} << ")";
}

constexpr char kIntC[] = "cgenInt";
constexpr char kLimitC[] = "limit";
constexpr char kDeadbandC[] = "deadband";
constexpr char kRelayC[] = "relay";

// The connected inputs; none: the library's min or max of Zed alone, which
// is not the routine's (the largest double, or its negative).
template <const char* name>
void extremeC(CFormWriter& c) {
    c << " " << name << "(";
    if (c.connectedCount() == 0) c << "Zed";
    c.connectedInputs(", ");
    c << ")";
}

constexpr char kMinC[] = "min";
constexpr char kMaxC[] = "max";

// A resolution the routine refuses gives the compiled form a NaN, which
// (watched) calls the routine back to report it.
void quantizeC(CFormWriter& c) {
    c << " " << CWatch{} << "quantize(" << CInputs{", "} << CParams{} << ")" << CEndWatch{};
}

template <EvaluateFn routine>
bool someInputConnected(const Node* b) {
    if (!evaluatesBy<routine>(b)) return false;
    for (int i = 0; i < b->inSignals.curSize; ++i)
        if (b->inSignals.items[i]) return true;
    return false;
}

// ---- The types ----------------------------------------------------------------

// max and min take at least two inputs, as many as the user adds.
constexpr ConnectorRules kTwoOrMoreInputs{
    .ownConnectorRules = true, .inputLimit = ConnectorRules::kUnlimited, .inputMinimum = 2};

constexpr BlockBehavior kDeadband{
    .evaluate = evaluateThroughView<viewDeadband>,
    .runView = viewDeadband,
    .cForm = {libraryCallC<kDeadbandC>, evaluatesBy<evaluateThroughView<viewDeadband>>},
    .face = {FaceSize::icon, "deadband"},
    .dialog = BlockDialog::changeParameters,
    .file = kCommonRecordOnly,
};
constexpr BlockBehavior kInt{
    .evaluate = evaluateThroughView<viewInt>,
    .runView = viewInt,
    .cForm = {libraryCallC<kIntC>, evaluatesBy<evaluateThroughView<viewInt>>},
    .face = kLabelFace,
    .dialog = BlockDialog::changeParameters,
    .file = kCommonRecordOnly,
};
constexpr BlockBehavior kLimit{
    .evaluate = evaluateThroughView<viewLimit>,
    .runView = viewLimit,
    .cForm = {libraryCallC<kLimitC>, evaluatesBy<evaluateThroughView<viewLimit>>},
    .face = {FaceSize::icon, "limit"},
    .dialog = BlockDialog::changeParameters,
    .file = kCommonRecordOnly,
};
constexpr BlockBehavior kMax{
    .evaluate = evaluateThroughView<viewMax>,
    .runView = viewMax,
    .connectors = kTwoOrMoreInputs,
    .cForm = {extremeC<kMaxC>, someInputConnected<evaluateThroughView<viewMax>>},
    .face = kLabelFace,
    .dialog = BlockDialog::changeParameters,
    .file = kCommonRecordOnly,
};
constexpr BlockBehavior kMin{
    .evaluate = evaluateThroughView<viewMin>,
    .runView = viewMin,
    .connectors = kTwoOrMoreInputs,
    .cForm = {extremeC<kMinC>, someInputConnected<evaluateThroughView<viewMin>>},
    .face = kLabelFace,
    .dialog = BlockDialog::changeParameters,
    .file = kCommonRecordOnly,
};
constexpr BlockBehavior kQuantize{
    .evaluate = evaluateThroughView<viewQuantize>,
    .runView = viewQuantize,
    .cForm = {quantizeC, evaluatesBy<evaluateThroughView<viewQuantize>>},
    .face = {FaceSize::icon, "quantize"},
    .dialog = BlockDialog::changeParameters,
    .file = kCommonRecordOnly,
};
constexpr BlockBehavior kRelay{
    .evaluate = evaluateThroughView<viewRelay>,
    .runView = viewRelay,
    .cForm = {libraryCallC<kRelayC>, evaluatesBy<evaluateThroughView<viewRelay>>},
    .face = {FaceSize::icon, "relay"},
    .dialog = BlockDialog::changeParameters,
    .file = kCommonRecordOnly,
};

}  // namespace

void registerNonlinearRoutines() {
    registerBlockBehavior("deadband", kDeadband);
    registerBlockBehavior("int", kInt);
    registerBlockBehavior("limit", kLimit);
    registerBlockBehavior("max", kMax);
    registerBlockBehavior("min", kMin);
    registerBlockBehavior("quantize", kQuantize);
    registerBlockBehavior("relay", kRelay);
}

}  // namespace dvx
