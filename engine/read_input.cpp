// The block error report.
#include "engine/read_input.h"

#include "engine/run_state.h"
#include "model/blocks.h"

namespace dvx {

void reportBlockError(Node* block, const char* message) {
    if (!block || hasErrorMark(block)) return;
    highlightWithCompounds(block);
    noteBlockError();
    // The message is passed as an argument so that a '%' in it is shown,
    // not interpreted.
    _DEBMSG("%s", message ? message : "");
}

}  // namespace dvx
