// The merge block (merge): a switch between two signals. Input 1 ('b')
// chooses, read as a logic value: input 2 ('t') while it is non-zero,
// input 3 ('f') otherwise. The three inputs are fixed.
#include "blocks/block_routines.h"
#include "engine/read_input.h"
#include "model/catalogue/block_behavior.h"

namespace dvx {
namespace {

void evaluateMerge(Node* b) { setOutput(b, readInput(b, logicValue(b, 1) != 0 ? 2 : 3)); }

std::uint8_t mergeInputLabel(int port) { return port == 1 ? 'b' : port == 2 ? 't' : port == 3 ? 'f' : 0; }

constexpr BlockBehavior kMerge{
    .evaluate = evaluateMerge,
    .connectors = {.ownConnectorRules = true, .inputLimit = 0, .inputMinimum = -1, .inputLabel = mergeInputLabel},
    .face = kLabelFace, .dialog = BlockDialog::changeParameters,
    .file = kCommonRecordOnly,
};

}  // namespace

void registerMergeBlock() { registerBlockBehavior("merge", kMerge); }

}  // namespace dvx
