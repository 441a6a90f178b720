#include "ui/shell/window_main.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <filesystem>
#include <string>
#include <vector>

#include "app/batch_run.h"
#include "app/command_line.h"
#include "model/util/command_numbers.h"
#include "app/diagram_commands.h"
#include "app/message_loop.h"
// The recent-file record has a member named like a Qt keyword.
#pragma push_macro("slots")
#undef slots
#include "app/recent_files.h"
#pragma pop_macro("slots")
#include "model/shell_state.h"
#include "model/edit_menu.h"
#include "model/model_state.h"
#include "model/util/host.h"
#include "model/util/messages.h"
#include "model/util/recovery.h"
#include "ui/shell/analysis_library.h"
#include "ui/shell/diagram_area.h"
#include "ui/shell/main_window.h"
#include "ui/canvas/canvas_metrics.h"
#include "ui/canvas/draw_resources.h"
#include "ui/canvas/view_settings.h"
#include "ui/shell/appearance_dialogs.h"
#include "ui/shell/program_icon.h"
#include "ui/shell/qt_host.h"
#include "ui/shell/shell_commands.h"

namespace dvx::ui {

namespace {

std::vector<std::string> words(int argc, char** argv) {
    std::vector<std::string> w;
    for (int i = 1; i < argc; ++i) w.emplace_back(argv[i]);
    return w;
}

}  // namespace

int windowMain(int argc, char** argv) {
    const std::vector<std::string> line = words(argc, argv);
    QApplication app(argc, argv);
    QApplication::setApplicationName(kProductName);
    QApplication::setApplicationVersion("1.5");
    QApplication::setWindowIcon(programIcon());
    QApplication::setDesktopFileName("dravex");

    QtHost qtHost;
    setHost(&qtHost);
    const CommandLineOptions options = scanOptions(line);

    installFontMeasurer();
    loadStoredDiagramFont();
    installShellRecoveryHooks();
    registerDiagramCommands();
    installEditHooks();
    initModel();
    {
        auto window = std::make_unique<MainWindow>(qtHost);
        window->setWindowIcon(programIcon());
        window->restorePlacement();
        currentUserColours() = loadUserColours();
        installWindowCommands(*window);
        loadAnalysisLibrary(*window);
        loadViewSettings();
        readRecentFilesFromSettings();
        applyCommandLineOptions(options);
        std::error_code ec;
        shellState().currentDirectory = std::filesystem::current_path(ec).string();
        updateTitle();
        applyStoredViewSettings(*window);
        window->showAtStartUp(shellState().startupFlags);

        for (const std::string& name : scanDiagramNames(line)) {
            bool opened = false;
            runAtRecoveryPoint([&] { opened = openDiagramFile(name); });
            if (opened && options.methodCode != 0) applyCommandLineOptions({0, options.methodCode});
            if (opened) window->diagramArea()->repositionLostBlocks();
            if (!opened) recordExitFailure(kExitOpenFailed);
        }
        window->diagramArea()->reload();
        window->refreshMenus();
        if (shellState().startupFlags & kStartRun) postCommand(kCmdGo);

        if (!shellState().quitRequested) QApplication::exec();
        // Exit may have been refused and the window closed by the system:
        // the diagram goes in any case.
        closeMainWindow();
        uninstallWindowCommands();
        unloadAnalysisLibrary();
    }
    shutdownModel();
    closeLog();
    setHost(nullptr);
    return shellState().exitCode;
}

}  // namespace dvx::ui
