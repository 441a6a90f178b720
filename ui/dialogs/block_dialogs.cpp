/*
 * Turns a gesture or menu command into a modal dialog and applies what follows from its result.
 * For a block, chooseBlockDialog picks the case and openBlockDialog runs a dialog built here or a
 * function from the shared blockDialogHooks table, which installDialogs fills and which therefore
 * has to run first. Most confirmed block dialogs end in blockChanged; renames, button toggles and
 * operator changes take their own path. The setup dialogs work on program-wide settings instead,
 * and on OK mark the diagram modified and name the edit. Code generation setup only remembers a
 * folder and hands back a path.
 */
#include "ui/dialogs/block_dialogs.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include "app/dialog_rules/block_dialog_hooks.h"
#include "app/dialog_rules/dialog_choice.h"
#include "app/dialog_rules/rename_rules.h"
#include "model/edits/button_toggle.h"
#include "model/history.h"
#include "model/shell_state.h"
#include "blocks/data_file.h"
#include "engine/optimization_settings.h"
#include "engine/sim_settings.h"
#include "files/page_settings.h"
#include "files/settings.h"
#include "files/settings_keys.h"
#include "model/extensions.h"
#include "model/node.h"
#include "model/util/host.h"
#include "ui/dialogs/block_kind_hooks.h"
#include "ui/dialogs/change_parameters_dialog.h"
#include "ui/dialogs/code_gen_setup_dialog.h"
#include "ui/dialogs/data_file_dialogs.h"
#include "ui/dialogs/linear_system_dialog.h"
#include "ui/dialogs/neural_net_dialog.h"
#include "ui/dialogs/rename_dialog.h"
#include "ui/dialogs/settings_dialogs.h"
#include "ui/dialogs/simulation_setup_dialog.h"

