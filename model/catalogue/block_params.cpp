// Type-driven defaults of new blocks, parameter storage, the common
// run-start step and the retyping of logic blocks.
#include "model/catalogue/block_params.h"

#include "model/util/host.h"

namespace dvx {

std::uint8_t blockKindForType(const BlockType& type) {
    if (type.kind == kKindAddonEntry) return kKindUserFunction;
    if (type.kind == kKindStripChart) return kKindPlot;
    return static_cast<std::uint8_t>(type.kind);
}

// Ask the type, not the new block's kind: blockKindForType turns both plot types into kKindPlot,
// so the difference is lost there.
bool typeMakesStripChart(const BlockType& type) { return type.kind == kKindStripChart; }
bool typeMakesAddonBlock(const BlockType& type) { return type.kind == kKindAddonEntry; }

std::uint8_t outputSigTypeForKind(int kind) {
    switch (kind) {
    case kKindLogic:
    case kKindComparison:
    case kKindPulseTrain:
    case kKindButton:
    case kKindCrossDetect:
        return kSigInteger;
    case kKindImport:
    case kKindExport:
    case kKindMap:
        return kSigDataFile;
    default:
        return kSigDouble;
    }
}

// The listed kinds get a record even with a single output, and a compound gets none however many
// outputs it has. Other kinds need one from two outputs up.
bool kindHasSignalRecord(int kind, int outputCount) {
    switch (kind) {
    case kKindCompound:
        return false;
    case kKindImport:
    case kKindExport:
    case kKindMap:
    case kKindVariable:
    case kKindNeuralNet:
    case kKindUserFunction:
    case kKindAddonEntry:
    case kKindDde:
    case kKindDdeReceive:
    case kKindDdeSend:
    case kKindTransferFunction:
    case kKindStateSpace:
        return true;
    default:
        return outputCount > 1;
    }
}

std::uint8_t newConnectorMarks(int kind, bool isInput, int port, int count) {
    if (kind >= kKindVConst && kind <= kKindTranspose) return kWartVector;
    if (kind == kKindCompound || kind == kKindWirePositioner || kind == kKindVariable) return 0;
    // Ports count from 1, so with three inputs on a vecToScalar block, port 3 is marked as vector
    // and ports 1 and 2 as scalar.
    bool last = port == count;
    if (kind == kKindVecToScalar && isInput && last) return kWartVector;
    if (kind == kKindScalarToVec && !isInput && last) return kWartVector;
    return kWartScalar;
}

void fillParamDefaults(const BlockType& type, double* params) {
    for (int i = 0; i < type.paramCount; ++i) {
        params[i] = paramDefault(type, i);
        // The set half starts paramCount places on: with 3 parameters, default 1 goes to params[1]
        // and params[4].
        params[type.paramCount + i] = params[i];
    }
}

double* allocateBlockParams(const BlockType& type) {
    if (type.paramCount == 0) return nullptr;
    auto* params = static_cast<double*>(GALLOC(2u * type.paramCount * sizeof(double)));
    // A failed allocation is passed on as null, which blockParamCount later reads as no
    // parameters.
    if (params) fillParamDefaults(type, params);
    return params;
}

// The other parameter functions rely on this count as their guard: a null block, a missing type or
// missing storage gives 0, so none of them touches params.
int blockParamCount(const Node* block) {
    return block && block->blockType && block->params ? block->blockType->paramCount : 0;
}

double* workingParams(Node* block) {
    return blockParamCount(block) > 0 ? block->params : nullptr;
}

double* setParams(Node* block) {
    int n = blockParamCount(block);
    return n > 0 ? block->params + n : nullptr;
}

// Writes both halves, so the new value takes effect at once and also survives the next
// commonRunStart. An index out of range changes nothing.
bool storeSetValue(Node* block, int i, double value) {
    int n = blockParamCount(block);
    if (i < 0 || i >= n) return false;
    block->params[n + i] = value;
    block->params[i] = value;
    return true;
}

// Expects a kind from blockKindForType. A raw kKindStripChart would fall to the default and give
// true, while the plot it becomes gives false.
bool kindUsesCommonRunStart(int kind) {
    switch (kind) {
    case kKindPlot:
    case kKindImport:
    case kKindExport:
    case kKindIntegrator:
    case kKindLimitedIntegrator:
    case kKindResetIntegrator:
    case kKindUnknown:
    case kKindParameterUnknown:
    case kKindUnitDelay:
    case kKindTimeDelay:
    case kKindSampleHold:
    case kKindNoise:
    case kKindDisplay:
    case kKindLight:
    case kKindRtDataIn:
    case kKindRtDataOut:
    case kKindMap:
    case kKindVariable:
    case kKindNeuralNet:
    case kKindUserFunction:
    case kKindDde:
    case kKindDdeReceive:
    case kKindDdeSend:
    case kKindTransferFunction:
    case kKindStateSpace:
        return false;
    default:
        return true;
    }
}

// These three kinds also pass kindUsesCommonRunStart, so their own preparation is in addition to
// the common step and does not replace it.
bool kindPreparesBeforeCommonRunStart(int kind) {
    return kind == kKindPulseTrain || kind == kKindCrossDetect || kind == kKindMeter;
}

void commonRunStart(Node* block) {
    // The flag tells whether out holds a record pointer or a plain number, so it must be tested
    // before out.v is touched. A null record is skipped.
    if (block->flags2 & kNodeHasSignalRecord) {
        SignalRecord* record = block->out.v.record;
        for (int i = 0; record && i < record->elemCount; ++i) record->elems[i].v.d = 0.0;
    } else {
        block->out.v.d = 0.0;
        block->aux.v.d = 0.0;
    }
    int n = blockParamCount(block);
    // Drops whatever evaluation did to the working values: with two parameters, {5, 6, 1, 2}
    // becomes {1, 2, 1, 2}. The set half is only read.
    for (int i = 0; i < n; ++i) block->params[i] = block->params[n + i];
}

bool isLogicBlock(const Node* block) {
    return block && (block->kind == kKindLogic || block->kind == kKindComparison);
}

bool retypeLogicBlock(Node* block, const BlockType& chosen) {
    if (!isLogicBlock(block)) return false;
    if (chosen.kind != kKindLogic && chosen.kind != kKindComparison) return false;
    // One input marks `not`. The connectors are left as they are here, so a one-input type is
    // turned down before anything changes.
    if (chosen.inputCount == 1) return false;
    block->kind = static_cast<std::uint8_t>(chosen.kind);
    // Keeps the address of `chosen`, so it must be a lasting catalogue entry and not a temporary
    // copy.
    block->blockType = &chosen;
    host().invalidateBlock(block);
    return true;
}

}  // namespace dvx
