// The variable block's copy step: input 1 into the shared record of its
// name, as the logic value when the variable carries an integer (it takes
// the value type of the output wired to it at run start), else as a double.
#include "blocks/block_routines.h"
#include "engine/read_input.h"
#include "model/catalogue/block_behavior.h"

namespace dvx {
namespace {

void evaluateVariable(Node* b) {
    if (!(b->flags2 & kNodeHasSignalRecord)) return;
    SignalRecord* record = b->out.v.record;
    if (!record || record->elemCount < 1) return;
    // A variable that only reads its name has no input of its own; copying
    // its unconnected input would overwrite the writer's value with 0.
    const SigElem* in = inputSignal(b, 1);
    if (!in) return;
    SigElem& value = record->elems[0];
    if (value.type == kSigInteger)
        value.v.i = logicValueOf(in);
    else
        value.v.d = sigValue(in);
}

}  // namespace

namespace {

constexpr BlockBehavior kVariable{.evaluate = evaluateVariable, .face = kLabelFace, .dialog = BlockDialog::rename, .file = kCommonRecordOnly};

}  // namespace

void registerVariableRoutine() { registerBlockBehavior("variable", kVariable); }

}  // namespace dvx
