/*
 * Connects two tabs or takes a wire off an input. Unwire and DeleteWire share takeWireOff and
 * differ in name and in when their step is committed.
 */
#include "model/edits/wire_edits.h"

#include "model/connect.h"
#include "model/node.h"
#include "model/shell_state.h"

namespace dvx {

bool ConnectWires::apply() { return connectWarts(a, b) == 1; }

namespace {
bool takeWireOff(Wart* input) {
    // A null or unwired input leaves the diagram unmarked.
    if (!input || !input->source) return false;
    disconnectInput(input);
    setDiagramModified(true);
    return true;
}
}  // namespace

bool Unwire::apply() { return takeWireOff(input); }

bool DeleteWire::apply() { return takeWireOff(input); }

}  // namespace dvx
