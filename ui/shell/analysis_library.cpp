/*
 * Connects an optional shared library to the program in both directions. Loading looks up the
 * library's entry points and installs small wrappers around them for the core to call; the C
 * functions at the end are what the library calls to add menus and open dialogs. Both sides work
 * on one static record of the handle, the frame and the entry points, so at most one library is in
 * use at a time.
 */
#include "ui/shell/analysis_library.h"

#include <dlfcn.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QMenu>

#include "app/linear_analysis.h"
#include "app/message_loop.h"
#include "dravex_analysis.h"
#include "model/util/messages.h"
#include "ui/shell/analysis_dialogs.h"
#include "ui/shell/main_window.h"
#include "ui/shell/menu_table.h"

namespace dvx::ui {

namespace {

struct LoadedLibrary {
    void* handle = nullptr;
    MainWindow* frame = nullptr;
    DvxAnalyzeInitializeFn initialize = nullptr;
    DvxAnalyzeCommandFn command = nullptr;
    DvxAnalyzeConnectorPickedFn picked = nullptr;
    DvxAnalyzeSelectionDiscardedFn discarded = nullptr;
};

LoadedLibrary& loaded() {
    static LoadedLibrary l;
    return l;
}

// These wrappers convert between the core's types and those of the library's interface. They call
// through the record without a test, so each may be installed only while its pointer is set.
int callInitialize(void* frame) { return loaded().initialize(static_cast<DvxWindow*>(frame)); }
int callCommand(int command) { return loaded().command(command); }
void callPicked(Wart* connector, int flag) { loaded().picked(reinterpret_cast<DvxWart*>(connector), flag); }
void callDiscarded() { loaded().discarded(); }

// Compares the pointer with the recorded frame before it is used as a window. With no library
// loaded the recorded frame is null, and so is the result.
MainWindow* frameOf(DvxWindow* frame) {
    LoadedLibrary& l = loaded();
    return reinterpret_cast<MainWindow*>(frame) == l.frame ? l.frame : nullptr;
}

}  // namespace

QString analysisLibraryPath() {
    // Once the variable is set it decides alone: a path that does not exist gives an empty result,
    // and the program's own folder is not tried.
    if (qEnvironmentVariableIsSet("DRAVEX_ANALYSIS_LIBRARY")) {
        const QString path = qEnvironmentVariable("DRAVEX_ANALYSIS_LIBRARY");
        return QFileInfo::exists(path) ? path : QString();
    }
    const QString beside = QCoreApplication::applicationDirPath() + "/../lib/dravex/libdravexanalysis.so";
    return QFileInfo::exists(beside) ? QFileInfo(beside).canonicalFilePath() : QString();
}

bool loadAnalysisLibrary(MainWindow& frame) {
    LoadedLibrary& l = loaded();
    // A second call changes nothing and keeps the frame of the first.
    if (l.handle) return true;
    const QString path = analysisLibraryPath();
    if (path.isEmpty()) {
        analyzeInitialize(nullptr);
        return false;
    }
    // Resolves the library's symbols at once, so an unresolved function makes the load fail here
    // and not in the middle of a command. Its own symbols stay hidden from libraries loaded later.
    void* handle = ::dlopen(path.toLocal8Bit().constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        _SIMLOG("Can't load the analysis library %s: %s\n", path.toLocal8Bit().constData(), ::dlerror());
        analyzeInitialize(nullptr);
        return false;
    }
    l.initialize = reinterpret_cast<DvxAnalyzeInitializeFn>(::dlsym(handle, DVX_ANALYZE_INITIALIZE));
    if (!l.initialize) {
        _SIMLOG("The analysis library %s has no %s\n", path.toLocal8Bit().constData(), DVX_ANALYZE_INITIALIZE);
        ::dlclose(handle);
        l = LoadedLibrary{};
        analyzeInitialize(nullptr);
        return false;
    }
    l.handle = handle;
    // Recorded before analyzeInitialize runs, because the menu functions below refuse a frame that
    // does not match this one.
    l.frame = &frame;
    l.command = reinterpret_cast<DvxAnalyzeCommandFn>(::dlsym(handle, DVX_ANALYZE_COMMAND));
    l.picked = reinterpret_cast<DvxAnalyzeConnectorPickedFn>(::dlsym(handle, DVX_ANALYZE_CONNECTOR_PICKED));
    l.discarded =
        reinterpret_cast<DvxAnalyzeSelectionDiscardedFn>(::dlsym(handle, DVX_ANALYZE_SELECTION_DISCARDED));
    AnalysisLibraryCalls calls;
    calls.initialize = callInitialize;
    // Only the initialisation is required. For an entry the library lacks, the core gets null and
    // not a wrapper that would call through a null pointer.
    calls.command = l.command ? callCommand : nullptr;
    calls.connectorPicked = l.picked ? callPicked : nullptr;
    calls.selectionDiscarded = l.discarded ? callDiscarded : nullptr;
    setAnalysisLibraryCalls(calls);
    analyzeInitialize(reinterpret_cast<void*>(&frame));
    frame.refreshMenus();
    return true;
}

bool analysisLibraryLoaded() { return loaded().handle != nullptr; }

void unloadAnalysisLibrary() {
    LoadedLibrary& l = loaded();
    // The core's pointers are cleared before the library is closed, so no wrapper can be called
    // after its code is gone.
    setAnalysisLibraryCalls({});
    if (l.handle) ::dlclose(l.handle);
    l = LoadedLibrary{};
}

}  // namespace dvx::ui

using dvx::ui::MainWindow;

extern "C" int _ANALYZEADDMENU(DvxWindow* frame, const char* title) {
    MainWindow* w = dvx::ui::frameOf(frame);
    if (!w || !title) return 0;
    w->addAnalysisMenu(QString::fromUtf8(title));
    return 1;
}

extern "C" int _ANALYZEADDMENUITEM(DvxWindow* frame, const char* text, int command) {
    MainWindow* w = dvx::ui::frameOf(frame);
    // Items need the menu that _ANALYZEADDMENU creates, so the library has to call that first;
    // otherwise 0 is returned.
    if (!w || !w->analysisMenu()) return 0;
    QMenu* menu = w->analysisMenu();
    if (!text || !*text) {
        menu->addSeparator();
        return 1;
    }
    QAction* a = menu->addAction(QString::fromUtf8(text));
    a->setObjectName(QString("command%1").arg(command));
    a->setStatusTip(QString::fromStdString(dvx::ui::commandHelpText(command)));
    // With the window as context, the connection ends when the window is destroyed. The command
    // number is copied into the handler.
    QObject::connect(a, &QAction::triggered, w, [w, command] { w->runCommand(command); });
    return 1;
}

extern "C" int _ANALYZEDIALOG(const char* name, DvxAnalyzeDialogData* data) {
    dvx::ui::LoadedLibrary& l = dvx::ui::loaded();
    const int result = dvx::ui::runAnalysisDialog(l.frame, name, data);
    // The pick button sends command 234 once the library's command is done.
    if (result == 234) dvx::postCommand(234);
    return result;
}
