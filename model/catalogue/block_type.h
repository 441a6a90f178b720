// A catalogue entry: one block type.
#pragma once

#include <cstdint>

namespace dvx {

struct Node;

struct ParamDef {
    const char* label;
    double defaultValue;
};

using EvaluateFn = void (*)(Node* block);

struct BlockType {
    const char* name;            // null in control entries
    std::uint8_t inputCount;
    std::uint8_t outputCount;
    std::uint8_t paramCount;
    const ParamDef* paramDefs;   // paramCount entries, or null (all 0, no labels)
    EvaluateFn evaluate;         // add-on entries: see `addonDescriptor`
    std::uint16_t kind;
    const char* description;
    std::uint8_t addonIndex;     // add-on entries: slot in the add-on library table
    // Add-on entries refer to their library's block descriptor here instead
    // of through `evaluate` (a data pointer must not pose as a routine).
    const void* addonDescriptor = nullptr;
};

// Kind codes used by number throughout the program. A block copies its
// type's kind at creation; types that share a kind are treated alike.
// Codes 25, 38, 41, 44, 45, 49, 50, 59 and 74 are not used.
enum BlockKind : std::uint16_t {
    kKindEndOfTable = 0,          // control entry: the table ends (no name)
    kKindPlot = 1,                // plot, and a strip chart once created
    kKindStripChart = 2,          // catalogue only: a new strip chart is kind 1
    kKindImport = 3,
    kKindExport = 4,
    kKindIntegrator = 5,
    kKindLimitedIntegrator = 6,
    kKindResetIntegrator = 7,
    kKindUnknown = 8,
    kKindParameterUnknown = 9,
    kKindConstraint = 10,
    kKindCost = 11,
    kKindCompound = 12,
    kKindLogic = 13,              // not, and, or, xor
    kKindComparison = 14,         // >, <, >=, <=, ==, !=
    kKindComment = 15,
    kKindWireLabel = 16,
    kKindGroupTitle = 16,         // a Blocks menu group title (has a name)
    kKindOpenGroup = 16,          // control entry: a group title follows
    kKindWirePositioner = 17,
    kKindUnitDelay = 18,
    kKindTimeDelay = 19,
    kKindSampleHold = 20,
    kKindMerge = 21,
    kKindTan = 22,                // tan, tanh
    kKindNegate = 23,             // -X
    kKindReciprocal = 24,         // 1/X
    kKindRamp = 26,
    kKindStep = 27,
    kKindSinusoid = 28,
    kKindParabola = 29,
    kKindNoise = 30,
    kKindGaussian = 31,
    kKindPulseTrain = 32,
    kKindDeadband = 33,
    kKindLimit = 34,
    kKindQuantize = 35,
    kKindRelay = 36,
    kKindSummingJunction = 37,
    kKindDisplay = 39,
    kKindLight = 40,
    kKindRtDataIn = 42,
    kKindRtDataOut = 43,
    kKindDivide = 46,             // /
    kKindMap = 47,
    kKindButton = 48,
    kKindConst = 51,
    kKindGain = 52,
    kKindProduct = 53,            // *
    kKindPow = 54,
    kKindPlain = 55,              // no special handling anywhere
    kKindMin = 56,
    kKindMax = 57,
    kKindDate = 58,
    kKindVariable = 60,
    kKindCrossDetect = 61,
    kKindNeuralNet = 62,
    kKindSlider = 63,
    kKindMeter = 64,
    kKindUserFunction = 65,       // also every block made from an add-on entry
    kKindAddonEntry = 66,         // add-on catalogue entry; its blocks are 65
    kKindDde = 67,
    kKindDdeReceive = 68,
    kKindDdeSend = 69,
    kKindVecToScalar = 70,
    kKindScalarToVec = 71,
    kKindTransferFunction = 72,
    kKindStateSpace = 73,
    kKindVConst = 75,
    kKindCrossProduct = 76,
    kKindVIntegrate = 77,
    kKindDotProduct = 78,
    kKindInvert = 79,
    kKindTranspose = 80,
    kKindUnavailable = 255,       // read from a file; custom type not available
    kKindBackToMenu = 0xFFFF,     // control entry: named entries follow on the
                                  // Blocks menu itself
};

// The state blocks: the three integrators, whose outputs the integration
// methods advance between evaluation passes.
constexpr bool isStateKind(int kind) {
    return kind == kKindIntegrator || kind == kKindLimitedIntegrator || kind == kKindResetIntegrator;
}

// Plots, comments and meters keep the size the user gave them, and the
// diagram file stores it; every other block is sized by its type.
constexpr bool hasStoredSize(int kind) {
    return kind == kKindPlot || kind == kKindComment || kind == kKindMeter;
}

}  // namespace dvx
