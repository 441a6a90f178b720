/*
 * Writes the checked fields of the block setup dialogs into a block and its record. Some
 * constructors compare the new fields with the block as it stands, to decide whether a run must
 * refuse the edit; apply() then makes the change, and false from it means it was not made. Data
 * file and DDE edits fill the record here, while linear system, neural net and DLL edits hand over
 * to blockDialogHooks().
 */
#include "ui/dialogs/setup_edits.h"

#include "app/dialog_rules/block_dialog_hooks.h"
#include "blocks/data_file.h"
#include "blocks/dde_record.h"
#include "dde/dde_link.h"
#include "files/dib_file.h"
#include "app/dialog_rules/rename_rules.h"
#include "model/blocks.h"
#include "model/catalogue/block_type.h"
#include "model/node.h"
#include "model/util/pool.h"

namespace dvx::ui {

// mapInputs stays at -1, so an edit built from this result leaves the connectors alone until the
// caller sets a count.
DataFileSetup::Settings DataFileSetup::current(const Node* block, const DataFileRecord& r) {
    Settings s;
    s.name = block->name ? block->name : "";
    s.flags = r.flags;
    s.interval = r.interval;
    s.timeColumn = r.timeColumn;
    s.maxDataPoints = r.maxDataPoints;
    s.flushInterval = r.flushInterval;
    s.precision = r.precision;
    s.decimation = r.decimation;
    return s;
}

DataFileSetup::DataFileSetup(Node* block, Settings settings) : block(block), settings(std::move(settings)) {
    // Only a map block's inputs changing touch what a run holds.
    refusedDuringRun = this->settings.mapInputs >= 0 && this->settings.mapInputs != block->inputs.curSize;
    record = Record::name;
}

bool DataFileSetup::apply() {
    DataFileRecord* r = dataFileRecord(block);
    if (!r) return false;
    setBlockName(block, settings.name.c_str());
    r->flags = settings.flags;
    r->interval = settings.interval;
    r->timeColumn = settings.timeColumn;
    r->maxDataPoints = settings.maxDataPoints;
    r->flushInterval = settings.flushInterval;
    r->precision = settings.precision;
    r->decimation = settings.decimation;
    // Steps one connector at a time: from 1 input to mapInputs 2 the first loop runs once and the
    // second not at all.
    if (settings.mapInputs >= 0) {
        while (block->inputs.curSize < settings.mapInputs) addConnector(block, true);
        while (block->inputs.curSize > settings.mapInputs) removeLastConnector(block, true);
    }
    invalidateDataFileStamp(block);
    return true;
}

bool LinearSystemSetup::apply() {
    const LinearSystemDialogHooks& hooks = blockDialogHooks().linearSystem;
    // Reading comes first, so a failed read returns before the store hook runs; a polynomial
    // system skips it.
    if (form.method != LinearSpec::polynomial && hooks.loadFile && !hooks.loadFile(block, form)) return false;
    if (hooks.store) hooks.store(block, form);
    return true;
}

bool NeuralNetSetup::apply() {
    const auto& store = blockDialogHooks().neuralNet.store;
    if (!store) return false;
    store(block, form, rebuild);
    return true;
}

bool NeuralNetReset::apply() {
    const auto& reset = blockDialogHooks().neuralNet.reset;
    if (!reset) return false;
    reset(block, form);
    return true;
}

bool AddonParameterChange::apply() {
    if (!target) return false;
    for (std::size_t i = 0; i < values.size(); ++i) target[i] = values[i];
    return true;
}

bool DllSetupChange::apply() {
    // The setup hook gets only the block, so the new name must be on it before the call.
    setBlockName(block, joinedName.c_str());
    if (auto& setup = blockDialogHooks().userFunction.setup) setup(block);
    return true;
}

namespace {
// The inputs and outputs the item ranges give the block, as
// itemLayoutFromRange sets them.
bool rangesKeepConnectors(const Node* block, const DdeLinkSetup::Fields& f) {
    // A present count of 0 starts as 1, a text that parses as a range replaces its side, and the
    // side a send or receive block lacks is forced to 0 last. A send block with 1 input, no
    // outputs and no range thus gives 1 and 0, which match.
    int inputs = block->inputs.curSize > 0 ? block->inputs.curSize : 1;
    int outputs = block->outputs.curSize > 0 ? block->outputs.curSize : 1;
    RangeCounts range;
    if (block->kind != kKindDdeSend && parseItemRange(f.receiveItem, range)) outputs = range.count(outputs);
    if (block->kind != kKindDdeReceive && parseItemRange(f.sendItem, range)) inputs = range.count(inputs);
    if (block->kind == kKindDdeSend) outputs = 0;
    if (block->kind == kKindDdeReceive) inputs = 0;
    return inputs == block->inputs.curSize && outputs == block->outputs.curSize;
}
}  // namespace

DdeLinkSetup::DdeLinkSetup(Node* block, Fields fields) : block(block), fields(std::move(fields)) {
    // The parameter has been moved from by now, hence this->fields.
    refusedDuringRun = !rangesKeepConnectors(block, this->fields);
    record = Record::name;
}

bool DdeLinkSetup::apply() {
    DdeLinkRecord* r = ddeRecord(block);
    if (!r) return false;
    if (fields.pictureChanged) {
        if (r->picture) GFREE(r->picture);
        r->picture = nullptr;
        setDdeText(r->pictureName, fields.pictureName);
        setBlockName(block, fields.pictureName.c_str());
        if (!fields.pictureName.empty()) r->picture = loadDib(resolveInDiagramFolder(fields.pictureName).c_str());
    }
    setDdeText(r->serverTopic, fields.serverTopic);
    setDdeText(r->sendItem, fields.sendItem);
    setDdeText(r->receiveItem, fields.receiveItem);
    r->dataTimeout = fields.dataTimeout;
    // This call is given no texts, only the block and its counts, so the new items must be in the
    // record already. The handles follow once the layout is settled.
    itemLayoutFromRange(block, block->inputs.curSize, block->outputs.curSize);
    freeItemHandles(block);
    createItemHandles(block);
    return true;
}

}  // namespace dvx::ui
