/*
 * Maps the state of a block to one dialog or action and leaves the opening of it to the caller.
 * Flags are tested before the kind, so a highlighted compound first loses its highlight. Kinds
 * without a case of their own are decided by their parameter count.
 */
#include "app/dialog_rules/dialog_choice.h"

#include "model/catalogue/block_params.h"
#include "model/catalogue/catalogue.h"
#include "model/node.h"

namespace dvx {

BlockDialog chooseBlockDialog(const Node* block, bool ctrlHeld, bool addonDeclaresParameters) {
    if (block->flags & kNodeHighlighted) return BlockDialog::clearHighlight;
    if (block->flags & kNodeCompound) return BlockDialog::rename;
    switch (block->kind) {
    case kKindPlot:
        // Strip charts share the plot's node kind and differ in their catalogue type; a block
        // without a type gets the plot setup.
        return block->blockType && block->blockType->kind == kKindStripChart
                   ? BlockDialog::stripChartSetup
                   : BlockDialog::plotSetup;
    case kKindMeter: return BlockDialog::meterSetup;
    case kKindImport: return BlockDialog::dataFileImport;
    case kKindExport: return BlockDialog::dataFileExport;
    case kKindMap: return BlockDialog::mapSetup;
    case kKindCompound:
    case kKindWireLabel:
    case kKindVariable: return BlockDialog::rename;
    case kKindButton: return BlockDialog::toggleButton;
    case kKindRtDataIn:
    case kKindRtDataOut: return BlockDialog::realTimeConfig;
    case kKindNeuralNet: return BlockDialog::neuralNetSetup;
    case kKindUserFunction:
        // Without declared parameters the DLL setup opens even when Ctrl is not held.
        return !ctrlHeld && addonDeclaresParameters ? BlockDialog::addonParameters
                                                    : BlockDialog::dllSetup;
    case kKindDde:
    case kKindDdeReceive:
    case kKindDdeSend: return BlockDialog::ddeLink;
    case kKindTransferFunction: return BlockDialog::transferFunctionSetup;
    case kKindStateSpace: return BlockDialog::stateSpaceSetup;
    case kKindLogic:
    case kKindComparison: return BlockDialog::logicRetype;
    default:
        return blockParamCount(block) > 0 ? BlockDialog::changeParameters
                                          : BlockDialog::noParameters;
    }
}

}  // namespace dvx
