/*
 * Connects the block library panel and the quick insert popup to the canvas, so that a chosen
 * block command becomes a placed block. Drops from the library and choices in the popup go through
 * placeBlockAt, which starts the placement and finishes it with a simulated click at a known
 * point. A request from the panel itself only starts the placement and leaves the user to finish
 * it. The panel's visibility and dock side are written to the settings as they change, and
 * restoreBlockLibrary applies them again.
 */
#include "ui/shell/block_library_commands.h"

#include <QApplication>
#include <QCursor>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>

#include "app/command_table.h"
#include "files/settings.h"
#include "model/catalogue/block_library.h"
#include "files/settings_keys.h"
#include "model/run_guard.h"
#include "ui/canvas/level_view.h"
#include "ui/shell/block_library_panel.h"
#include "ui/shell/diagram_area.h"
#include "ui/shell/main_window.h"
#include "ui/shell/menu_table.h"
#include "ui/shell/quick_insert_popup.h"

namespace dvx::ui {

namespace {

// The Blocks menu command a drop carries, 0 for anything else.
int commandOf(const QMimeData* data) {
    if (!data || !data->hasFormat(kBlockCommandMime)) return 0;
    return blockCommandFromText(data->data(kBlockCommandMime).toStdString());
}

// Takes blocks dragged from the library onto the canvas.
class LibraryDropTarget : public QObject {
public:
    // Being a child of the surface, the filter is deleted with it, so the caller keeps no pointer.
    LibraryDropTarget(MainWindow& w, QWidget* surface) : QObject(surface), w_(w) {
        surface->setAcceptDrops(true);
        surface->installEventFilter(this);
    }

protected:
    // Returning false passes the event on to the surface, so drags that carry no block command are
    // handled as if this filter were absent.
    bool eventFilter(QObject*, QEvent* e) override {
        switch (e->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            // Qt's drag-enter and drag-move events both derive from QDropEvent, so one cast serves
            // both. They must be accepted here for the drop to be delivered.
            auto* d = static_cast<QDropEvent*>(e);
            if (!commandOf(d->mimeData())) return false;
            d->acceptProposedAction();
            return true;
        }
        case QEvent::Drop: {
            auto* d = static_cast<QDropEvent*>(e);
            const int command = commandOf(d->mimeData());
            if (!command) return false;
            d->acceptProposedAction();
            placeBlockAt(w_, command, d->position().toPoint());
            return true;
        }
        default:
            return false;
        }
    }

private:
    MainWindow& w_;
};

// The choice is stored at once, as 1 or 0, and restoreBlockLibrary shows the panel only for 1.
void showLibrary(MainWindow& w, bool shown) {
    w.libraryPanel()->setVisible(shown);
    writeSettingInt(kLibraryKey, shown ? 1 : 0);
    // Shown, the search takes the keys; what the user types replaces the
    // last search.
    if (shown) {
        w.libraryPanel()->searchField()->setFocus();
        w.libraryPanel()->searchField()->selectAll();
    }
    w.refreshMenus();
}

// Quick insert at the pointer, or in the middle of the canvas when the
// pointer is elsewhere.
void quickInsertAtPointer(MainWindow& w) {
    QWidget* surface = w.diagramArea()->levelView()->surface();
    QPoint p = surface->mapFromGlobal(QCursor::pos());
    if (!surface->rect().contains(p)) p = surface->rect().center();
    openQuickInsert(w, p);
}

}  // namespace

// Returns false without clicking when the command did not put the view into Placing. Otherwise the
// result is true only if the view is back to Idle after the click.
bool placeBlockAt(MainWindow& w, int command, QPoint surfacePoint) {
    LevelView* view = w.diagramArea()->levelView();
    w.runCommand(command);
    if (view->gesture() != Gesture::Placing) return false;
    // The click that ends a placement.
    QWidget* surface = view->surface();
    const QPointF local(surfacePoint);
    const QPointF global(surface->mapToGlobal(surfacePoint));
    // The button state follows Qt's convention of describing the moment after the event: left held
    // for the press, none for the release. sendEvent delivers both before it returns, so the
    // gesture can be read straight afterwards.
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(surface, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(surface, &release);
    w.commandDone();
    return view->gesture() == Gesture::Idle;
}

// Gives null when refuseWhileRunning refuses. The point is captured now, so the block lands where
// the popup was asked for, wherever the pointer is when the choice is made.
QuickInsertPopup* openQuickInsert(MainWindow& w, QPoint surfacePoint) {
    if (refuseWhileRunning()) return nullptr;
    QWidget* surface = w.diagramArea()->levelView()->surface();
    auto* popup = new QuickInsertPopup(&w);
    QObject::connect(popup, &QuickInsertPopup::chosen, &w,
                     [&w, surfacePoint](int command) { placeBlockAt(w, command, surfacePoint); });
    popup->popUpAt(surface->mapToGlobal(surfacePoint));
    return popup;
}

void installBlockLibraryCommands(MainWindow& w) {
    registerCommand(kCmdBlockLibrary, [&w] { showLibrary(w, !w.libraryPanel()->isVisible()); });
    registerCommand(kCmdQuickInsert, [&w] { quickInsertAtPointer(w); });
    BlockLibraryPanel* panel = w.libraryPanel();
    // The block follows the pointer; the canvas takes the keys, so that
    // Escape abandons it and Enter clicks it into place.
    QObject::connect(panel, &BlockLibraryPanel::placeRequested, &w, [&w](int command) {
        // Unlike placeBlockAt, no click is sent, so the placement stays open. Focus moves only if
        // it really began; otherwise the panel keeps the keys.
        w.runCommand(command);
        LevelView* view = w.diagramArea()->levelView();
        if (view->gesture() == Gesture::Placing) view->setFocus();
    });
    // Closing the panel by its own control does not pass through showLibrary, so the hidden state
    // has to be stored here as well.
    QObject::connect(panel, &BlockLibraryPanel::closedByUser, &w, [&w] {
        writeSettingInt(kLibraryKey, 0);
        w.refreshMenus();
    });
    QObject::connect(panel, &QDockWidget::dockLocationChanged, &w, [&w](Qt::DockWidgetArea area) {
        // Moves reported while the panel is hidden are ignored, and so is NoDockWidgetArea, which
        // leaves the last real side in the settings.
        if (w.libraryPanel()->isVisible() && area != Qt::NoDockWidgetArea) writeSettingInt(kLibraryAreaKey, area);
    });
    new LibraryDropTarget(w, w.diagramArea()->levelView()->surface());
}

void restoreBlockLibrary(MainWindow& w) {
    int shown = kDefaultLibrary;
    int area = kDefaultLibraryArea;
    readSettingInt(kLibraryKey, shown);
    readSettingInt(kLibraryAreaKey, area);
    // The stored number may be anything, so only the four single sides are accepted. A value such
    // as 3, left and right combined, leaves the panel where it already is.
    const auto dockArea = static_cast<Qt::DockWidgetArea>(area);
    if (dockArea == Qt::LeftDockWidgetArea || dockArea == Qt::RightDockWidgetArea ||
        dockArea == Qt::TopDockWidgetArea || dockArea == Qt::BottomDockWidgetArea)
        w.addDockWidget(dockArea, w.libraryPanel());
    // Set directly instead of through showLibrary, so that restoring neither writes the setting
    // nor moves the focus to the search field.
    w.libraryPanel()->setVisible(shown == 1);
    w.refreshMenus();
}

}  // namespace dvx::ui
