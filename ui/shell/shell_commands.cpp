/*
 * Connects command numbers to what the window does about them: view switches, tools, dialogs,
 * placing blocks, printing and code generation. installWindowCommands registers the handlers, then
 * ties the level view's signals, the help hook and the host's targets to the window, and refreshes
 * the menus last. The handlers and targets hold the window by reference, so it must exist whenever
 * one of them runs; uninstallWindowCommands empties the hook and the targets.
 * applyStoredViewSettings works by running registered commands and so has to follow
 * installWindowCommands.
 */
#include "ui/shell/shell_commands.h"

#include <QApplication>
#include <QDesktopServices>
#include <QProcess>
#include <QStandardPaths>
#include <QStatusBar>
#include <QUrl>

#include "model/util/command_numbers.h"
#include "app/command_table.h"
#include "app/dialog_rules/block_dialog_hooks.h"
#include "app/diagram_commands.h"
#include "app/linear_analysis.h"
// The recent-file record has a member named like a Qt keyword.
#pragma push_macro("slots")
#undef slots
#include "app/recent_files.h"
#pragma pop_macro("slots")
#include "model/shell_state.h"
#include "model/catalogue/blocks_menu.h"
#include "model/catalogue/catalogue.h"
#include "model/catalogue/library_menu.h"
#include "model/blocks.h"
#include "model/model_state.h"
#include "engine/compiled_run.h"
#include "engine/debug_trace.h"
#include "codegen/code_generator.h"
#include "model/run_guard.h"
#include "ui/dialogs/block_dialogs.h"
#include "ui/dialogs/level_view_link.h"
#include "files/preference_settings.h"
#if DRAVEX_HAVE_DRAVEXUI_PRINT
#include "ui/canvas/level_view.h"
#include "ui/print/print_commands.h"
#endif
#include "files/settings.h"
#include "files/settings_keys.h"
#include "model/util/host.h"
#include "ui/canvas/view_settings.h"
#include "ui/shell/about_box.h"
#include "ui/shell/appearance_dialogs.h"
#include "ui/shell/block_library_commands.h"
#include "ui/shell/control_panel.h"
#include "ui/shell/diagram_area.h"
#include "ui/shell/help_window.h"
#include "ui/shell/main_window.h"
#include "ui/shell/menu_table.h"
#include "ui/shell/qt_host.h"
#include "ui/shell/status_fields.h"

