// What the diagram reader and writer ask of DLL blocks: binding the library
// named by a block's text record when a diagram is read, and the bound
// parameter block with its layout when it is written (files/
// dll_block_records.h formats the records).
#include <algorithm>
#include <cstring>
#include <string>

#include "addons/host/user_function.h"
#include "files/diagram_file_hooks.h"
#include "model/node.h"

namespace dvx {
namespace {

bool bindForFile(Node* block, const std::vector<double>& values) {
    setupUserFunction(block, true);
    UserFunctionRecord* r = userFunctionRecord(block);
    if (!r || !r->library) return false;
    // The value list holds the doubles the library shows in the built-in
    // dialog, and no more (past them the block may hold anything else).
    const std::size_t fit = std::min<std::size_t>(r->paramSize / sizeof(double), r->paramCount);
    const std::size_t n = std::min(values.size(), fit);
    if (n > 0 && block->params) std::memcpy(block->params, values.data(), n * sizeof(double));
    return true;
}

DllParamArea areaOf(const Node* block) {
    DllParamArea area;
    UserFunctionRecord* r = userFunctionRecord(block);
    if (!r || !r->library) return area;
    area.bound = true;
    area.area = reinterpret_cast<unsigned char*>(block->params);
    area.size = block->params ? r->paramSize : 0;
    area.valueCount = r->paramCount;
    if (r->event) area.layout = r->event(nullptr, DVX_EVENT_PARAM_LAYOUT, 0, 0);
    // Text values are the fields whose label holds "name"; the labels come
    // from the library, asked only when there are values to write.
    if (area.valueCount > 0) {
        Node* mutableBlock = const_cast<Node*>(block);
        if (auto labelsFn = reinterpret_cast<DvxParamLabelsFn>(findAddonFunction(mutableBlock, "PC", false))) {
            if (const char* labels = labelsFn(block->params)) {
                const std::vector<UserParamField> fields = userParamFields(mutableBlock, labels);
                for (std::size_t i = 0; i < fields.size() && i < 64; ++i)
                    if (fields[i].isText) area.textValues |= std::uint64_t{1} << i;
            }
        }
    }
    return area;
}

}  // namespace

void installDllFileBinding() {
    diagramFileHooks().bindDllBlock = bindForFile;
    diagramFileHooks().dllParamArea = areaOf;
}

}  // namespace dvx
