// Boolean blocks: not, and, or, xor. Outputs are 16-bit integers computed
// from the logic values of the inputs (readInput.h).
#include "blocks/block_routines.h"
#include "engine/read_input.h"
#include "model/catalogue/block_behavior.h"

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

// ---- The types ----------------------------------------------------------------

// not has one input, xor two; and and or take as many as the user adds.
constexpr ConnectorRules kFixedInputs{.ownConnectorRules = true, .inputLimit = 0, .inputMinimum = -1};
constexpr ConnectorRules kTwoOrMoreInputs{
    .ownConnectorRules = true, .inputLimit = ConnectorRules::kUnlimited, .inputMinimum = 2};
constexpr ConnectorRules kTwoInputs{.ownConnectorRules = true, .inputLimit = 0, .inputMinimum = 2};

constexpr BlockBehavior kNot{.evaluate = evaluateNot, .connectors = kFixedInputs, .face = kLabelFace, .dialog = BlockDialog::logicRetype, .file = kCommonRecordOnly};
constexpr BlockBehavior kAnd{.evaluate = evaluateAnd, .connectors = kTwoOrMoreInputs, .face = kLabelFace, .dialog = BlockDialog::logicRetype, .file = kCommonRecordOnly};
constexpr BlockBehavior kOr{.evaluate = evaluateOr, .connectors = kTwoOrMoreInputs, .face = kLabelFace, .dialog = BlockDialog::logicRetype, .file = kCommonRecordOnly};
constexpr BlockBehavior kXor{.evaluate = evaluateXor, .connectors = kTwoInputs, .face = kLabelFace, .dialog = BlockDialog::logicRetype, .file = kCommonRecordOnly};

}  // namespace

void registerBooleanRoutines() {
    registerBlockBehavior("not", kNot);
    registerBlockBehavior("and", kAnd);
    registerBlockBehavior("or", kOr);
    registerBlockBehavior("xor", kXor);
}

}  // namespace dvx
