#include "addons/host/user_function.h"

#include <algorithm>
#include <cstring>

#include "addons/host/addon_loader.h"
#include "model/catalogue/addon_area.h"
#include "model/catalogue/block_behavior.h"
#include "model/catalogue/block_type.h"
#include "model/catalogue/catalogue.h"
#include "engine/read_input.h"
#include "model/shell_state.h"
#include "engine/engine_hooks.h"
#include "engine/run_state.h"
#include "engine/system_variables.h"
#include "model/blocks.h"
#include "model/extensions.h"
#include "model/node.h"
#include "model/signal_record.h"
#include "model/util/host.h"
#include "model/util/recovery.h"

namespace dvx {
namespace {

constexpr int kConnectorLimit = 255;   // ports are numbered in 8 bits
constexpr std::size_t kTextParamBytes = sizeof(double);

// The doubles of the parameter block the built-in dialog may touch: the
// library's count, never past the end of the block.
int editableDoubles(const UserFunctionRecord& r) {
    // A block of 20 bytes with paramCount 3 gives min(3, 20 / 8) = 2, so the trailing 4 bytes are
    // not treated as a double.
    const int fit = static_cast<int>(r.paramSize / sizeof(double));
    return std::min<int>(r.paramCount, fit);
}

// Pointer and size are cleared together, because storeDouble and editableDoubles rely on paramSize
// to bound their access.
void freeParameterBlock(Node* block, UserFunctionRecord& r) {
    if (block->params) GFREE(block->params);
    block->params = nullptr;
    r.paramSize = 0;
}

void setConnectorCount(Node* block, bool isInput, int wanted) {
    // Clamping comes first so that a count from a library cannot push port numbers past 8 bits:
    // 300 becomes 255 and -1 becomes 0.
    wanted = std::clamp(wanted, 0, kConnectorLimit);
    List& side = isInput ? block->inputs : block->outputs;
    while (side.curSize < wanted) addConnector(block, isInput);
    while (side.curSize > wanted) removeLastConnector(block, isInput);
}

void createRecord(Node* block) {
    block->ext = GALLOC(sizeof(UserFunctionRecord));
    // A block made from an add-on entry is named by its library and the
    // entry's function.
    if (block->blockType && isAddonEntry(block->blockType) && (!block->name || !block->name[0])) {
        const std::string text = addonBlockText(*block->blockType);
        if (!text.empty()) setBlockName(block, text.c_str());
    }
}

void releaseRecord(Node* block) {
    if (UserFunctionRecord* r = userFunctionRecord(block)) releaseAddonLibrary(r->library);
    if (block->ext) GFREE(block->ext);
    block->ext = nullptr;
}

// A copy binds the same library afresh and gets its own parameter block.
void copyRecord(Node* copy, const Node* original) {
    const UserFunctionRecord* from = userFunctionRecord(original);
    UserFunctionRecord* to = userFunctionRecord(copy);
    if (!from || !to || !from->library) return;
    to->flags = from->flags;
    to->paramCount = from->paramCount;
    // findAddonFunction loads through the copy's own name and record, which gives the copy its own
    // handle; sharing the original's would release it twice.
    to->function = reinterpret_cast<DvxBlockFn>(findAddonFunction(copy, "", false));
    to->event = reinterpret_cast<DvxEventFn>(findAddonFunction(copy, "Event", false));
    if (copy->params) GFREE(copy->params);
    copy->params = nullptr;
    to->paramSize = 0;
    if (from->paramSize > 0 && original->params) {
        copy->params = static_cast<double*>(GALLOC(from->paramSize));
        // Values and size come from the original, so neither "PA" nor "PI" is called and the copy
        // starts with the parameters as they were last edited.
        std::memcpy(copy->params, original->params, from->paramSize);
        to->paramSize = from->paramSize;
    }
}

std::int32_t runCount() {
    return static_cast<std::int32_t>(systemVariableValue(kSysRunCount));
}

// Writes value into double `index` of the parameter block when it fits.
void storeDouble(Node* block, const UserFunctionRecord& r, int index, double value) {
    // With paramSize 8, index 0 fits (0 + 8 <= 8) and index 1 does not (8 + 8 > 8), so the second
    // write is skipped.
    const std::size_t offset = static_cast<std::size_t>(index) * sizeof(double);
    if (!block->params || offset + sizeof(double) > r.paramSize) return;
    std::memcpy(reinterpret_cast<unsigned char*>(block->params) + offset, &value, sizeof value);
}

}  // namespace

UserFunctionRecord* userFunctionRecord(const Node* block) {
    if (!block || block->kind != kKindUserFunction) return nullptr;
    return static_cast<UserFunctionRecord*>(block->ext);
}

bool splitUserFunctionText(const char* text, std::string& library, std::string& function) {
    library.clear();
    function.clear();
    if (!text) return false;
    const char* leaf = std::strrchr(text, '/');
    // The search starts after the last "/", so dots in folder names do not count:
    // "v1.2/minmax.calc" gives library "v1.2/minmax" and function "calc".
    const char* dot = std::strchr(leaf ? leaf : text, '.');
    if (!dot) return false;
    library.assign(text, static_cast<std::size_t>(dot - text));
    function.assign(dot + 1);
    return true;
}

void* findAddonFunction(Node* block, const char* suffix, bool report) {
    UserFunctionRecord* r = userFunctionRecord(block);
    if (!r) return nullptr;
    std::string library, function;
    if (!splitUserFunctionText(block->name, library, function)) return nullptr;
    const std::string exportName = function + (suffix ? suffix : "");
    // The handle stays in the record for later lookups. A failed load leaves it null, so the next
    // lookup tries the load again.
    if (!r->library) r->library = loadAddonLibrary(library, report);
    if (!r->library) return nullptr;
    void* found = addonExport(r->library, exportName.c_str());
    if (!found && report) _WINMSG("Can't find '%s' in '%s'", exportName.c_str(), library.c_str());
    return found;
}

void releaseUserFunctionLibrary(Node* block) {
    UserFunctionRecord* r = userFunctionRecord(block);
    if (!r) return;
    releaseAddonLibrary(r->library);
    r->library = nullptr;
    // The pointers are cleared with the handle, as they may point into a library that is no longer
    // mapped.
    r->function = nullptr;
    r->event = nullptr;
}

void setupUserFunction(Node* block, bool restoring) {
    UserFunctionRecord* r = userFunctionRecord(block);
    if (!r) return;
    // Dropping the old library first makes the lookups below load the one the block's name gives
    // now.
    releaseUserFunctionLibrary(block);
    if (auto info = reinterpret_cast<DvxParamInfoFn>(findAddonFunction(block, "PA", false))) {
        DvxParamInfo record{};
        const int size = info(&record);
        // When restoring, the block keeps the connectors it has; otherwise the library's counts
        // apply, unless both are 0.
        if (!restoring && (record.inputCount != 0 || record.outputCount != 0)) {
            setConnectorCount(block, true, record.inputCount);
            setConnectorCount(block, false, record.outputCount);
            sizeBlock(block);
        }
        r->flags = (record.flags & DVX_PARAM_WANT_COUNTS) ? kUserFunctionWantsCounts : 0;
        r->paramCount = static_cast<std::uint8_t>(record.flags & DVX_PARAM_COUNT_MASK);
        freeParameterBlock(block, *r);
        // A size of 0, below 0 or above kUserParamBlockLimit leaves the block without parameters,
        // and params stays null.
        if (size > 0 && size <= kUserParamBlockLimit) {
            block->params = static_cast<double*>(GALLOC(static_cast<std::uint32_t>(size)));
            r->paramSize = static_cast<std::uint32_t>(size);
        }
    }
    // Runs after the allocation so that the library can fill the block; bindForFile copies the
    // diagram's values over the result afterwards.
    if (auto init = reinterpret_cast<DvxParamInitFn>(findAddonFunction(block, "PI", false)))
        init(block->params);
    // Only this lookup reports, so a library that fails to load gives one message instead of one
    // for each suffix tried.
    r->function = reinterpret_cast<DvxBlockFn>(findAddonFunction(block, "", true));
    if (r->library) r->event = reinterpret_cast<DvxEventFn>(findAddonFunction(block, "Event", false));
}

void userFunctionRunStart(Node* block) {
    UserFunctionRecord* r = userFunctionRecord(block);
    if (!r) return;
    if (!r->library) setupUserFunction(block, false);
    if (!r->function) {
        highlightWithCompounds(block);
        noteBlockError();
        _DEBMSG("Can't open DLL function %s", block->name ? block->name : "");
        // Without an active recovery point the function returns, and evaluateUserFunction then
        // skips the block because its function is null.
        if (recoveryPointActive()) unwindToRecoveryPoint();
        return;
    }
    if (auto start = reinterpret_cast<DvxRunFn>(findAddonFunction(block, "SS", false))) {
        // The library gets the address of a local copy, so writing to it does not change the
        // system variable.
        std::int32_t count = runCount();
        start(block->params, &count);
    }
}

void evaluateUserFunction(Node* block) {
    UserFunctionRecord* r = userFunctionRecord(block);
    if (!r || !r->function) return;
    double inputs[kUserFunctionMaxPorts] = {};
    double outputs[kUserFunctionMaxPorts] = {};
    const int nIn = std::min<int>(block->inputs.curSize, kUserFunctionMaxPorts);
    for (int i = 0; i < nIn; ++i) inputs[i] = readInput(block, i + 1);
    SignalRecord* out = signalRecord(block);
    const int nOut = out ? std::min<int>(out->elemCount, kUserFunctionMaxPorts) : 0;
    // Outputs the function leaves alone keep their values.
    for (int i = 0; i < nOut; ++i) outputs[i] = sigValue(&out->elems[i]);
    if (r->flags & kUserFunctionWantsCounts) {
        storeDouble(block, *r, 0, nIn);
        storeDouble(block, *r, 1, std::min<int>(block->outputs.curSize, kUserFunctionMaxPorts));
    }
    r->function(block->params, inputs, outputs);
    for (int i = 0; i < nOut; ++i) {
        out->elems[i].type = kSigDouble;
        out->elems[i].v.d = outputs[i];
    }
}

void userFunctionRunEnd(Node* block) {
    if (!userFunctionRecord(block)) return;
    if (auto end = reinterpret_cast<DvxRunFn>(findAddonFunction(block, "SE", false))) {
        std::int32_t count = runCount();
        end(block->params, &count);
    }
}

std::vector<UserParamField> userParamFields(Node* block, const char* labels) {
    std::vector<UserParamField> fields;
    UserFunctionRecord* r = userFunctionRecord(block);
    if (!r || !labels) return fields;
    const int count = editableDoubles(*r);
    const auto* area = reinterpret_cast<const unsigned char*>(block->params);
    const char* p = labels;
    // Labels pair with doubles by position: with three editable doubles, "Gain;File name" gives a
    // number field for double 0 and a text field for double 1, and double 2 gets none.
    for (int i = 0; i < count && *p; ++i) {
        const char* end = std::strchr(p, ';');
        UserParamField f;
        f.label.assign(p, end ? static_cast<std::size_t>(end - p) : std::strlen(p));
        f.isText = f.label.find("name") != std::string::npos;
        const unsigned char* slot = area + static_cast<std::size_t>(i) * sizeof(double);
        if (f.isText) {
            // A full slot holds 8 characters and no terminator; the ninth byte here ends the
            // string.
            char text[kTextParamBytes + 1] = {};
            std::memcpy(text, slot, kTextParamBytes);
            f.text = text;
        } else {
            std::memcpy(&f.value, slot, sizeof f.value);
        }
        fields.push_back(std::move(f));
        if (!end) break;
        p = end + 1;
    }
    return fields;
}

void storeUserParamFields(Node* block, const std::vector<UserParamField>& fields) {
    UserFunctionRecord* r = userFunctionRecord(block);
    if (!r) return;
    const int count = std::min<int>(editableDoubles(*r), static_cast<int>(fields.size()));
    auto* area = reinterpret_cast<unsigned char*>(block->params);
    for (int i = 0; i < count; ++i) {
        unsigned char* slot = area + static_cast<std::size_t>(i) * sizeof(double);
        if (fields[i].isText) {
            // Zero filling clears what a longer earlier text left in the slot; text past 8 bytes
            // is cut.
            char text[kTextParamBytes] = {};
            std::memcpy(text, fields[i].text.data(), std::min(fields[i].text.size(), kTextParamBytes));
            std::memcpy(slot, text, kTextParamBytes);
        } else {
            std::memcpy(slot, &fields[i].value, sizeof(double));
        }
    }
}

AddonUiHooks& addonUiHooks() {
    static AddonUiHooks hooks;
    return hooks;
}

std::string joinUserFunctionText(const std::string& library, const std::string& function) {
    if (!library.empty() && library.back() == '.') return library + function;
    return library + "." + function;
}

bool openUserFunctionParameters(Node* block, bool setupKeyHeld) {
    UserFunctionRecord* r = userFunctionRecord(block);
    if (!r) return false;
    AddonUiHooks& ui = addonUiHooks();
    if (!r->library) setupUserFunction(block, false);
    auto labelsFn = setupKeyHeld ? nullptr
                                 : reinterpret_cast<DvxParamLabelsFn>(findAddonFunction(block, "PC", false));
    if (labelsFn) {
        // A library that shows a dialog of its own edits the parameter
        // block itself: a change there marks the diagram modified.
        const auto* area = reinterpret_cast<const unsigned char*>(block->params);
        // A null area gives an empty range here. The copy is taken before the call because the
        // library may edit the block while its own dialog is open.
        const std::vector<unsigned char> before(area, area ? area + r->paramSize : area);
        const char* labels = labelsFn(block->params);
        if (!labels) {
            const bool changed = area && !std::equal(before.begin(), before.end(), area);
            if (changed) setDiagramModified(true);
            return changed;
        }
        std::vector<UserParamField> fields = userParamFields(block, labels);
        const std::string title = std::string("Change ") + (block->name ? block->name : "") + " parameters";
        if (!ui.editParameters || !ui.editParameters(title, fields)) return false;
        storeUserParamFields(block, fields);
        setDiagramModified(true);
        return true;
    }
    std::string library, function;
    splitUserFunctionText(block->name, library, function);
    if (!ui.dllSetup || !ui.dllSetup(library, function)) return false;
    setBlockName(block, joinUserFunctionText(library, function).c_str());
    // The name must be set first, because setupUserFunction finds the library through it.
    setupUserFunction(block, false);
    sizeBlock(block);
    host().invalidateBlock(block);
    setDiagramModified(true);
    return true;
}

namespace {

// The userFunction type, and every block made from an add-on entry (kind
// 65 too): the run loop calls their library through addonEvaluate, so the
// catalogue routine does nothing.
constexpr BlockBehavior kUserFunction{
    .evaluate = evaluateNothing,
    .run = {.runStart = userFunctionRunStart, .runEnd = userFunctionRunEnd},
    .extension = {.create = createRecord, .release = releaseRecord, .copy = copyRecord},
    .face = kLabelFace, .dialog = BlockDialog::dllSetup,
    .file = {"dll"},
};

}  // namespace

void installUserFunctionBlocks() {
    registerBlockBehavior("userFunction", kUserFunction);
    engineHooks().addonEvaluate = evaluateUserFunction;
    installDllFileBinding();
    installUserSolver();
}

}  // namespace dvx
