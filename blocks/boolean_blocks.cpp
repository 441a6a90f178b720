// Boolean blocks: not, and, or, xor. Outputs are 16-bit integers computed
// from the logic values of the inputs (readInput.h).
#include <algorithm>
#include <string_view>

#include "blocks/block_routines.h"
#include "engine/read_input.h"
#include "model/catalogue/block_behavior.h"
#include "model/catalogue/c_form.h"

namespace dvx {
namespace {

void evaluateNot(Node* b) { setLogicOutput(b, logicValue(b, 1) == 0 ? 1 : 0); }

// Input 1 AND every further connected input; an unconnected first input
// gives 0, unconnected later inputs are skipped.
void evaluateAnd(Node* b) {
    std::int16_t value = logicValue(b, 1);
    const List& in = b->inSignals;
    for (int i = 1; i < in.curSize; ++i)
        if (const auto* e = static_cast<const SigElem*>(in.items[i])) value &= logicValueOf(e);
    setLogicOutput(b, value);
}

// OR of the connected inputs, starting from 0.
void evaluateOr(Node* b) {
    std::int16_t value = 0;
    const List& in = b->inSignals;
    for (int i = 0; i < in.curSize; ++i)
        if (const auto* e = static_cast<const SigElem*>(in.items[i])) value |= logicValueOf(e);
    setLogicOutput(b, value);
}

// Input 1 XOR input 2; further inputs are ignored.
void evaluateXor(Node* b) {
    setLogicOutput(b, static_cast<std::int16_t>(logicValue(b, 1) ^ logicValue(b, 2)));
}

// ---- C forms (model/catalogue/c_form.h) ------------------------------------------
//
// The inputs' logic values (LOGIC: truncated to 16 bits) combined by C's
// bit operators: a block with one input is not; and and or skip the
// unconnected inputs after the first (or also the first), xor reads two.

constexpr char kAnd[] = "and";
constexpr char kOr[] = "or";
constexpr char kXor[] = "xor";
constexpr char kNot[] = "not";

template <const char* type>
void logicC(CFormWriter& c) {
    const std::string_view t = type;
    if (c.inputCount() == 1) {
        c << "!LOGIC(" << CIn{1} << ")";
        return;
    }
    const char* op = t == "and" ? "&" : t == "or" ? "|" : "^";
    const int last = t == "xor" ? std::min(2, c.inputCount()) : c.inputCount();
    bool first = true;
    for (int i = 1; i <= last; ++i) {
        if (!c.wired(i) && t != "xor" && !(i == 1 && t == "and")) continue;
        if (!first) c << op;
        first = false;
        c << "LOGIC(" << CIn{i} << ")";
    }
    if (first) c << "0";
}

// ---- The types ----------------------------------------------------------------

// not has one input, xor two; and and or take as many as the user adds.
constexpr ConnectorRules kFixedInputs{.ownConnectorRules = true, .inputLimit = 0, .inputMinimum = -1};
constexpr ConnectorRules kTwoOrMoreInputs{
    .ownConnectorRules = true, .inputLimit = ConnectorRules::kUnlimited, .inputMinimum = 2};
constexpr ConnectorRules kTwoInputs{.ownConnectorRules = true, .inputLimit = 0, .inputMinimum = 2};

constexpr BlockBehavior kNotBlock{
    .evaluate = evaluateNot,
    .connectors = kFixedInputs,
    .cForm = {logicC<kNot>, evaluatesBy<evaluateNot>},
    .face = kLabelFace,
    .dialog = BlockDialog::logicRetype,
    .gestures = kRightClickChangesOperator,
    .file = kCommonRecordOnly,
};
constexpr BlockBehavior kAndBlock{
    .evaluate = evaluateAnd,
    .connectors = kTwoOrMoreInputs,
    .cForm = {logicC<kAnd>, evaluatesBy<evaluateAnd>},
    .face = kLabelFace,
    .dialog = BlockDialog::logicRetype,
    .gestures = kRightClickChangesOperator,
    .file = kCommonRecordOnly,
};
constexpr BlockBehavior kOrBlock{
    .evaluate = evaluateOr,
    .connectors = kTwoOrMoreInputs,
    .cForm = {logicC<kOr>, evaluatesBy<evaluateOr>},
    .face = kLabelFace,
    .dialog = BlockDialog::logicRetype,
    .gestures = kRightClickChangesOperator,
    .file = kCommonRecordOnly,
};
constexpr BlockBehavior kXorBlock{
    .evaluate = evaluateXor,
    .connectors = kTwoInputs,
    .cForm = {logicC<kXor>, evaluatesBy<evaluateXor>},
    .face = kLabelFace,
    .dialog = BlockDialog::logicRetype,
    .gestures = kRightClickChangesOperator,
    .file = kCommonRecordOnly,
};

}  // namespace

void registerBooleanRoutines() {
    registerBlockBehavior("not", kNotBlock);
    registerBlockBehavior("and", kAndBlock);
    registerBlockBehavior("or", kOrBlock);
    registerBlockBehavior("xor", kXorBlock);
}

}  // namespace dvx
