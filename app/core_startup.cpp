/*
 * Joins the block, engine, file and model modules into one working core. installCore registers the
 * block routines, methods, hooks and commands and then starts the model; installView attaches a
 * view to it afterwards. resetCoreForTests takes all of this down in a fixed order and calls
 * installCore again, so each test starts from a freshly installed core. The modules reach one
 * another through the hooks set in wireShell, which are process-wide state.
 */
#include "app/core_startup.h"

#include "dde/dde_link.h"

#include "addons/host/realtime_driver.h"
#include "addons/host/user_function.h"
#include "app/batch_run.h"
#include "app/command_table.h"
#include "app/core_commands.h"
#include "app/diagram_commands.h"
#include "app/disk_change_check.h"
#include "app/history_snapshots.h"
#include "app/dialog_rules/neural_setup_rules.h"
#include "app/linear_analysis.h"
#include "app/message_loop.h"
#include "app/recent_files.h"
#include "blocks/block_routines.h"
#include "blocks/data_file.h"
#include "blocks/linear_system.h"
#include "blocks/neural_net.h"
#include "blocks/random_generator.h"
#include "engine/compiled_run.h"
#include "engine/engine_hooks.h"
#include "engine/execution_lists.h"
#include "engine/implicit_solver.h"
#include "engine/optimizer.h"
#include "engine/integration_methods.h"
#include "engine/linearization.h"
#include "engine/optimization_settings.h"
#include "engine/run_control.h"
#include "engine/sim_settings.h"
#include "files/diagram_file_hooks.h"
#include "files/diagram_font.h"
#include "files/diagram_reader.h"
#include "files/diagram_writer.h"
#include "files/export_file_sink.h"
#include "files/page_settings.h"
#include "model/util/safe_file_replace.h"
#include "files/unknown_records.h"
#include "files/view_scroll.h"
#include "model/catalogue/addon_area.h"
#include "model/catalogue/blocks_menu.h"
#include "model/catalogue/library_menu.h"
#include "model/edit.h"
#include "model/edit_menu.h"
#include "model/history.h"
#include "model/model_state.h"
#include "model/util/command_numbers.h"
#include "model/util/output_folder.h"
#include "model/edits/diagram_edit.h"
#include "model/run_guard.h"
#include "model/selection.h"
#include "model/shell_state.h"
#include "model/util/recovery.h"
#include "model/util/textfile.h"
#include "model/util/view.h"

namespace dvx {

namespace {

// What the shell's File commands and the model ask of the modules below.
void wireShell() {
    DiagramHooks& diagram = diagramHooks();
    // Only a result of exactly 1 counts as a diagram that was read; the other results of
    // loadDiagram all become false.
    diagram.read = [](const std::string& path, bool add) { return loadDiagram(path.c_str(), add) == 1; };
    diagram.lastReadDamage = [] {
        const LoadReport& r = lastLoadReport();
        // Incomplete is tested first, so a file that is both cut off and damaged is reported as
        // incomplete, not as recovered.
        return r.incomplete ? ReadDamage::incomplete : r.damaged ? ReadDamage::recovered : ReadDamage::none;
    };
    diagram.write = [](const std::string& path) { return saveDiagram(path.c_str()); };
    diagram.clearDiagram = [] { clearDiagram(); };
    diagram.resetSimulationTime = setTimeToStart;
    setRunActiveQuery(runActive);
    setSelectionDiscardedListener(analyzeSelectionDiscarded);
    // This link ends a batch run: the engine calls the hook when a run is over, and notifyRunEnded
    // records the exit code and, with -re, posts Exit.
    engineHooks().runEnded = notifyRunEnded;
    // A compound marked as a library block joins the Library menu; the
    // name its item shows is the block's (read after the mark).
    diagramFileHooks().addLibraryEntry = [](Node* block) { addLibraryMenuItem(block->name, block->id); };
}

}  // namespace

// Needs no view, which is why the code generator tool can call it with only a headless host set.
// Whatever is registered here and keeps state of its own also needs a reset in resetCoreForTests.
void installCore() {
    registerBlockRoutines();
    registerStateBlockRoutines();
    registerDataFileBlocks();
    installExportFileSinks();
    registerLinearSystemRoutines();
    registerNeuralNetBlock();
    installNeuralNetDialogHooks();
    registerIntegrationMethods();
    wireShell();
    registerSimulateCommands();
    registerEditCommands();
    registerCodeGenCommand();
    installImplicitSolver();
    installUserFunctionBlocks();
    installRealTimeDriver();
    installDde();
    registerCommand(kCmdRealTimeConfig, realTimeConfigCommand);
    registerDiagramCommands();
    installShellRecoveryHooks();
    installHistorySnapshots();
    // The model starts last, when the routines, hooks and commands above are already in place.
    initModel();
}

void installView(View* v) {
    // The view has to be set before the calls below, since the last of them already goes through
    // view().
    setView(v);
    resetDiagramFont();
    updateTitle();
    updateEditMenu();
    view().recentFilesChanged();
}

void resetCoreForTests() {
    // Run first (the step tables point into the diagram), then the edit
    // buffers and the tree (they hold blocks), then the diagram itself.
    resetRunControlForTests();
    resetCompiledRunsForTests();
    resetImplicitSolverForTests();
    resetOptimizerForTests();
    resetEditStateForTests();
    resetEditsForTests();
    resetExecutionListsForTests();
    shutdownModel();
    clearBlockFileExtras();

    resetSimSettingsForTests();
    resetOptimizationSettingsForTests();
    resetShellStateForTests();
    // Forgets that Exit was posted; otherwise postExitOnce would do nothing in every later test of
    // the same process.
    resetBatchRunForTests();
    resetRecentFilesForTests();
    resetKnownDiagramFileForTests();
    // From here until installCore runs again no command is registered, so nothing in between may
    // rely on dispatching one.
    resetCommandTableForTests();
    resetMessageLoopForTests();
    resetLinearAnalysisForTests();
    resetRandomGeneratorForTests();
    resetBlocksMenuForTests();
    resetAddonAreaForTests();
    clearLibraryMenu();
    resetTextFilesForTests();
    resetRunOutputFolderForTests();
    resetDdeForTests();
    resetPageSettings();
    resetMainView();

    // The hooks go only after the resets above, so those still run with the modules connected.
    // wireShell sets the diagram, engine and library hooks again through installCore.
    resetDiagramHooksForTests();
    resetEngineHooksForTests();
    resetLinearizationHooksForTests();
    resetDataFileHooksForTests();
    resetDiagramFileHooks();
    clearKindRunSteps();
    // An empty set of hooks replaces the installed ones; installShellRecoveryHooks runs again as
    // part of installCore.
    recoveryHooks() = RecoveryHooks{};
    resetHistoryForTests();
    replaceFaultHook() = nullptr;

    // The core comes back without a view, so a test that wants one calls installView afterwards.
    setView(nullptr);
    resetDiagramFont();
    // Has to stay last: a reset placed after it would remove what was just registered.
    installCore();
}

}  // namespace dvx
