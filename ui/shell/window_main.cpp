#include "ui/shell/window_main.h"

#include <QApplication>
#include <QSessionManager>
#include <filesystem>
#include <string>
#include <vector>

#include "addons/host/realtime_driver.h"
#include "addons/host/startup_addons.h"
#include "app/batch_run.h"
#include "app/command_line.h"
#include "app/core_startup.h"
#include "app/diagram_commands.h"
#include "app/message_loop.h"
#include "app/run_overrides.h"
#include "engine/run_state.h"
#include "model/model_state.h"
#include "model/history.h"
#include "model/shell_state.h"
#include "model/util/command_numbers.h"
#include "model/util/exit_codes.h"
#include "model/util/host.h"
#include "model/util/messages.h"
#include "model/util/recovery.h"
#include "ui/canvas/draw_resources.h"
#include "ui/canvas/view_settings.h"
#include "ui/dialogs/block_dialogs.h"
#include "ui/displays/display_factory.h"
#include "ui/shell/analysis_library.h"
#include "ui/shell/appearance_dialogs.h"
#include "ui/shell/diagram_area.h"
#include "ui/shell/exchange_pump.h"
#include "ui/shell/main_window.h"
#include "ui/shell/program_icon.h"
#include "ui/shell/qt_host.h"
#include "ui/shell/qt_view.h"
#include "ui/shell/recovery_offer.h"
#include "ui/shell/shell_commands.h"

#pragma push_macro("slots")
#undef slots
#include "app/recent_files.h"
#pragma pop_macro("slots")

namespace dvx::ui {

namespace {

std::vector<std::string> words(int argc, char** argv) {
    std::vector<std::string> w;
    // Starts at 1 to leave out the program name: with argc 3 the result holds argv[1] and argv[2].
    for (int i = 1; i < argc; ++i) w.emplace_back(argv[i]);
    return w;
}

// Opens the diagrams of the command line with the overrides applied to
// each. False when one could not be opened.
bool openNamedDiagrams(MainWindow& window, const std::vector<std::string>& line, const CommandLineOptions& options,
                       const RunOverrides& overrides) {
    bool allOpened = true;
    for (const std::string& name : scanDiagramNames(line)) {
        // Starts false, so an open that is broken off before the assignment counts as failed.
        bool opened = false;
        runAtRecoveryPoint([&] { opened = openDiagramFile(name); });
        if (!opened) {
            // One failure marks the whole result but the remaining names are still tried.
            allOpened = false;
            continue;
        }
        // Repeated after each open so that the method from the command line is applied on top of
        // the newly opened diagram. Code 0 means none was given.
        if (options.methodCode != 0) applyCommandLineOptions({0, options.methodCode});
        window.diagramArea()->repositionLostBlocks();
        // Entered for errors alone too, so that complaints about badly written overrides reach the
        // user even when no override is usable.
        if (overrides.any() || !overrides.errors.empty())
            for (const std::string& why : applyRunOverrides(overrides))
                host().messageBox(why.c_str(), DVX_MB_OK | DVX_MB_ICONHAND);
    }
    return allOpened;
}

}  // namespace

int windowMain(int argc, char** argv) {
    RunOverrides overrides;
    const std::vector<std::string> line = extractRunOverrides(words(argc, argv), overrides);
    QApplication app(argc, argv);
    QApplication::setApplicationName(kProductName);
    QApplication::setApplicationVersion("1.5");
    QApplication::setWindowIcon(programIcon());
    QApplication::setDesktopFileName("dravex");

    QtHost qtHost;
    setHost(&qtHost);
    // The desktop session ends (log out, shut down): refused while a run
    // is active.
    QObject::connect(&app, &QGuiApplication::commitDataRequest, [](QSessionManager& manager) {
        if (runState().active) manager.cancel();
    });
    const CommandLineOptions options = scanOptions(line);

    installCore();
    loadStoredDiagramFont();
    loadViewSettings();
    currentUserColours() = loadUserColours();
    installDialogs();
    installDisplayFactory();
    {
        auto window = std::make_unique<MainWindow>(qtHost);
        window->setWindowIcon(programIcon());
        window->restorePlacement();
        installView(window->view());
        installWindowCommands(*window);
        loadAnalysisLibrary(*window);
        readRecentFilesFromSettings();
        loadStartupAddons();
        loadRealTimeDriver();
        window->rebuildBlocksMenu();
        {
            // Without a session bus "Can't access DDE subsystem" comes up
            // over the window and the diagrams of the command line.
            HeldNotices held(qtHost);
            new ExchangeSession(*window);  // the value exchange, as long as the window lives
        }
        applyCommandLineOptions(options);
        // Diagrams opened from here on are the user's: they join the
        // recent-file list (a batch run's never do).
        shellState().windowSession = (shellState().startupFlags & kExitAfterRun) == 0;
        if (shellState().windowSession) startHistory();
        std::error_code ec;
        shellState().currentDirectory = std::filesystem::current_path(ec).string();
        updateTitle();
        applyStoredViewSettings(*window);
        window->showAtStartUp(shellState().startupFlags);

        if (!openNamedDiagrams(*window, line, options, overrides)) recordExitFailure(kExitOpenFailed);
        if (shellState().windowSession) {
            // What a program that died left unsaved, then this session's copies.
            runAtRecoveryPoint([&] { offerRecoveryCopies(window.get()); });
            startAutoSave(window.get());
        }
        window->diagramArea()->reload();
        window->refreshMenus();
        if (shellState().startupFlags & kStartRun) postCommand(kCmdGo);

        if (!shellState().quitRequested) QApplication::exec();
        // The window may have gone without Exit (the session ended): the
        // diagram goes in any case.
        closeMainWindow();
        uninstallWindowCommands();
        installView(nullptr);
        unloadAnalysisLibrary();
    }
    shutdownModel();
    releaseStartupAddons();
    unloadRealTimeDriver();
    closeLog();
    setHost(nullptr);
    return shellState().exitCode;
}

}  // namespace dvx::ui
