#include "ui/dialogs/block_kind_hooks.h"

#include <QApplication>
#include <QCursor>
#include <QDialog>
#include <algorithm>
#include <string>
#include <vector>

#include "addons/host/realtime_driver.h"
#include "addons/host/user_function.h"
#include "app/dialog_rules/block_dialog_hooks.h"
#include "app/dialog_rules/linear_system_rules.h"
#include "app/dialog_rules/parameter_fields.h"
#include "blocks/linear_system.h"
#include "dravex_addon.h"
#include "model/blocks.h"
#include "model/catalogue/block_type.h"
#include "model/extensions.h"
#include "model/history.h"
#include "model/node.h"
#include "model/shell_state.h"
#include "model/util/host.h"
#include "model/util/list.h"
#include "ui/dialogs/change_parameters_dialog.h"
#include "ui/dialogs/rename_dialog.h"
#ifdef DRAVEX_HAVE_CANVAS
#include "ui/canvas/operator_switch.h"
#endif
#ifdef DRAVEX_HAVE_DISPLAYS
#include "ui/displays/display_factory.h"
#endif

namespace dvx::ui {

namespace {

std::vector<double> listValues(const DList& list) {
    if (!list.items || list.curSize <= 0) return {};
    return std::vector<double>(list.items, list.items + list.curSize);
}

void setListValues(DList& list, const std::vector<double>& values) {
    list.curSize = 0;
    for (double v : values) appendDList(&list, v);
}

void countsInto(const LinearSystemRecord* r, LinearSystemForm& form) {
    form.stateCount = linearStateCount(r);
    form.inputCount = linearInputCount(r);
    form.outputCount = linearOutputCount(r);
}

void loadLinearSystem(Node* block, LinearSystemForm& form) {
    LinearSystemRecord* r = linearSystemRecord(block);
    if (!r) return;
    const bool fromFile = (r->flags & kLinearFromFile) || block->kind == kKindStateSpace;
    // A block specified by its file reads the matrices when it has none yet.
    if (fromFile && !r->a && block->name && block->name[0]) loadSystemFile(block);
    form.fileName = block->name ? block->name : "";
    form.method = fromFile ? methodForFileName(form.fileName) : LinearSpec::polynomial;
    form.gain = r->gain;
    form.numerator = listValues(r->numerator);
    form.denominator = listValues(r->denominator);
    form.initialValues = listValues(r->initialValue);
    form.discrete = (r->flags & kLinearDiscrete) != 0;
    form.sampleTime = r->sampleTime;
    countsInto(r, form);
}

bool loadLinearSystemFile(Node* block, LinearSystemForm& form) {
    LinearSystemRecord* r = linearSystemRecord(block);
    if (!r) return false;
    const std::string oldName = block->name ? block->name : "";
    const std::uint8_t oldFlags = r->flags;
    setBlockName(block, form.fileName.c_str());
    r->flags |= kLinearFromFile;
    r->fileStamp = -1;
    if (!loadSystemFile(block)) {
        // The old matrices stay; so do the old name and method.
        setBlockName(block, oldName.c_str());
        r->flags = oldFlags;
        return false;
    }
    countsInto(r, form);
    return true;
}

void storeLinearSystem(Node* block, const LinearSystemForm& form) {
    LinearSystemRecord* r = linearSystemRecord(block);
    if (!r) return;
    // A system read from its file has the polynomials of the file (the
    // reading converts a single-input single-output system): the ones the
    // dialog showed are stored only with the polynomial method.
    if (form.method == LinearSpec::polynomial) {
        r->gain = form.gain;
        setListValues(r->numerator, form.numerator);
        setListValues(r->denominator, form.denominator);
    }
    setListValues(r->initialValue, form.initialValues.empty() ? std::vector<double>{0.0} : form.initialValues);
    r->flags = static_cast<std::uint8_t>(form.discrete ? r->flags | kLinearDiscrete : r->flags & ~kLinearDiscrete);
    if (form.discrete) r->sampleTime = form.sampleTime;
    if (form.method == LinearSpec::polynomial && block->kind == kKindTransferFunction) {
        r->flags &= static_cast<std::uint8_t>(~kLinearFromFile);
        realizeTransferFunction(block);
    }
}

// Add-on blocks: the library is bound first so that its parameter entry
// ("PC") can be found.
UserFunctionRecord* boundRecord(Node* block) {
    UserFunctionRecord* r = userFunctionRecord(block);
    if (r && !r->library) setupUserFunction(block, false);
    return r;
}

int editableParameters(Node* block) {
    const UserFunctionRecord* r = userFunctionRecord(block);
    if (!r || !block->params) return 0;
    return std::min<int>(r->paramCount, static_cast<int>(r->paramSize / sizeof(double)));
}

// The add-on host's parameter gesture (openUserFunctionParameters): its
// built-in dialog edits the fields as "Change Parameters" edits a block's
// doubles, a text field packed into its double's 8 bytes.
bool editAddonFields(const std::string& title, std::vector<UserParamField>& fields) {
    QStringList labels;
    std::vector<double> values;
    for (const UserParamField& f : fields) {
        labels << QString::fromStdString(f.label);
        values.push_back(f.isText ? packParameterText(f.text) : f.value);
    }
    ChangeParametersDialog dialog(QString::fromStdString(title), labels, values.data(),
                                  static_cast<int>(values.size()), QApplication::activeWindow());
    if (dialog.exec() != QDialog::Accepted) return false;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (fields[i].isText) fields[i].text = unpackParameterText(values[i]);
        else fields[i].value = values[i];
    }
    return true;
}

bool editDllNames(std::string& library, std::string& function) {
    DllSetupDialog dialog(library, function, QApplication::activeWindow());
    return dialog.exec() == QDialog::Accepted;
}

}  // namespace

