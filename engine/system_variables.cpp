/*
 * Reads and writes system variables directly in the output signal of their blocks, so no second
 * copy can disagree.
 */
#include "engine/system_variables.h"

#include "model/node.h"

namespace dvx {

void setSystemVariable(SystemVariable which, double value) {
    Node* block = modelState().systemVariables[which];
    if (!block) return;
    // The type is set with the value, since readers choose the union member by it.
    block->out.type = kSigDouble;
    block->out.v.d = value;
}

double systemVariableValue(SystemVariable which) {
    const Node* block = modelState().systemVariables[which];
    return block ? sigValue(&block->out) : 0.0;
}

}  // namespace dvx