namespace dvx::ui {

namespace {

// Flips one bit in the shared view flags, stores the new state under key and shows it in the
// window. The bit and key must belong together, and a bit other than kViewPresentation is taken to
// be the status bar.
void toggleViewFlag(MainWindow& w, unsigned bit, const char* key) {
    unsigned& flags = shellState().viewFlags;
    flags ^= bit;
    const bool on = (flags & bit) != 0;
    writeSettingInt(key, on ? 1 : 0);
    if (bit == kViewPresentation) w.setPresentation(on);
    else w.setStatusBarShown(on);
}

// Registers a command that arms a tool in the diagram area. The number is captured by value
// because the handler runs long after the registering loop has ended.
void registerTool(MainWindow& w, int command) {
    registerCommand(command, [&w, command] {
        if (refuseWhileRunning()) return;
        // Choosing the armed tool again puts it away.
        if (w.diagramArea()->armedToolCommand() == command) {
            // Tool 0 stands for no tool, so this disarms without arming another.
            w.diagramArea()->armTool(0);
            return;
        }
        // The beep tells the user that the diagram area did not take the tool.
        if (!w.diagramArea()->armTool(command)) host().beep();
    });
}

// The View menu's "Block Parameters": the same switch as the preference
// "View Block Parameters", stored with the other switches; every block is
// sized again.
void toggleBlockParameters(MainWindow& w) {
    // A reference to the shared settings, so the change below is seen at once by everything that
    // reads them.
    ViewSettings& v = viewSettings();
    v.set(kPrefViewBlockParameters, !v.has(kPrefViewBlockParameters));
    // The flags and the radius are saved as one record, so the unchanged radius is passed along.
    savePreferenceSettings({v.stateFlags, v.cxRadius});
    // Comes before applyAppearance, so that the blocks are laid out with the new switch already in
    // force.
    applyCaptionSwitches();
    w.diagramArea()->applyAppearance();
}

// Commands that arm a tool instead of acting at once. A number added here gets the behaviour of
// registerTool: refused during a run, put away when chosen again, a beep when it cannot be armed.
constexpr int kToolCommands[] = {kCmdDissolveTool, kCmdOpenCompoundTool, kCmdDeleteOneBlock,
                                 kCmdAddInput,     kCmdAddOutput,        kCmdRemoveInput,
                                 kCmdRemoveOutput, kCmdToggleControl,    kCmdRename,
                                 kCmdPlotSettingsTool, kCmdLinearizationPick};

}  // namespace

// Needs a window whose diagram area, level view and status bar can already be reached, and a
// QtHost installed as the host, because the connections and targets below are made at once and not
// when a command runs.
void installWindowCommands(MainWindow& w) {
    registerCommand(kCmdPresentation, [&w] { toggleViewFlag(w, kViewPresentation, kViewKey); });
    registerCommand(kCmdStatusBar, [&w] { toggleViewFlag(w, kViewStatusBar, kStatusKey); });
    registerCommand(kCmdControlPanel, [&w] { w.toggleControlPanel(); });
    registerCommand(kCmdAbout, [&w] { showAboutBox(&w); });
    registerCommand(kCmdHelpContents, [&w] { showHelpTopic(&w, kHelpContentsKey); });
    registerCommand(kCmdUsingHelp, [&w] { showHelpTopic(&w, kHelpUsingHelpKey); });
    registerCommand(kCmdHelpBlocks, [&w] { showHelpTopic(&w, "How Dravex executes a block diagram"); });
    registerCommand(kCmdHelpSimulate, [&w] { showHelpTopic(&w, "Simulate"); });
    registerCommand(kCmdHelpWiring, [&w] { showHelpTopic(&w, "Wiring Blocks"); });
    registerCommand(kCmdHelpTutorial, [&w] { showHelpTopic(&w, "Examples of building block diagrams"); });
    registerCommand(kCmdFonts, [&w] {
        // The three appearance dialogs follow one pattern: a true result applies the new look to
        // the diagram, a false one leaves the canvas alone.
        if (runFontsDialog(&w)) w.diagramArea()->applyAppearance();
    });
    registerCommand(kCmdColours, [&w] {
        if (runColoursDialog(&w)) w.diagramArea()->applyAppearance();
    });
    registerCommand(kCmdPreferences, [&w] {
        if (runPreferencesDialog(&w)) w.diagramArea()->applyAppearance();
    });
    registerCommand(kCmdRepaint, [&w] { w.diagramArea()->reload(); });
    registerCommand(kCmdZoomIn, [&w] { w.diagramArea()->zoomIn(); });
    registerCommand(kCmdZoomOff, [&w] { w.diagramArea()->zoomOut(); });
    registerCommand(kCmdFitToWindow, [&w] { w.diagramArea()->levelView()->fitToWindow(); });
    // Align and distribute move blocks: their edit is refused during a run.
    const std::pair<int, Align> aligns[] = {{kCmdAlignLeft, Align::Left},     {kCmdAlignCentre, Align::Centre},
                                            {kCmdAlignRight, Align::Right},   {kCmdAlignTop, Align::Top},
                                            {kCmdAlignMiddle, Align::Middle}, {kCmdAlignBottom, Align::Bottom}};
    // The init capture copies how, since the local array is gone when the command runs and a
    // structured binding cannot be captured by its plain name before C++20.
    for (const auto& [command, how] : aligns)
        registerCommand(command, [&w, how = how] { w.diagramArea()->levelView()->alignSelection(how); });
    registerCommand(kCmdSpaceHorizontally,
                    [&w] { w.diagramArea()->levelView()->distributeSelection(Qt::Horizontal); });
    registerCommand(kCmdSpaceVertically,
                    [&w] { w.diagramArea()->levelView()->distributeSelection(Qt::Vertical); });
    registerCommand(kCmdSelectAll, [&w] { w.diagramArea()->levelView()->selectAll(); });
    registerCommand(kCmdViewParameters, [&w] { toggleBlockParameters(w); });
    // Compiled runs, kept in the settings file (a --compiled on the command
    // line turns them on as well).
    if (int kept = 0; readSettingInt(kCompiledRunKey, kept) && kept) compiledRunOptions().enabled = true;
    registerCommand(kCmdCompiledRun, [&w] {
        compiledRunOptions().enabled = !compiledRunOptions().enabled;
        // Written after the flip, so the file holds the new state. At the next start only a
        // nonzero value acts; a stored 0 leaves the option as it stands.
        writeSettingInt(kCompiledRunKey, compiledRunOptions().enabled ? 1 : 0);
        w.refreshMenus();
    });
    registerCommand(kCmdStraightWires, [&w] {
        w.diagramArea()->setStraightWires(!w.diagramArea()->straightWires());
    });
    registerCommand(kCmdPaste, [&w] {
        if (refuseWhileRunning()) return;
        w.diagramArea()->beginPaste();
    });
    for (int command : kToolCommands) registerTool(w, command);
    installBlockLibraryCommands(w);
    // One handler serves the whole range of block types and learns from its argument which one was
    // chosen.
    registerCommandRange(kCmdFirstBlockType, kCmdLastBlockType, [&w](int command) {
        const BlockType* type = typeForCommand(command);
        // A number in the range that has no type is passed over silently, before the run is
        // checked.
        if (!type) return;
        if (refuseWhileRunning()) return;
        w.diagramArea()->beginPlacing(type);
    });
    // The Library menu: a copy of the library block, placed like a new one.
    registerCommandRange(kCmdFirstLibraryEntry, kCmdLastLibraryEntry, [&w](int command) {
        if (refuseWhileRunning()) return;
        const int id = libraryBlockIdForCommand(command);
        // Ids start at 1 and curSize is still a valid id: with 40 entries, 1 to 40 are looked up,
        // while 0 and 41 give null and end in the beep.
        Node* original = id >= 1 && id <= modelState().globalNodes.curSize ? blockById(id) : nullptr;
        if (!original || !w.diagramArea()->beginPlacingCopy(original)) host().beep();
    });
    registerCommand(kCmdWidePens, [&w] { w.diagramArea()->setWidePens(!w.diagramArea()->widePens()); });
    registerCommand(kCmdTracing, [] {
        toggleTracing();
        // Read after the toggle, so the box names the new state: "en" or "dis" is put before
        // "abled".
        const std::string text = std::string("Debugging is ") + (tracingOn() ? "en" : "dis") + "abled";
        host().messageBox(text.c_str(), DVX_MB_OK);
        addVectorBlocksMenu();
    });

    // The setup dialogs of the File and Simulate menus.
    registerCommand(kCmdSimulationSetup, [&w] { openSimulationSetup(&w); });
    registerCommand(kCmdOptimizationSetup, [&w] { openOptimizationSetup(&w); });
    registerCommand(kCmdPageSetup, [&w] { openPageSetup(&w); });
#if DRAVEX_HAVE_DRAVEXUI_PRINT
    // Printing and the picture copy; a display block's Print prints it alone.
    registerCommand(kCmdPrint, [&w] { printFromWindow(&w, w.diagramArea()->levelView(), nullptr); });
    registerCommand(kCmdPrinterConfig, [&w] { openPrinterSetup(&w); });
    registerCommand(kCmdCopyPicture, [&w] { copyPictureOf(w.diagramArea()->levelView()); });
    QObject::connect(w.diagramArea()->levelView(), &LevelView::displayPrintRequested, &w,
                     [&w](Node* block) { printFromWindow(&w, w.diagramArea()->levelView(), block); });
#endif
    registerCommand(kCmdCodeGen, [&w] {
        // An empty optional means the setup gave no path, and no code is generated.
        if (const std::optional<QString> path = openCodeGenSetup(&w)) generateCode(path->toStdString());
    });

    // The linearization tool hands every picked connector to the library.
    QObject::connect(w.diagramArea(), &DiagramArea::connectorPicked, &w,
                     [](Wart* connector) { analyzeConnectorPicked(connector, 1); });
    // Double click and right click on blocks open their dialogs; the block
    // dialogs' Help buttons open the help window.
    connectLevelView(w.diagramArea()->levelView());
    blockDialogHooks().showHelp = [&w](const std::string& topic) {
        showHelpTopic(&w, QString::fromStdString(topic));
    };

    // The cast is unchecked, so the host must already be a QtHost here; uninstallWindowCommands
    // checks the type and copes with another host.
    QtHost& qtHost = static_cast<QtHost&>(host());
    QtHostTargets& targets = qtHost.targets();
    // The note disappears after 5000 milliseconds, five seconds.
    targets.statusNote = [&w](const QString& text) { w.statusBar()->showMessage(text, 5000); };
    targets.invalidateStatusField = [&w](int kind) { w.statusFields()->invalidate(kind); };
    targets.invalidateBlock = [&w](Node* block) { w.diagramArea()->invalidateBlock(block); };
    // A modal dialog that is already up becomes the parent, so that a new box opens over it and
    // not over the frame it blocks. The return type is written out because the two branches yield
    // different pointer types.
    targets.dialogParent = [&w]() -> QWidget* {
        if (QWidget* modal = QApplication::activeModalWidget()) return modal;
        return &w;
    };
    // Items greyed for want of an operation come alive.
    w.refreshMenus();
}

// Call this before the window goes away, since the hook and the targets refer to it. With empty
// targets QtHost drops status notes and repaint requests, and its boxes fall back to the active
// window as parent.
void uninstallWindowCommands() {
    blockDialogHooks().showHelp = nullptr;
    if (auto* qtHost = dynamic_cast<QtHost*>(&host())) qtHost->targets() = QtHostTargets{};
}

void applyStoredViewSettings(MainWindow& w) {
    // Set beforehand, so that the defaults stand where reading a setting yields no value.
    int view = kDefaultView;
    int status = kDefaultStatus;
    readSettingInt(kViewKey, view);
    readSettingInt(kStatusKey, status);
    // The commands flip the bits; they start clear.
    if (view == 1 && !(shellState().viewFlags & kViewPresentation)) w.runCommand(kCmdPresentation);
    // Running the command when the bit is already set would clear it, hence the second test. A
    // stored 1 with a clear bit runs the toggle once, which shows the bar and writes the same 1
    // back; values other than 1 leave the bit alone.
    if (status == 1 && !(shellState().viewFlags & kViewStatusBar)) w.runCommand(kCmdStatusBar);
    restoreBlockLibrary(w);
}

}  // namespace dvx::ui
