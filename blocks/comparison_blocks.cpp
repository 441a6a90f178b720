// Comparison blocks: 1 when (input l op input r) holds for the doubles read
// by readInput, else 0 (16-bit integer output).
#include "blocks/block_routines.h"
#include "engine/read_input.h"
#include "model/catalogue/block_behavior.h"

namespace dvx {
namespace {

template <class Op>
void compare(Node* b, Op op) {
    setLogicOutput(b, op(readInput(b, 1), readInput(b, 2)) ? 1 : 0);
}

void evaluateGreater(Node* b) { compare(b, [](double x, double y) { return x > y; }); }
void evaluateLess(Node* b) { compare(b, [](double x, double y) { return x < y; }); }
void evaluateGreaterEqual(Node* b) { compare(b, [](double x, double y) { return x >= y; }); }
void evaluateLessEqual(Node* b) { compare(b, [](double x, double y) { return x <= y; }); }
void evaluateEqual(Node* b) { compare(b, [](double x, double y) { return x == y; }); }
void evaluateNotEqual(Node* b) { compare(b, [](double x, double y) { return x != y; }); }

// ---- The types ----------------------------------------------------------------

// Two fixed inputs, left ('l') and right ('r').
std::uint8_t sideLabel(int port) { return port == 1 ? 'l' : 'r'; }
constexpr ConnectorRules kLeftRight{
    .ownConnectorRules = true, .inputLimit = 0, .inputMinimum = -1, .inputLabel = sideLabel};

constexpr BlockBehavior kGreater{.evaluate = evaluateGreater, .connectors = kLeftRight, .face = kLabelFace, .dialog = BlockDialog::logicRetype, .file = kCommonRecordOnly};
constexpr BlockBehavior kLess{.evaluate = evaluateLess, .connectors = kLeftRight, .face = kLabelFace, .dialog = BlockDialog::logicRetype, .file = kCommonRecordOnly};
constexpr BlockBehavior kGreaterEqual{.evaluate = evaluateGreaterEqual, .connectors = kLeftRight, .face = kLabelFace, .dialog = BlockDialog::logicRetype, .file = kCommonRecordOnly};
constexpr BlockBehavior kLessEqual{.evaluate = evaluateLessEqual, .connectors = kLeftRight, .face = kLabelFace, .dialog = BlockDialog::logicRetype, .file = kCommonRecordOnly};
constexpr BlockBehavior kEqual{.evaluate = evaluateEqual, .connectors = kLeftRight, .face = kLabelFace, .dialog = BlockDialog::logicRetype, .file = kCommonRecordOnly};
constexpr BlockBehavior kNotEqual{.evaluate = evaluateNotEqual, .connectors = kLeftRight, .face = kLabelFace, .dialog = BlockDialog::logicRetype, .file = kCommonRecordOnly};

}  // namespace

void registerComparisonRoutines() {
    registerBlockBehavior(">", kGreater);
    registerBlockBehavior("<", kLess);
    registerBlockBehavior(">=", kGreaterEqual);
    registerBlockBehavior("<=", kLessEqual);
    registerBlockBehavior("==", kEqual);
    registerBlockBehavior("!=", kNotEqual);
}

}  // namespace dvx
