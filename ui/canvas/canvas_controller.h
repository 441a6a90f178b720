// The canvas's state machine and bookkeeping behind LevelView: gestures,
// tools, child widgets of display blocks, comments and sliders, scrolling,
// zoom and the view hooks of the block tree.
#pragma once

#include <QPixmap>
#include <QPoint>
#include <QRect>
#include <QPointer>
#include <memory>
#include <string>
#include <unordered_map>

#include "ui/canvas/canvas_geometry.h"
#include "ui/canvas/gestures/canvas_gesture.h"
#include "ui/canvas/level_view.h"
#include "ui/canvas/paint_level.h"
#include "ui/canvas/wire_router.h"

class QEvent;
class QMouseEvent;
class QPaintEvent;
class QMenu;
class QScrollBar;

namespace dvx::ui {

DisplayContentFactory displayContentFactory();

class CanvasController {
public:
    explicit CanvasController(LevelView* view);

    void installHooks();
    void removeHooks();

    void reloadLevel();
    void showBlock(dvx::Node* b);
    void hideBlock(dvx::Node* b);
    void applyStoredScroll(const std::int32_t* s);
    void resetScroll();
    void afterCommand();
    void invalidateBlock(dvx::Node* block);
    dvx::Node* beginPlacing(const dvx::BlockType* type);
    void beginPaste();
    dvx::Node* beginPlacingCopy(dvx::Node* original);
    dvx::Node* placeBlock(const dvx::BlockType* type, QPoint p);
    void setTool(Tool tool);
    Tool tool() const { return tool_; }
    Gesture gesture() const;
    void cancelGesture();
    // Del: the selected wire is deleted (one step), as Clear deletes the
    // selected blocks. False when no wire is selected.
    bool deleteSelectedWire();
    // The view's magnification: screen pixels per canvas pixel. Drawing and
    // hit testing go through it; block rectangles and the diagram font stay
    // as they are. zoom(+1 / -1) takes the next step of the zoom table
    // (false with a beep at its end); setZoom clamps to the table's range.
    bool zoom(int step);
    bool setZoom(double factor);
    double zoomFactor() const { return zoom_; }
    // Zooms so that the level's blocks and wires fill the canvas (within
    // the table's range) and scrolls them to its top-left corner.
    void fitToWindow();
    QPoint toModel(QPointF screen) const;
    QRect toScreen(const QRect& model) const;
    QRect toModelRect(const QRect& screen) const;
    // The canvas rectangle the viewport shows, in canvas pixels.
    QRect modelViewport() const;
    void applyAppearance();
    void selectAll();
    bool alignSelection(Align how);
    bool distributeSelection(Qt::Orientation along);
    // Moves blocks to new top-left corners as one edit (group drags, align,
    // distribute): no snapping, the scroll range grows to hold them, the
    // diagram is modified.
    // `refusedDuringRun`: a command's move is refused during a run, a
    // drag's is not.
    void placeBlocks(const std::vector<std::pair<dvx::Node*, QPoint>>& places, const char* step = "Move",
                     bool refusedDuringRun = true);
    // Clears the selection of blocks and the selected wire.
    void deselectEverything();
    // The wire selected by a click (the input it ends at), null when none
    // or when it is no longer drawn in this level.
    dvx::Wart* selectedWire() const;
    // The wire passing within a few pixels of canvas point p (its input).
    dvx::Wart* wireAt(QPoint p) const;
    // The route the wire ending at `input` is drawn along now (during a drag
    // the moving wires are routed around the blocks at every step).
    std::vector<QPoint> routeNow(const dvx::Wart* input) const;
    bool applyToolTo(Tool tool, dvx::Node* block);
    DisplayFrame* displayFrame(dvx::Node* block) const;
    dvx::Node* maximizedBlock() const { return maximized_; }
    void maximizeDisplay(dvx::Node* block);
    void restoreDisplay();
    // The system menu of a display block or comment (the caller owns it):
    // Restore, Minimize, Maximize (plots and meters), Close, and "&Print"
    // for that block; a comment has Close and "&Print".
    QMenu* systemMenu(dvx::Node* block);
    void popUpSystemMenu(dvx::Node* block, QPoint global);
    // Close on a display block or comment: the block is deleted (a beep
    // while a run is active); a maximized one is restored first.
    void closeBlockView(dvx::Node* block);
    dvx::Node* blockAt(QPoint p) const;
    dvx::Wart* connectorAt(QPoint p) const;
    const CanvasMetrics& metrics() const { return options_.metrics; }
    LevelFrame frame() const;
    PaintOptions paintOptions() const { return options_; }

