// The three state blocks: integrator, limitedIntegrator, resetIntegrator.
// The integration methods advance their outputs between evaluation passes
// (engine/integration.h), so the routine does nothing and run start is the
// integration module's; what is theirs alone is the record the methods
// keep per block, the caption and the connectors.
//
// Inputs: 1 the derivative; limitedIntegrator 2 the upper ('u') and 3 the
// lower ('l') bound; resetIntegrator 2 the reset ('b', read as a logic
// value) and 3 the value it resets to ('r').
#include <cstring>
#include <string>

#include "blocks/block_routines.h"
#include "engine/integration.h"
#include "model/catalogue/block_behavior.h"
#include "model/catalogue/catalogue.h"
#include "model/node.h"

namespace dvx {
namespace {

void createIntegrationRecord(Node* block) { integrationRecord(block); }

// "1/S", followed by whatever the block's name has from its first '('.
bool integratorCaption(const Node* block, std::string& out) {
    out = "1/S";
    if (block->name)
        if (const char* open = std::strchr(block->name, '(')) out += open;
    return true;
}

std::uint8_t resetLabel(int port) { return port == 2 ? 'b' : port == 3 ? 'r' : 0; }
std::uint8_t boundLabel(int port) { return port == 2 ? 'u' : port == 3 ? 'l' : 0; }

constexpr ExtensionHooks kStateRecord{.create = createIntegrationRecord, .caption = integratorCaption};

constexpr BlockBehavior kIntegrator{
    .evaluate = evaluateNothing,
    .extension = kStateRecord,
    .connectors = {.ownConnectorRules = true, .inputLimit = 0, .inputMinimum = 1, .inputLabel = resetLabel},
    .face = kLabelFace, .dialog = BlockDialog::changeParameters,
    .file = kCommonRecordOnly,
};
constexpr BlockBehavior kLimitedIntegrator{
    .evaluate = evaluateNothing,
    .extension = kStateRecord,
    .connectors = {.ownConnectorRules = true, .inputLimit = 0, .inputMinimum = -1, .inputLabel = boundLabel},
    .face = kLabelFace, .dialog = BlockDialog::changeParameters,
    .file = kCommonRecordOnly,
};
constexpr BlockBehavior kResetIntegrator{
    .evaluate = evaluateNothing,
    .extension = kStateRecord,
    .connectors = {.ownConnectorRules = true, .inputLimit = 0, .inputMinimum = -1, .inputLabel = resetLabel},
    .face = kLabelFace, .dialog = BlockDialog::changeParameters,
    .file = kCommonRecordOnly,
};

}  // namespace

void registerIntegratorBlocks() {
    registerBlockBehavior("integrator", kIntegrator);
    registerBlockBehavior("limitedIntegrator", kLimitedIntegrator);
    registerBlockBehavior("resetIntegrator", kResetIntegrator);
}

}  // namespace dvx
