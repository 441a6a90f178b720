#include "app/history_snapshots.h"

#include <vector>

#include "engine/sim_settings.h"
#include "files/diagram_reader.h"
#include "files/diagram_writer.h"
#include "model/blocks.h"
#include "model/catalogue/block_type.h"
#include "model/edit.h"
#include "model/history.h"
#include "model/model_state.h"
#include "model/node.h"
#include "model/tree.h"
#include "model/util/list.h"

namespace dvx {

namespace {

// The ids of the opened compounds, outermost first.
std::vector<int> openCompoundIds() {
    std::vector<int> ids;
    const List& stack = treeState().openStack;
    for (int i = 0; i < stack.curSize; ++i) ids.push_back(static_cast<Node*>(stack.items[i])->id);
    return ids;
}

// The diagram becomes `text`; the compounds that were open are opened
// again as far as they are still there, so the user stays on the level
// being edited.
void restoreDiagramText(const std::string& text) {
    const std::vector<int> open = openCompoundIds();
    clearDiagram();
    resetSimSettingsForNew();
    loadDiagramFromText(text, false, true);
    for (int id : open) {
        Node* c = id >= 1 && id <= blockCount() ? blockById(id) : nullptr;
        if (!c || c->kind != kKindCompound || c->parent != currentCompound()) break;
        openCompound(c);
    }
}

}  // namespace

void installHistorySnapshots() {
    HistoryHooks& h = historyHooks();
    h.snapshot = [] { return diagramFileText(true); };
    h.restore = restoreDiagramText;
}

}  // namespace dvx
