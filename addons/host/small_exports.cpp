// The small helper exports of the add-on interface (dravex_addon.h): reading
// a block input, file name variants, environment entries, beep, wait cursor,
// and the request entry with block registration.
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string>

#include "dravex.h"
#include "engine/read_input.h"
#include "engine/implicit_solver.h"
#include "engine/run_state.h"
#include "model/blocks.h"
#include "model/catalogue/addon_area.h"
#include "model/node.h"
#include "model/shell_state.h"
#include "model/util/host.h"
#include "numerics/matrix.h"

// The public descriptor must be the one the add-on area reads.
static_assert(sizeof(DvxAddonBlockDescriptor) == sizeof(dvx::AddonBlockDescriptor));
static_assert(offsetof(DvxAddonBlockDescriptor, menuText) ==
              offsetof(dvx::AddonBlockDescriptor, menuText));
static_assert(offsetof(DvxAddonBlockDescriptor, functionName) ==
              offsetof(dvx::AddonBlockDescriptor, functionName));
static_assert(offsetof(DvxAddonBlockDescriptor, inputCount) ==
              offsetof(dvx::AddonBlockDescriptor, inputCount));
static_assert(offsetof(DvxAddonBlockDescriptor, outputCount) ==
              offsetof(dvx::AddonBlockDescriptor, outputCount));
static_assert(offsetof(DvxAddonBlockDescriptor, reserved) ==
              offsetof(dvx::AddonBlockDescriptor, reserved));
static_assert(sizeof(DvxParamInfo) == 6);

namespace {

constexpr const char* kNotInExecutionGraph = "Block not in execution graph";

// Copies `text` into an add-on's buffer of DVX_TEXT_BUFFER bytes.
void copyToAddonBuffer(char* out, const char* text) {
    if (!out) return;
    std::size_t length = text ? std::strlen(text) : 0;
    if (length > DVX_TEXT_BUFFER - 1) length = DVX_TEXT_BUFFER - 1;
    if (length) std::memcpy(out, text, length);
    out[length] = '\0';
}

}  // namespace

extern "C" {

int _GETDOUBLESIGNAL(DvxNode* block, int input, double* value) {
    auto* node = reinterpret_cast<dvx::Node*>(block);
    if (!node) return 0;
    if (input < 1 || input > node->inSignals.curSize) {
        // Marked like a block error, but the message is shown every time:
        // each failed read is reported to the caller as well.
        dvx::highlightWithCompounds(node);
        dvx::noteBlockError();
        _DEBMSG("%s", kNotInExecutionGraph);
        return 0;
    }
    if (value) *value = dvx::readInput(node, input);
    return 1;
}

void _GETVARIANTOFBASEFILE(char* out, const char* suffix) {
    copyToAddonBuffer(out, dvx::deriveFileName(suffix ? suffix : "").c_str());
}

void _GETENVENTRY(char* out, const char* name) {
    copyToAddonBuffer(out, name ? std::getenv(name) : nullptr);
}

void _BEEP(void) { dvx::host().beep(); }

void SETWAITCURSOR(int wait) { dvx::host().setWaitCursor(wait != 0); }

int _SETUSERBLOCKMENU(const DvxAddonBlockDescriptor* descriptors) {
    return dvx::registerAddonBlocks(
        reinterpret_cast<const dvx::AddonBlockDescriptor*>(descriptors));
}

int32_t DVXREQUEST(const int16_t* code, void* data) {
    if (!code) return DVX_REQ_UNKNOWN;
    dvx::MatIndexBaseScope zeroBased(true);
    switch (*code) {
    case DVX_REQ_CONSTRAINT_ERRORS:
    case DVX_REQ_GET_UNKNOWN_OUTPUTS:
    case DVX_REQ_SET_UNKNOWN_OUTPUTS:
    case DVX_REQ_SOLVER_SETTINGS:
    case DVX_REQ_EVALUATE:
    case DVX_REQ_GET_UNKNOWN_INPUTS:
        dvx::solverRequest(*code, static_cast<double*>(data));
        return 0;
    case DVX_REQ_REGISTER_BLOCKS:
        _SETUSERBLOCKMENU(static_cast<const DvxAddonBlockDescriptor*>(data));
        return 0;
    default:
        return DVX_REQ_UNKNOWN;
    }
}

}  // extern "C"