    void paint(QPaintEvent* e);
    void resized();
    void scrolled(int dx, int dy);
    bool viewportEvent(QEvent* e);

    // A press on a child widget (display frame, slider bar): while a tool
    // or a placement waits for a click it goes to the canvas instead.
    bool childPress(QWidget* child, QMouseEvent* e);
    bool childMove(QWidget* child, QMouseEvent* e);
    bool childContextMenu(QWidget* child);
    dvx::Node* childOwner(const QWidget* child) const;
    void toggleCommentEditing(dvx::Node* b);

    // Moves a block to (x, y), snapped when Snap to Grid is on.
    void moveBlock(dvx::Node* block, QPoint p);

    // What the gestures (ui/canvas/gestures) use of the canvas.
    QWidget* viewport() const;
    const PaintOptions& options() const { return options_; }
    PaintOptions screenOptions() const;
    void updateModel(const QRect& model);
    void capturePointer();
    void releasePointer();
    void syncChild(dvx::Node* b);
    void syncChildren();
    void syncSelectedChildren();
    void dropChild(dvx::Node* b);
    void extendScrollRange(int x, int y);
    void refreshSelectionMarks();
    QRect wireArea(const dvx::Node* b) const;
    // After a plain release: a press and release at one point select the
    // pressed block and nothing else.
    void selectIfClicked(dvx::Node* pressed, QPoint press, QPoint release);
    // Marks the diagram modified; `step` names a completed edit, which
    // then becomes one step of the edit history.
    void markModified(const char* step = nullptr);
    // Tells the window that an edit changed the diagram.
    void editDone();
    void status(const QString& s);
    // The pointer's shape over canvas point p when no gesture runs.
    void hoverCursor(QPoint p);

private:
    void leftPress(QMouseEvent* e);
    void rightPress(QMouseEvent* e, bool doubleClick);
    void pointerMove(QMouseEvent* e);
    void leftRelease(QMouseEvent* e);

    bool inCommentSizingCorner(const dvx::Node* b, QPoint p) const;
    void finishPlacing(QPoint p);
    void toolClick(QPoint p);
    void blockRightClick(dvx::Node* b, QMouseEvent* e);
    void operatorMenu(dvx::Node* b, QPoint global);
    void toggleSumSign(dvx::Wart* w);

    void updateScrollRanges();
    void storeScrollState();
    void makeChild(dvx::Node* b);
    void dropAllChildren();
    void markViews();
    void syncChildWidgets();
    void markView(dvx::Node* b);
    void resizeAll();
    void convertGrid(const CanvasMetrics& old, const CanvasMetrics& now);
    void levelSwitched();
    static const char* toolStepName(Tool tool);
    void endTool();
    // Starts gesture G (the one under way is dropped, without cancelling).
    template <typename G>
    G& startGesture() {
        active_ = std::make_unique<G>(*this);
        return static_cast<G&>(*active_);
    }

    LevelView* view_;
    PaintOptions options_;
    Tool tool_ = Tool::Pointer;
    const dvx::Node* shownLevel_ = nullptr;
    bool suppressShift_ = false;
    bool measured_ = false;   // metrics measured once: later changes convert the grid
    // The diagram font the metrics were measured for. A diagram file that
    // brings its own font changes the core's record under the view; the
    // metrics follow it without converting positions (the file's grid is
    // already the new one).
    int measuredSize_ = 0;
    std::string measuredFace_;
    void followDiagramFont();

    // The gesture under way; the pointer's last place in a band, a group
    // drag or a placement (a paste's outline starts there).
    std::unique_ptr<CanvasGesture> active_;
    QPoint pointer_;
    // The wire a click selected (its input connector).
    dvx::Wart* selectedWire_ = nullptr;

    // Child widgets and the filter that routes their presses
    QObject* childFilter_ = nullptr;
    std::unordered_map<const dvx::Node*, QPointer<QWidget>> children_;
    dvx::Node* maximized_ = nullptr;
    int wheelZoom_ = 0;   // wheel angle not yet turned into zoom steps
    double zoom_ = 1.0;
};

}  // namespace dvx::ui
