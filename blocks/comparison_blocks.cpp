// Comparison blocks: 1 when (input l op input r) holds for the doubles read
// by readInput, else 0 (16-bit integer output).
#include "blocks/block_routines.h"
#include "engine/read_input.h"
#include "model/catalogue/block_behavior.h"
#include "model/catalogue/c_form.h"

namespace dvx {
namespace {

// Every comparison block runs through this template: its evaluate routine passes a small lambda,
// and inputs 1 and 2 are read as doubles and turned into a 1 or 0 logic output. For the C form,
// comparisonC writes the same comparison as text, and comparesTwoInputs decides which blocks may
// use it. One BlockBehavior record per operator ties routine, C form and the shared connector
// rules together, and registerComparisonRoutines enters the records under the operator symbols.
template <class Op>
void compare(Node* b, Op op) {
    setLogicOutput(b, op(readInput(b, 1), readInput(b, 2)) ? 1 : 0);
}

void evaluateGreater(Node* b) { compare(b, [](double x, double y) { return x > y; }); }
void evaluateLess(Node* b) { compare(b, [](double x, double y) { return x < y; }); }
void evaluateGreaterEqual(Node* b) { compare(b, [](double x, double y) { return x >= y; }); }
void evaluateLessEqual(Node* b) { compare(b, [](double x, double y) { return x <= y; }); }
// The test is exact, without a tolerance: 0.1 + 0.2 against 0.3 gives 0, because the two doubles
// differ in their last bits.
void evaluateEqual(Node* b) { compare(b, [](double x, double y) { return x == y; }); }
// A NaN on either input gives 1 here, while the other five comparisons give 0 for it.
void evaluateNotEqual(Node* b) { compare(b, [](double x, double y) { return x != y; }); }

// ---- C forms (model/catalogue/c_form.h) ------------------------------------------

// Input 1, then the operator and each further input: C's comparison of the
// two doubles gives the routine's 1 or 0.
template <const char* op>
void comparisonC(CFormWriter& c) {
    c << CIn{1};
    for (int i = 2; i <= c.inputCount(); ++i) c << op << CIn{i};
}

// The C form is limited to exactly two inputs because comparisonC would chain more of them. With
// inputs 3, 2, 1 the text 3>2>1 means (3>2)>1 in C, so 1>1 and 0, while compare reads only the
// first two and gives 1.
template <EvaluateFn routine>
bool comparesTwoInputs(const Node* b) {
    return evaluatesBy<routine>(b) && b->inSignals.curSize == 2;
}

// The operators are named arrays because a string literal cannot be a template argument of type
// const char*.
constexpr char kGreaterOp[] = ">";
constexpr char kLessOp[] = "<";
constexpr char kGreaterEqualOp[] = ">=";
constexpr char kLessEqualOp[] = "<=";
constexpr char kEqualOp[] = "==";
constexpr char kNotEqualOp[] = "!=";

// ---- The types ----------------------------------------------------------------

// Two fixed inputs, left ('l') and right ('r').
std::uint8_t sideLabel(int port) { return port == 1 ? 'l' : 'r'; }
// The rules are shared by all six types; sideLabel answers 'l' for port 1 and 'r' for any other
// port.
constexpr ConnectorRules kLeftRight{
    .ownConnectorRules = true, .inputLimit = 0, .inputMinimum = -1, .inputLabel = sideLabel};

// The operator text, the routine in evaluate and the routine given to comparesTwoInputs must all
// name the same comparison, or the C form would disagree with the simulated result.
constexpr BlockBehavior kGreater{
    .evaluate = evaluateGreater,
    .connectors = kLeftRight,
    .cForm = {comparisonC<kGreaterOp>, comparesTwoInputs<evaluateGreater>},
    .face = kLabelFace,
    .dialog = BlockDialog::logicRetype,
    .gestures = kRightClickChangesOperator,
    .file = kCommonRecordOnly,
};
constexpr BlockBehavior kLess{
    .evaluate = evaluateLess,
    .connectors = kLeftRight,
    .cForm = {comparisonC<kLessOp>, comparesTwoInputs<evaluateLess>},
    .face = kLabelFace,
    .dialog = BlockDialog::logicRetype,
    .gestures = kRightClickChangesOperator,
    .file = kCommonRecordOnly,
};
constexpr BlockBehavior kGreaterEqual{
    .evaluate = evaluateGreaterEqual,
    .connectors = kLeftRight,
    .cForm = {comparisonC<kGreaterEqualOp>, comparesTwoInputs<evaluateGreaterEqual>},
    .face = kLabelFace,
    .dialog = BlockDialog::logicRetype,
    .gestures = kRightClickChangesOperator,
    .file = kCommonRecordOnly,
};
constexpr BlockBehavior kLessEqual{
    .evaluate = evaluateLessEqual,
    .connectors = kLeftRight,
    .cForm = {comparisonC<kLessEqualOp>, comparesTwoInputs<evaluateLessEqual>},
    .face = kLabelFace,
    .dialog = BlockDialog::logicRetype,
    .gestures = kRightClickChangesOperator,
    .file = kCommonRecordOnly,
};
constexpr BlockBehavior kEqual{
    .evaluate = evaluateEqual,
    .connectors = kLeftRight,
    .cForm = {comparisonC<kEqualOp>, comparesTwoInputs<evaluateEqual>},
    .face = kLabelFace,
    .dialog = BlockDialog::logicRetype,
    .gestures = kRightClickChangesOperator,
    .file = kCommonRecordOnly,
};
constexpr BlockBehavior kNotEqual{
    .evaluate = evaluateNotEqual,
    .connectors = kLeftRight,
    .cForm = {comparisonC<kNotEqualOp>, comparesTwoInputs<evaluateNotEqual>},
    .face = kLabelFace,
    .dialog = BlockDialog::logicRetype,
    .gestures = kRightClickChangesOperator,
    .file = kCommonRecordOnly,
};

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
