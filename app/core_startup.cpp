#include "app/core_startup.h"

#include "app/batch_run.h"
#include "app/command_table.h"
#include "app/diagram_commands.h"
#include "app/linear_analysis.h"
#include "app/message_loop.h"
#include "app/recent_files.h"
#include "app/shell_state.h"
#include "blocks/addon_area.h"
#include "blocks/block_routines.h"
#include "blocks/blocks_menu.h"
#include "blocks/data_file.h"
#include "blocks/integrator_blocks.h"
#include "blocks/library_menu.h"
#include "blocks/linear_system.h"
#include "blocks/random_generator.h"
#include "engine/engine_hooks.h"
#include "engine/execution_lists.h"
#include "engine/integration_methods.h"
#include "engine/linearization.h"
#include "engine/optimization_settings.h"
#include "engine/run_control.h"
#include "engine/sim_commands.h"
#include "engine/sim_settings.h"
#include "files/diagram_file_commands.h"
#include "files/diagram_file_hooks.h"
#include "files/diagram_font.h"
#include "files/page_settings.h"
#include "files/safe_file_replace.h"
#include "files/unknown_records.h"
#include "files/view_scroll.h"
#include "model/edit_menu.h"
#include "model/model_state.h"
#include "model/util/recovery.h"
#include "model/util/textfile.h"
#include "model/util/view.h"

namespace dvx {

void installCore() {
    registerBlockRoutines();
    registerStateBlockRoutines();
    registerDataFileBlocks();
    registerLinearSystemRoutines();
    registerIntegrationMethods();
    installEngine();
    installDiagramFileHooks();
    registerDiagramCommands();
    installEditHooks();
    installShellRecoveryHooks();
    initModel();
}

void installView(View* v) {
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
    resetEditStateForTests();
    resetExecutionListsForTests();
    shutdownModel();
    clearBlockFileExtras();

    resetSimSettingsForTests();
    resetOptimizationSettingsForTests();
    resetShellStateForTests();
    resetBatchRunForTests();
    resetRecentFilesForTests();
    resetCommandTableForTests();
    resetMessageLoopForTests();
    resetLinearAnalysisForTests();
    resetRandomGeneratorForTests();
    resetBlocksMenuForTests();
    resetAddonAreaForTests();
    clearLibraryMenu();
    resetTextFilesForTests();
    resetPageSettings();
    resetMainView();

    resetDiagramHooksForTests();
    resetEngineHooksForTests();
    resetLinearizationHooksForTests();
    resetDataFileHooksForTests();
    resetDiagramFileHooks();
    clearKindRunSteps();
    recoveryHooks() = RecoveryHooks{};
    replaceFaultHook() = nullptr;

    setView(nullptr);
    resetDiagramFont();
    installCore();
}

}  // namespace dvx
