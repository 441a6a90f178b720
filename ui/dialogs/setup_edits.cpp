#include "ui/dialogs/setup_edits.h"

#include "app/dialog_rules/block_dialog_hooks.h"
#include "blocks/data_file.h"
#include "model/blocks.h"
#include "model/node.h"

namespace dvx::ui {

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
    if (settings.mapInputs >= 0) {
        while (block->inputs.curSize < settings.mapInputs) addConnector(block, true);
        while (block->inputs.curSize > settings.mapInputs) removeLastConnector(block, true);
    }
    invalidateDataFileStamp(block);
    return true;
}

bool LinearSystemSetup::apply() {
    const LinearSystemDialogHooks& hooks = blockDialogHooks().linearSystem;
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

bool AddonParameterChange::apply() {
    if (!target) return false;
    for (std::size_t i = 0; i < values.size(); ++i) target[i] = values[i];
    return true;
}

bool DllSetupChange::apply() {
    setBlockName(block, joinedName.c_str());
    if (auto& setup = blockDialogHooks().userFunction.setup) setup(block);
    return true;
}

}  // namespace dvx::ui
