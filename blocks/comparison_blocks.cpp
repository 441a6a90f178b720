// Comparison blocks: 1 when (input l op input r) holds for the doubles read
// by readInput, else 0 (16-bit integer output).
#include "blocks/block_routines.h"
#include "engine/read_input.h"
#include "model/catalogue/catalogue.h"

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

}  // namespace

void registerComparisonRoutines() {
    setEvaluate(">", evaluateGreater);
    setEvaluate("<", evaluateLess);
    setEvaluate(">=", evaluateGreaterEqual);
    setEvaluate("<=", evaluateLessEqual);
    setEvaluate("==", evaluateEqual);
    setEvaluate("!=", evaluateNotEqual);
}

}  // namespace dvx