namespace dvx::ui {

namespace {

constexpr const char* kNoParametersMessage = "Sorry, no parameters for that function";

// After an OK on a block's dialog the block is re-sized, repainted and the
// diagram marked modified.
bool blockChanged(Node* block, bool confirmed) {
    // A cancelled dialog leaves the size, the picture and the modified mark as they were, and the
    // false goes straight back to the caller.
    if (!confirmed) return false;
    sizeBlock(block);
    host().invalidateBlock(block);
    setDiagramModified(true);
    return true;
}

bool run(FieldDialog& dialog) { return dialog.exec() == QDialog::Accepted; }

// Runs a dialog that lives in another module. An empty hook is normal, since the display hooks,
// for one, are filled only in a build with DRAVEX_HAVE_DISPLAYS; the user then gets the message
// and the block stays untouched.
bool callHook(const std::function<bool(Node*)>& hook, Node* block) {
    if (!hook) {
        showDialogMessage(QString::fromUtf8(kNoParametersMessage));
        return false;
    }
    return blockChanged(block, hook(block));
}

bool openAddonParameters(Node* block, QWidget* parent) {
    UserFunctionDialogHooks& hooks = blockDialogHooks().userFunction;
    std::string labels;
    if (!hooks.parameterLabels || !hooks.parameterLabels(block, labels))
        return blockChanged(block, true);   // the add-on showed its own dialog
    // The installed hooks give a null pointer when nothing can be edited, and a count limited to
    // the whole doubles that fit in the parameter memory: 3 declared parameters in 20 bytes give a
    // count of 2. The values pointer is the block's own memory, not a copy.
    double* values = hooks.parameterBlock ? hooks.parameterBlock(block) : nullptr;
    const int count = hooks.parameterCount ? hooks.parameterCount(block) : 0;
    if (!values || count <= 0) {
        showDialogMessage(QString::fromUtf8(kNoParametersMessage));
        return false;
    }
    // Empty parts are kept, so "Gain;Limit;" gives three names, the last one empty. The dialog
    // shows no more rows than the smaller of the names and the count.
    const QStringList names = QString::fromStdString(labels).split(QLatin1Char(';'));
    ChangeParametersDialog dialog(block, names, values, count, parent);
    return blockChanged(block, run(dialog));
}

bool openLinearSystem(Node* block, bool stateSpace, QWidget* parent) {
    const LinearSystemDialogHooks& hooks = blockDialogHooks().linearSystem;
    // Both hooks are required before anything opens, although only load is called in this
    // function.
    if (!hooks.load || !hooks.store) {   // the kind's module is not in this build
        showDialogMessage(QString::fromUtf8(kNoParametersMessage));
        return false;
    }
    // The form starts with its defaults, and the installed load function leaves them in place when
    // the block has no linear system record.
    LinearSystemForm form;
    hooks.load(block, form);
    LinearSystemDialog dialog(block, form, stateSpace, parent);
    return blockChanged(block, run(dialog));
}

bool openNeuralNet(Node* block, QWidget* parent) {
    const NeuralNetDialogHooks& hooks = blockDialogHooks().neuralNet;
    if (!hooks.load || !hooks.store) {   // the kind's module is not in this build
        showDialogMessage(QString::fromUtf8(kNoParametersMessage));
        return false;
    }
    NeuralNetForm form;
    hooks.load(block, form);
    NeuralNetDialog dialog(block, form, parent);
    return blockChanged(block, run(dialog));
}

QWidget* defaultParent() { return QApplication::activeWindow(); }

// Keeps the exported field helpers linked into the program even though no
// code of the program calls them: add-ons find them at load time.
void* const kExportedFieldHelpers[] = {
    reinterpret_cast<void*>(&_SETDLGFLOAT), reinterpret_cast<void*>(&_GETDLGFLOAT),
    reinterpret_cast<void*>(&_SETDLGHEX),   reinterpret_cast<void*>(&_GETDLGHEX),
    reinterpret_cast<void*>(&_SETDLGFIELDS), reinterpret_cast<void*>(&_GETDLGFIELDS),
    reinterpret_cast<void*>(&_DLGCREATE),   reinterpret_cast<void*>(&_DLGADDCONTROL),
    reinterpret_cast<void*>(&_DLGRUN),      reinterpret_cast<void*>(&_DLGDESTROY),
};

}  // namespace

// Must run before the first block gesture, because until then the hooks filled by
// installBlockKindDialogs are missing and openBlockDialog can only show the message for those
// kinds.
void installDialogs() {
    installBlockKindDialogs();
    // Read through a volatile so that the table (and with it every export)
    // stays in the program.
    for (void* const& f : kExportedFieldHelpers) {
        void* const volatile keep = f;
        (void)keep;
    }
}

bool askCompoundName(Node* compound, QWidget* parent) {
    if (!compound) return false;
    // A null parent falls back to the active window, so the dialog still has an owner when the
    // request comes without one.
    RenameDialog dialog(compound, *renameFormFor(compound), parent ? parent : defaultParent());
    return dialog.exec() == QDialog::Accepted;
}

bool openBlockDialog(Node* block, bool ctrlHeld, QWidget* parent) {
    if (!block) return false;
    BlockDialogHooks& hooks = blockDialogHooks();
    // Asked for every block before the choice is made, because the answer is an input to it. The
    // question has a side effect: for an add-on block whose library is not bound yet, the
    // installed hook binds it in order to look for the entry.
    const bool declares = hooks.userFunction.hasParameterEntry && hooks.userFunction.hasParameterEntry(block);
    switch (chooseBlockDialog(block, ctrlHeld, declares)) {
    // The gesture only takes the highlight off. The diagram is not marked modified, and false is
    // returned because no dialog was confirmed.
    case BlockDialog::clearHighlight:
        block->flags &= static_cast<std::uint8_t>(~kNodeHighlighted);
        host().invalidateBlock(block);
        return false;
    // No dialog here: the click itself is the change, applied through an edit object. It skips
    // blockChanged, so the block is repainted and the diagram marked modified but the size is not
    // worked out again.
    case BlockDialog::toggleButton:
        applyNew<ButtonToggle>(block);
        host().invalidateBlock(block);
        setDiagramModified(true);
        return true;
    case BlockDialog::plotSetup: return callHook(hooks.plotSetup, block);
    case BlockDialog::stripChartSetup: return callHook(hooks.stripChartSetup, block);
    case BlockDialog::meterSetup: return callHook(hooks.meterSetup, block);
    case BlockDialog::ddeLink: return callHook(hooks.ddeLink, block);
    case BlockDialog::logicRetype:
        // The hook does the whole job itself, from the popup to the resize, repaint, modified mark
        // and committed step. The false that follows is returned even when the operator was
        // changed, so callers cannot read it as "nothing happened".
        if (hooks.logicRetype) hooks.logicRetype(block);
        return false;
    case BlockDialog::realTimeConfig:
        // This hook returns an int, with 1 for confirmed, so it is wrapped to fit callHook. A
        // missing hook has to be passed on as an empty function: a wrapper around it would look
        // filled, and callHook would call it instead of showing the message.
        return callHook(hooks.realTimeConfigure ? std::function<bool(Node*)>([&](Node* b) {
                            return hooks.realTimeConfigure(b) == 1;
                        })
                                                : std::function<bool(Node*)>(),
                        block);
    case BlockDialog::dataFileImport:
    case BlockDialog::dataFileExport:
    case BlockDialog::mapSetup: {
        DataFileDialog dialog(block, parent);
        return blockChanged(block, run(dialog));
    }
    case BlockDialog::rename: return renameBlock(block, parent);
    case BlockDialog::neuralNetSetup: return openNeuralNet(block, parent);
    case BlockDialog::addonParameters: return openAddonParameters(block, parent);
    case BlockDialog::dllSetup: {
        DllSetupDialog dialog(block, parent);
        return blockChanged(block, run(dialog));
    }
    // Both linear system kinds share one dialog and one pair of hooks; the flag tells the dialog
    // which of the two it is showing.
    case BlockDialog::transferFunctionSetup: return openLinearSystem(block, false, parent);
    case BlockDialog::stateSpaceSetup: return openLinearSystem(block, true, parent);
    case BlockDialog::changeParameters: {
        ChangeParametersDialog dialog(block, parent);
        return blockChanged(block, run(dialog));
    }
    case BlockDialog::noParameters:
        showDialogMessage(QString::fromUtf8(kNoParametersMessage));
        return false;
    case BlockDialog::unset:   // never chosen: read as changeParameters
        break;
    }
    return false;
}

bool renameBlock(Node* block, QWidget* parent) {
    if (!block) return false;
    // An empty form means that this block cannot be renamed, which is settled before a dialog is
    // built.
    const std::optional<RenameForm> form = renameFormFor(block);
    if (!form) {
        showDialogMessage(QString::fromUtf8(kCannotRenameMessage));
        return false;
    }
    RenameDialog dialog(block, *form, parent);
    return run(dialog);   // a confirmed rename re-sizes, repaints and marks modified
}

bool openSimulationSetup(QWidget* parent) {
    SimulationSetupDialog dialog(simSettings(), parent);
    if (!run(dialog)) return false;
    // The loop includes kStatusMethod itself, so the status fields from 0 up to and including that
    // one are refreshed with the new settings.
    for (int field = 0; field <= kStatusMethod; ++field) updateStatusField(field);
    setDiagramModified(true);
    nameEdit("Simulation Setup");
    return true;
}

bool openOptimizationSetup(QWidget* parent) {
    OptimizationSetupDialog dialog(optimizationSettings(), parent);
    if (!run(dialog)) return false;
    setDiagramModified(true);
    nameEdit("Optimization Setup");
    return true;
}

bool openPageSetup(QWidget* parent) {
    PageSetupDialog dialog(pageSettings(), parent);
    if (!run(dialog)) return false;
    setDiagramModified(true);
    nameEdit("Page Setup");
    return true;
}

std::optional<QString> openCodeGenSetup(QWidget* parent) {
    // Lasts as long as the program runs. The stored setting is read only while this is empty, so a
    // folder chosen in this session wins over it.
    static QString remembered;
    if (remembered.isEmpty()) {
        std::string stored;
        if (readSettingText(kCodeGenDirKey, stored, 4095) > 0) remembered = QString::fromStdString(stored);
    }
    const QString proposed = QString::fromStdString(deriveFileName(".c"));
    QString folder = remembered;
    // The remembered folder may have been deleted or be on a drive that is gone, so it is tested
    // on each call. Only the local copy falls back to the diagram's folder; the remembered one is
    // kept and is used again if it reappears.
    if (folder.isEmpty() || !QDir(folder).exists()) folder = QString::fromStdString(diagramFolder());
    CodeGenSetupDialog dialog(proposed, folder, parent);
    if (!run(dialog)) return std::nullopt;
    // Reached only after OK, so cancelling changes neither the remembered folder nor the stored
    // setting.
    remembered = dialog.directory();
    writeSettingText(kCodeGenDirKey, remembered.toStdString());
    return dialog.resultPath();
}

}  // namespace dvx::ui
