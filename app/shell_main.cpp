#include "app/shell_main.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "addons/host/realtime_driver.h"
#include "addons/host/startup_addons.h"
#include "app/batch_optimization.h"
#include "app/batch_run.h"
#include "app/command_line.h"
#include "app/core_startup.h"
#include "app/diagram_commands.h"
#include "app/headless_host.h"
#include "app/linear_analysis.h"
#include "app/message_loop.h"
#include "app/recent_files.h"
#include "app/run_overrides.h"
#include "model/edit_menu.h"
#include "model/model_state.h"
#include "model/shell_state.h"
#include "model/util/command_numbers.h"
#include "model/util/host.h"
#include "model/util/messages.h"
#include "model/util/recovery.h"

namespace dvx {

namespace {

std::vector<std::string> commandLineWords(int argc, char** argv) {
    // The system has split the line already; a quoted name with blanks
    // stays one word.
    std::vector<std::string> words;
    for (int i = 1; i < argc; ++i) words.emplace_back(argv[i]);
    return words;
}

}  // namespace

void startBatchCore(const CommandLineOptions& options) {
    installCore();
    analyzeInitialize(nullptr);
    readRecentFilesFromSettings();
    // The add-on libraries of the settings file register their block groups
    // after the Blocks menu exists; the real-time driver is always loaded.
    loadStartupAddons();
    loadRealTimeDriver();
    applyCommandLineOptions(options);
    std::error_code ec;
    shellState().currentDirectory = std::filesystem::current_path(ec).string();
    updateTitle();
}

void shutDownBatchCore() {
    closeMainWindow();
    shutdownModel();
    releaseStartupAddons();
    unloadRealTimeDriver();
    closeLog();
}

namespace {

// Opens every diagram named on the command line. False when one failed.
bool openNamedDiagrams(const std::vector<std::string>& names, const CommandLineOptions& options) {
    bool allOpened = true;
    for (const std::string& name : names) {
        bool opened = false;
        runAtRecoveryPoint([&] { opened = openDiagramFile(name); });
        if (!opened) {
            allOpened = false;
            continue;
        }
        // The file's header sets the method; the command line's choice wins.
        if (options.methodCode != 0) applyCommandLineOptions({0, options.methodCode});
    }
    return allOpened;
}

}  // namespace

int shellMain(int argc, char** argv) {
    // Overrides (--set, --end, --output-dir, ...) and their values are taken
    // out first, so that neither pass sees their values as file names.
    RunOverrides overrides;
    const std::vector<std::string> words = extractRunOverrides(commandLineWords(argc, argv), overrides);

    // There is no windowed host yet: every start is headless.
    HeadlessHost headless;
    setHost(&headless);

    const CommandLineOptions options = scanOptions(words);
    if (options.showHelp) {
        std::fputs(usageText().c_str(), stdout);
        setHost(nullptr);
        return kExitSuccess;
    }
    startBatchCore(options);
    if ((options.startupFlags & kOptimizeRun) && (options.startupFlags & kExitAfterRun)) installBatchOptimization();

    const bool opened = openNamedDiagrams(scanDiagramNames(words), options);
    const unsigned flags = shellState().startupFlags;
    if (!opened) recordExitFailure(kExitOpenFailed);
    bool refused = false;
    if (opened && (overrides.any() || !overrides.errors.empty())) {
        for (const std::string& why : applyRunOverrides(overrides)) {
            host().messageBox(why.c_str(), DVX_MB_OK | DVX_MB_ICONHAND);
            refused = true;
        }
        if (refused) recordExitFailure(kExitOverrideRefused);
    }
    if ((!opened || refused) && (flags & kExitAfterRun)) {
        // Nothing sensible to run: end the batch run right away.
        postExitOnce();
    } else if (refused) {
        // The overrides were refused: the diagram stays open, unchanged, and
        // is not run.
    } else if (flags & kStartRun) {
        postCommand(kCmdGo);
    }

    runMessageLoop();

    shutDownBatchCore();
    const int exitCode = shellState().exitCode;
    setHost(nullptr);
    return exitCode;
}

}  // namespace dvx