void installBlockKindDialogs() {
    BlockDialogHooks& hooks = blockDialogHooks();
    hooks.linearSystem.load = loadLinearSystem;
    hooks.linearSystem.loadFile = loadLinearSystemFile;
    hooks.linearSystem.store = storeLinearSystem;

    UserFunctionDialogHooks& user = hooks.userFunction;
    user.hasParameterEntry = [](Node* block) {
        return boundRecord(block) && findAddonFunction(block, "PC", false) != nullptr;
    };
    user.parameterLabels = [](Node* block, std::string& labels) {
        auto entry = reinterpret_cast<DvxParamLabelsFn>(boundRecord(block) ? findAddonFunction(block, "PC", false)
                                                                           : nullptr);
        const char* given = entry ? entry(block->params) : nullptr;
        if (!given) return false;   // the library showed a dialog of its own
        labels = given;
        return true;
    };
    user.parameterBlock = [](Node* block) { return editableParameters(block) > 0 ? block->params : nullptr; };
    user.parameterCount = editableParameters;
    user.setup = [](Node* block) { setupUserFunction(block, false); };
    AddonUiHooks& addonUi = addonUiHooks();
    addonUi.editParameters = editAddonFields;
    addonUi.dllSetup = editDllNames;

    hooks.realTimeConfigure = [](Node* block) { return openRealTimeParameters(block) ? 1 : 0; };

#ifdef DRAVEX_HAVE_CANVAS
    // Boolean and comparison blocks reached by the parameter tool: the
    // operator popup at the pointer, as a double click gives it, and the
    // same edit and step.
    hooks.logicRetype = [](Node* block) {
        const BlockType* chosen = chooseOperator(block, QCursor::pos(), QApplication::activeWindow());
        if (!chosen || !applyNew<OperatorChange>(block, chosen)) return;
        sizeBlock(block);
        host().invalidateBlock(block);
        setDiagramModified(true);
        commitEdit("Change Operator");
    };
#endif

#ifdef DRAVEX_HAVE_DISPLAYS
    // The display's own widget, when the block has one, takes the readout
    // ("Read Coordinates") and the new layout, as after a double click.
    const auto displaySetup = [](Node* block) { return setupDisplayBlock(block, QApplication::activeWindow()); };
    hooks.plotSetup = displaySetup;
    hooks.stripChartSetup = displaySetup;
    hooks.meterSetup = displaySetup;
#endif
}

}  // namespace dvx::ui
