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

// Kind codes used by number throughout the program.
enum BlockKind : std::uint16_t {
    kKindPlot = 1,
    kKindStripChart = 2,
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
    kKindLogic = 13,
    kKindComparison = 14,
    kKindComment = 15,
    kKindWireLabel = 16,
    kKindWirePositioner = 17,
    kKindUnitDelay = 18,
    kKindTimeDelay = 19,
    kKindSampleHold = 20,
    kKindMerge = 21,
    kKindTan = 22,
    kKindNegate = 23,
    kKindReciprocal = 24,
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
    // The remaining codes (41 and up: const, variable, transfer function,
    // user function, DDE, neural net, ...) are declared with the catalogue
    // in blocks/catalogue.h.
    kKindGroupOpen = 0xFFFF,
};

}  // namespace dvx
