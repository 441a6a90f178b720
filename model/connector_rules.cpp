// Who may gain or lose connectors (the Add/Remove Input/Output and Control
// Connector commands). Removal always takes the highest-numbered port.
#include <algorithm>
#include <cstring>
#include <optional>

#include "model/blocks.h"
#include "model/catalogue/block_behavior.h"
#include "model/catalogue/block_type.h"
#include "model/connect.h"
#include "model/names.h"
#include "model/edits/connector_edit.h"
#include "model/shell_state.h"
#include "model/util/host.h"
#include "model/util/messages.h"

namespace dvx {
namespace {

// Wart::port is a uint8 counted from 1, so the 255th connector is the last one that can be
// numbered. addConnector stops at the same figure.
constexpr int kUnlimited = 255;   // ports are numbered in 8 bits

// Most inputs a block of this kind may have through "add input"; 0: none.
int inputLimit(int kind, const BlockType*, const ConnectorRules& own) {
    // A behavior with its own rules bypasses the switch entirely, so its limit holds even for a
    // kind listed below.
    if (own.ownConnectorRules) return own.inputLimit;
    switch (kind) {
    case kKindPlot: case kKindMeter: return 4;
    case kKindExport: return 16;
    case kKindCompound: case kKindUserFunction: case kKindDde: case kKindDdeSend:
    case kKindScalarToVec:
        return kUnlimited;
    default: return 0;
    }
}

// Takes kind, type and rules from a live block. inputCountRange passes the same three from a bare
// type, so both go through one table.
int inputLimit(const Node* block) {
    return inputLimit(block->kind, block->blockType, behaviorOf(block).connectors);
}

// Fewest inputs "remove input" leaves; -1: never removes one.
int inputMinimum(int kind, const BlockType* type, const ConnectorRules& own) {
    if (own.ownConnectorRules) return own.inputMinimum;
    switch (kind) {
    case kKindMap: case kKindStateSpace:
        // A negative minimum makes removeInputConnectorNow refuse whatever the count is. The input
        // range of these two kinds comes from setupInputRange instead.
        return -1;
    case kKindCompound: case kKindDde: case kKindUserFunction:
        return 0;
    default:
        // A type that starts with no inputs may go back to none. Any other, or a block without a
        // type, keeps one: from two inputs the first removal succeeds and the second is refused.
        return type && type->inputCount == 0 ? 0 : 1;
    }
}

int inputMinimum(const Node* block) {
    return inputMinimum(block->kind, block->blockType, behaviorOf(block).connectors);
}

// Most outputs "add output" allows; -1: never adds one.
int outputLimit(int kind) {
    // Feeds outputCountRange only. addOutputConnectorNow tests the same limits in a switch of its
    // own, so a change here has to be made there too.
    switch (kind) {
    case kKindImport: case kKindMap: return 16;
    case kKindDisplay: return 1;
    case kKindCompound: case kKindNeuralNet: case kKindUserFunction: case kKindDde:
    case kKindDdeReceive: case kKindVecToScalar:
        return kUnlimited;
    default: return -1;
    }
}

// Fewest outputs "remove output" leaves; -1: never removes one.
int outputMinimum(int kind) {
    switch (kind) {
    case kKindImport: case kKindCompound: case kKindUserFunction: case kKindDde:
    case kKindVecToScalar:
        return 0;
    case kKindMap: return 1;
    default: return -1;
    }
}

// The counts the type starts with, widened by what the commands allow.
ConnectorRange rangeFrom(int defaultCount, int minimum, int limit) {
    // The default count always stays inside the range. A default of 2 with minimum 1 and limit 4
    // gives 1 to 4; with minimum -1 and limit 0 it stays 2 to 2.
    ConnectorRange r{defaultCount, defaultCount};
    if (minimum >= 0) r.fewest = std::min(defaultCount, minimum);
    r.most = std::max(defaultCount, limit);
    return r;
}

void refuse() { host().beep(); }

}  // namespace

int mapInputCount(bool twoDimensional) { return twoDimensional ? 2 : 1; }

namespace {

// Counts a block's own setup gives it, beyond what the connector commands
// allow: a map's dialog chooses one or two inputs, a linear system takes
// one connector per input and output of its matrices (from its file), a
// neural net's connectors follow its network.
std::optional<ConnectorRange> setupInputRange(int kind) {
    switch (kind) {
    case kKindMap: return ConnectorRange{mapInputCount(false), mapInputCount(true)};
    case kKindTransferFunction: case kKindStateSpace: return ConnectorRange{1, kUnlimited};
    case kKindNeuralNet: return ConnectorRange{0, kUnlimited};
    // No value means that setup adds nothing, and widened then returns the command range
    // unchanged.
    default: return std::nullopt;
    }
}

std::optional<ConnectorRange> setupOutputRange(int kind) {
    switch (kind) {
    case kKindTransferFunction: case kKindStateSpace: return ConnectorRange{1, kUnlimited};
    case kKindNeuralNet: return ConnectorRange{0, kUnlimited};
    default: return std::nullopt;
    }
}

// Can only stretch the range, never narrow it. A map type with one input and no rules of its own
// has 1 to 1 from the commands, and its setup range of 1 to 2 makes that 1 to 2.
ConnectorRange widened(ConnectorRange r, const std::optional<ConnectorRange>& setup) {
    if (!setup) return r;
    return {std::min(r.fewest, setup->fewest), std::max(r.most, setup->most)};
}

}  // namespace

// Works from the type alone, before any block exists. A transfer function type with one input gets
// 1 to 1 from the commands, then 1 to 255 from its setup.
ConnectorRange inputCountRange(const BlockType* type) {
    const int kind = blockKindForType(type);
    const ConnectorRules& own = blockBehavior(type).connectors;
    return widened(rangeFrom(type->inputCount, inputMinimum(kind, type, own), inputLimit(kind, type, own)),
                   setupInputRange(kind));
}

// A behavior's own connector rules are not consulted here: they bear on inputs only, and outputs
// go by kind alone.
ConnectorRange outputCountRange(const BlockType* type) {
    const int kind = blockKindForType(type);
    return widened(rangeFrom(type->outputCount, outputMinimum(kind), outputLimit(kind)),
                   setupOutputRange(kind));
}

namespace {
bool addInputConnectorNow(Node* block) {
    // Tests with >= because setup can give a block more inputs than the commands allow: a neural
    // net without its own rules has limit 0 however many inputs its network gave it.
    if (block->inputs.curSize >= inputLimit(block)) {
        refuse();
        _WINMSG("Cannot add input connector to %s", nodeName(block));
        return false;
    }
    return addConnector(block, true) != nullptr;
}

bool addOutputConnectorNow(Node* block) {
    const int count = block->outputs.curSize;
    bool allowed = false;
    switch (block->kind) {
    case kKindImport: case kKindMap:
        if (count >= 16) {
            refuse();
            return false;
        }
        // Kinds not named in the switch keep allowed false and end in the refusal below it.
        allowed = true;
        break;
    case kKindDisplay:
        // One output at most, so adding works only while there is none.
        allowed = count == 0;
        break;
    case kKindCompound: case kKindNeuralNet: case kKindUserFunction: case kKindDde:
    case kKindDdeReceive: case kKindVecToScalar:
        allowed = count < kUnlimited;
        break;
    default:
        break;
    }
    if (!allowed) {
        refuse();
        _WINMSG("Cannot add output connector to %s", nodeName(block));
        return false;
    }
    return addConnector(block, false) != nullptr;
}

bool removeInputConnectorNow(Node* block) {
    const int minimum = inputMinimum(block);
    // The count must stay at or above the minimum after the removal, hence <= and not <. With
    // minimum 1, a block with one input is refused.
    if (block->inputs.curSize == 0 || minimum < 0 || block->inputs.curSize <= minimum) {
        refuse();
        return false;
    }
    // The connector's wires go with it: removeLastConnector disconnects everything before freeing
    // it.
    removeLastConnector(block, true);
    return true;
}

bool removeOutputConnectorNow(Node* block) {
    const int minimum = outputMinimum(block->kind);
    if (block->outputs.curSize == 0 || minimum < 0 || block->outputs.curSize <= minimum) {
        refuse();
        return false;
    }
    // This also re-checks whether the block belongs in outputBlocks, since that can change with
    // its output count.
    removeLastConnector(block, false);
    return true;
}

void toggleControlConnectorNow(Node* block) {
    // Removing frees the connector along with its wires, so toggling twice gives back a new,
    // unconnected one. There is no refusal here, which is why apply returns true for it.
    if (block->control)
        removeControlConnector(block);
    else
        addControlConnector(block);
}

}  // namespace

const char* ConnectorChange::name() const {
    switch (what) {
    case addInput: return "Add Input";
    case addOutput: return "Add Output";
    case removeInput: return "Remove Input";
    case removeOutput: return "Remove Output";
    case toggleControl: return "Control Connector";
    }
    return "Edit";
}

// False means the request was refused and no connector was added or removed.
bool ConnectorChange::apply() {
    switch (what) {
    case addInput: return addInputConnectorNow(block);
    case addOutput: return addOutputConnectorNow(block);
    case removeInput: return removeInputConnectorNow(block);
    case removeOutput: return removeOutputConnectorNow(block);
    case toggleControl: toggleControlConnectorNow(block); return true;
    }
    return false;
}

bool SignFlip::apply() {
    // Anything but '-' turns into '-', including 0 for no label. An unlabelled input therefore
    // goes to '-', then '+', then '-' again, and does not return to having no label.
    input->label = input->label == '-' ? '+' : '-';
    setDiagramModified(true);
    return true;
}

// These entry points wrap the request in a ConnectorChange and hand it to applyNew. The functions
// ending in Now do the work and are reached only through apply.
bool addInputConnector(Node* block) { return applyNew<ConnectorChange>(block, ConnectorChange::addInput); }
bool addOutputConnector(Node* block) { return applyNew<ConnectorChange>(block, ConnectorChange::addOutput); }
bool removeInputConnector(Node* block) { return applyNew<ConnectorChange>(block, ConnectorChange::removeInput); }
bool removeOutputConnector(Node* block) { return applyNew<ConnectorChange>(block, ConnectorChange::removeOutput); }
void toggleControlConnector(Node* block) { applyNew<ConnectorChange>(block, ConnectorChange::toggleControl); }

}  // namespace dvx
