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
    Gesture gesture() const { return gesture_; }
    void cancelGesture();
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
    void placeBlocks(const std::vector<std::pair<dvx::Node*, QPoint>>& places, const char* step = "Move");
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

private:
    void leftPress(QMouseEvent* e);
    void rightPress(QMouseEvent* e, bool doubleClick);
    void pointerMove(QMouseEvent* e);
    void leftRelease(QMouseEvent* e);

    void startWireDrag(dvx::Wart* c, QPoint p);
    void finishWireDrag(QPoint p);
    void startBlockDrag(dvx::Node* b, QPoint p);
    void blockDragTo(QPoint p);
    bool inCommentSizingCorner(const dvx::Node* b, QPoint p) const;
    void startCommentSizing(dvx::Node* b, QPoint p);
    void startGroupDrag(QPoint p);
    void finishGroupDrag(QPoint p);
    void finishRubberBand(QPoint p);
    void finishPlacing(QPoint p);
    void toolClick(QPoint p);
    void blockRightClick(dvx::Node* b, QMouseEvent* e);
    void operatorMenu(dvx::Node* b, QPoint global);
    void toggleSumSign(dvx::Wart* w);

    std::vector<QPoint> rubberWire() const;
    QRect wireArea(const dvx::Node* b) const;
    void renderDragBackground();
    void moveGroupBy(QPoint delta, bool snap);
    void paintMovingGroup(QPainter& p, const PaintOptions& o, const LevelFrame& f);
    void updateScrollRanges();
    void storeScrollState();
    void extendScrollRange(int x, int y);
    void syncChildren();
    void syncChild(dvx::Node* b);
    void makeChild(dvx::Node* b);
    void dropChild(dvx::Node* b);
    void dropAllChildren();
    void markViews();
    void syncChildWidgets();
    void refreshSelectionMarks();
    // After a plain release: a press and release at one point select the
    // pressed block and nothing else.
    void selectIfClicked(QPoint release);
    void capturePointer();
    void releasePointer();
    void markView(dvx::Node* b);
    void resizeAll();
    void convertGrid(const CanvasMetrics& old, const CanvasMetrics& now);
    void levelSwitched();
    void updateModel(const QRect& model);
    PaintOptions screenOptions() const;
    // Marks the diagram modified; `step` names a completed edit, which
    // then becomes one step of the edit history.
    void markModified(const char* step = nullptr);
    static const char* toolStepName(Tool tool);
    void endTool();
    void status(const QString& s);

    LevelView* view_;
    PaintOptions options_;
    Tool tool_ = Tool::Pointer;
    Gesture gesture_ = Gesture::Idle;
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

    // WireDrag
    dvx::Wart* wireStart_ = nullptr;
    dvx::Wart* unwired_ = nullptr;
    QPoint wireStartPoint_, wirePoint_;
    // BlockDrag
    dvx::Node* dragBlock_ = nullptr;
    // The block a plain press landed on and where: released there, the
    // press was a click, which selects that block alone.
    dvx::Node* clickedBlock_ = nullptr;
    QPoint clickPoint_;
    QPoint grabOffset_;
    QPoint dragOrigin_;   // the dragged block's top-left corner at the press
    QPixmap dragBackground_;
    bool sizingComment_ = false;   // the BlockDrag resizes a comment instead
    QPoint sizePress_;
    QSize sizeAtPress_;
    // GroupDrag / Placing outline and RubberBand
    QRect outline_;          // relative to the grab point (group, placing)
    QPoint groupPress_;
    // GroupDrag: where each selected block was at the press; the blocks
    // follow the pointer from there and land (snapped) at the release.
    std::vector<std::pair<dvx::Node*, QPoint>> groupStart_;
    // The blocks that stay during a drag, and the routes the group's inner
    // wires had at the press (they move with the group unchanged).
    std::unique_ptr<LevelBlocks> stillBlocks_;
    std::unordered_map<const dvx::Wart*, std::vector<QPoint>> groupRoutes_;
    std::vector<QRect> movingRects() const;
    // Routes of the moving wires at the drag's current place (asked for
    // again by the repaint area and the painting of the same step).
    struct DragRoute {
        QPoint at;
        std::vector<QPoint> pts;
    };
    mutable std::unordered_map<const dvx::Wart*, DragRoute> dragRoutes_;
    std::vector<QPoint> movingRoute(const dvx::Wart* in) const;
    void endDrag();
    QPoint pointer_;
    QPoint anchor_;
    dvx::Node* placingBlock_ = nullptr;
    bool placingPaste_ = false;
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
