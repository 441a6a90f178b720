// Who may gain or lose connectors (the Add/Remove Input/Output and Control
// Connector commands). Removal always takes the highest-numbered port.
#include <cstring>

#include "model/blocks.h"
#include "model/catalogue/block_type.h"
#include "model/connect.h"
#include "model/names.h"
#include "model/run_guard.h"
#include "model/shell_state.h"
#include "model/util/host.h"
#include "model/util/messages.h"

namespace dvx {
namespace {

constexpr int kUnlimited = 255;   // ports are numbered in 8 bits

bool typeNamed(const Node* block, const char* name) {
    return block->blockType && block->blockType->name && std::strcmp(block->blockType->name, name) == 0;
}

// Most inputs a block of this kind may have through "add input"; 0: none.
int inputLimit(const Node* block) {
    switch (block->kind) {
    case kKindPlot: case kKindMeter: return 4;
    case kKindExport: return 16;
    case kKindLogic: return typeNamed(block, "not") || typeNamed(block, "xor") ? 0 : kUnlimited;
    case kKindPulseTrain: case kKindPow: return 2;
    case kKindCompound: case kKindSummingJunction: case kKindProduct: case kKindMin:
    case kKindMax: case kKindUserFunction: case kKindDde: case kKindDdeSend:
    case kKindScalarToVec:
        return kUnlimited;
    default: return 0;
    }
}

// Fewest inputs "remove input" leaves; -1: never removes one.
int inputMinimum(const Node* block) {
    if (typeNamed(block, "not") || typeNamed(block, "atan2")) return -1;
    switch (block->kind) {
    case kKindLimitedIntegrator: case kKindResetIntegrator: case kKindComparison:
    case kKindUnitDelay: case kKindTimeDelay: case kKindMerge: case kKindDivide:
    case kKindMap: case kKindStateSpace:
        return -1;
    case kKindLogic: case kKindSampleHold: case kKindSummingJunction: case kKindProduct:
    case kKindMin: case kKindMax:
        return 2;
    case kKindCompound: case kKindDde: case kKindUserFunction:
        return 0;
    default:
        return block->blockType && block->blockType->inputCount == 0 ? 0 : 1;
    }
}

void refuse() { host().beep(); }

}  // namespace

bool addInputConnector(Node* block) {
    if (refuseWhileRunning()) return false;
    if (block->inputs.curSize >= inputLimit(block)) {
        refuse();
        _WINMSG("Cannot add input connector to %s", nodeName(block));
        return false;
    }
    return addConnector(block, true) != nullptr;
}

bool addOutputConnector(Node* block) {
    if (refuseWhileRunning()) return false;
    const int count = block->outputs.curSize;
    bool allowed = false;
    switch (block->kind) {
    case kKindImport: case kKindMap:
        if (count >= 16) {
            refuse();
            return false;
        }
        allowed = true;
        break;
    case kKindDisplay:
        allowed = count == 0;
        break;
    case kKindCompound: case kKindNeuralNet: case kKindUserFunction: case kKindDde:
    case kKindDdeReceive: case kKindVecToScalar:
        allowed = count < kUnlimited;
        break;
    default:
        break;
    }
    if (!allowed) {
        refuse();
        _WINMSG("Cannot add output connector to %s", nodeName(block));
        return false;
    }
    return addConnector(block, false) != nullptr;
}

bool removeInputConnector(Node* block) {
    if (refuseWhileRunning()) return false;
    const int minimum = inputMinimum(block);
    if (block->inputs.curSize == 0 || minimum < 0 || block->inputs.curSize <= minimum) {
        refuse();
        return false;
    }
    removeLastConnector(block, true);
    return true;
}

bool removeOutputConnector(Node* block) {
    if (refuseWhileRunning()) return false;
    int minimum = -1;
    switch (block->kind) {
    case kKindImport: case kKindCompound: case kKindUserFunction: case kKindDde:
    case kKindVecToScalar:
        minimum = 0;
        break;
    case kKindMap:
        minimum = 1;
        break;
    default:
        break;
    }
    if (block->outputs.curSize == 0 || minimum < 0 || block->outputs.curSize <= minimum) {
        refuse();
        return false;
    }
    removeLastConnector(block, false);
    return true;
}

void toggleControlConnector(Node* block) {
    if (refuseWhileRunning()) return;
    if (block->control)
        removeControlConnector(block);
    else
        addControlConnector(block);
}

}  // namespace dvx
