// The merge block (merge): a switch between two signals. Input 1 ('b')
// chooses, read as a logic value: input 2 ('t') while it is non-zero,
// input 3 ('f') otherwise. The three inputs are fixed.
#include "blocks/block_routines.h"
#include "engine/read_input.h"
#include "model/catalogue/block_behavior.h"
#include "model/catalogue/c_form.h"

namespace dvx {
namespace {

void evaluateMerge(Node* b) { setOutput(b, readInput(b, logicValue(b, 1) != 0 ? 2 : 3)); }

std::uint8_t mergeInputLabel(int port) { return port == 1 ? 'b' : port == 2 ? 't' : port == 3 ? 'f' : 0; }

// C's choice on input 1 as it stands: the routine's choice on its logic
// value when input 1 is a 16-bit integer signal (a comparison's, a logic
// block's) or unconnected; a double choice (0.5 is true in C, its logic
// value 0) makes compiled runs call the block back.
void mergeC(CFormWriter& c) { c << CIn{1} << "?" << CIn{2} << ":" << CIn{3}; }

bool choosesByAnInteger(const Node* b) {
    if (!evaluatesBy<evaluateMerge>(b)) return false;
    const SigElem* choice = inputSignal(b, 1);
    return !choice || choice->type == kSigInteger;
}

constexpr BlockBehavior kMerge{
    .evaluate = evaluateMerge,
    .connectors = {.ownConnectorRules = true, .inputLimit = 0, .inputMinimum = -1, .inputLabel = mergeInputLabel},
    .cForm = {mergeC, choosesByAnInteger},
    .face = kLabelFace, .dialog = BlockDialog::changeParameters,
    .file = kCommonRecordOnly,
};

}  // namespace

void registerMergeBlock() { registerBlockBehavior("merge", kMerge); }

}  // namespace dvx
