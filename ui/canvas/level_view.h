// The diagram canvas: one widget showing the level being edited (the top
// level or the inside of an opened compound block) with its blocks, their
// connectors and the wires between them, and turning pointer gestures into
// model operations.
//
// The canvas always shows the model's current level (dvx::currentCompound()).
// Opening a compound (double click, the Open tool, openCompound()) or
// leaving one switches what it shows; it saves and restores each level's
// scroll state through the block tree's view hooks.
//
// Blocks and connectors are regions of one painted surface, not child
// windows; display blocks (plot, strip chart, meter), comments and sliders
// get real child widgets (a DisplayFrame, a text editor, a scroll bar).
// Block rectangles are in canvas coordinates relative to the current scroll
// position, so scrolling moves every block's rectangle.
#pragma once

#include <QAbstractScrollArea>
#include <QPoint>
#include <QRect>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "ui/canvas/paint_level.h"

class QMenu;

namespace dvx {
struct Node;
struct Wart;
struct BlockType;
}  // namespace dvx

namespace dvx::ui {

class DisplayFrame;
class CanvasController;

// What a click on a block does while a tool is armed (Edit menu commands).
enum class Tool {
    Pointer,            // no tool: the gestures of the canvas
    AddInput,           // 221
    AddOutput,          // 222
    RemoveInput,        // 223
    RemoveOutput,       // 224
    ToggleControl,      // 225
    Rename,             // 230 (ends after one block)
    Parameters,         // 232
    OpenCompound,       // 216
    DissolveCompound,   // 208
    DeleteOneBlock,     // 218
    LinearizationPick,  // 234 (picks a connector, not a block)
};

// Align and distribute of the selected blocks (Edit menu).
enum class Align { Left, Centre, Right, Top, Middle, Bottom };

// The gesture in progress.
enum class Gesture { Idle, WireDrag, BlockDrag, GroupDrag, RubberBand, Placing, ToolPick, PlotZoom };

// Makes the content widget of a display block's frame (the displays module
// installs one; without it the frame stays empty). `block` is a plot, strip
// chart or meter.
using DisplayContentFactory = std::function<QWidget*(dvx::Node* block, QWidget* parent)>;
void setDisplayContentFactory(DisplayContentFactory factory);

class LevelView : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit LevelView(QWidget* parent = nullptr);
    ~LevelView() override;

    // ---- what is shown
    // Rebuilds the child widgets for the current level and repaints (after a
    // load, New, or any change made behind the canvas's back).
    void reloadLevel();
    // Runs the lost-block rule once after a diagram was read, then reloads.
    void repositionLostBlocks();
    // Repaints one block (null: everything).
    void invalidateBlock(dvx::Node* block);

    // ---- what the core's view asks of the canvas (the window's view object
    // forwards these; until then the block tree's hooks call them)
    void showBlock(dvx::Node* block);
    void hideBlock(dvx::Node* block);
    void showCompoundConnectors(dvx::Node* compound);
    void hideCompoundConnectors(dvx::Node* compound);
    // The level's scroll state: h position, minimum, maximum, v position,
    // minimum, maximum (as the block tree stores it).
    void applyScroll(const std::int32_t* scrollState);
    // New: back to the origin (blocks are not moved).
    void resetScroll();
    // After every command: the level shown may have changed, connectors and
    // child widgets follow the model.
    void afterCommand();

    // ---- placing blocks (Blocks menu, Paste)
    // Creates a block of `type` at the canvas origin and lets it follow the
    // pointer until the next click (Placing). Returns the block, or null
    // when the model refused it.
    dvx::Node* beginPlacing(const dvx::BlockType* type);
    // Paste: the clipboard's outline follows the pointer; a click pastes.
    void beginPaste();
    // Library menu: a copy of `original` (a compound with its members and
    // their wires) follows the pointer until the click, as a pasted group.
    dvx::Node* beginPlacingCopy(dvx::Node* original);
    // Immediate forms for scripts and tests: place/paste at canvas point p.
    dvx::Node* placeBlock(const dvx::BlockType* type, QPoint p);

    // ---- tools and modes
    void setTool(Tool tool);       // arms a tool (ToolPick) or goes back to Pointer
    Tool tool() const;
    Gesture gesture() const;
    // Escape: abandons the gesture in progress (placing deletes the new block).
    void cancelGesture();

    void setStraightWires(bool on);      // command 220
    bool straightWires() const;
    void setPresentationMode(bool on);   // "view" setting
    bool presentationMode() const;
    void setWidePens(bool on);           // Alt+F11
    bool widePens() const;

    // Zoom magnifies the whole view: block rectangles, wires, connectors and
    // text scale together through one view transform; the diagram's stored
    // positions and font stay as they are. zoomIn / zoomOut take the next
    // step (false, with a beep, at the largest or smallest); setZoomFactor
    // clamps to the range (1/4 to 4); fitToWindow shows the whole level.
    bool zoomIn();
    bool zoomOut();
    bool setZoomFactor(double factor);
    double zoomFactor() const;
    void fitToWindow();
    // Where a block is on the screen (viewport pixels) at the zoom.
    QRect screenRect(const dvx::Node* block) const;
    // A canvas point to viewport pixels and back.
    QPoint toScreen(QPoint canvas) const;
    QPoint toCanvas(QPoint screen) const;
    // Font, colours or preferences changed: metrics, resources, sizes, repaint.
    void applyAppearance();

    // ---- selection and edit helpers for the Edit menu (Cut, Copy, Clear,
    // Rotate, Undo, Create Compound are the core's commands; call
    // reloadLevel() afterwards, or rely on the model hooks).
    void selectAll();
    // Lines the selected blocks of the level up on the selection's left,
    // centre or right, top, middle or bottom (false, with a beep, for fewer
    // than two); spaces them evenly left to right (horizontal) or top to
    // bottom, the outermost two staying (at least three). The blocks move
    // through the canvas's one move of a group of blocks, as a drag moves
    // them.
    bool alignSelection(Align how);
    bool distributeSelection(Qt::Orientation along);
    // Escape: nothing selected, neither blocks nor a wire.
    void deselectAll();
    // The wire selected by a click on it (the input connector it ends at),
    // null when none.
    dvx::Wart* selectedWire() const;
    // Connector operations on one block (algorithm of the add-connector tool).
    bool applyToolTo(Tool tool, dvx::Node* block);

    // ---- display frames
    DisplayFrame* displayFrame(dvx::Node* block) const;
    dvx::Node* maximizedBlock() const;
    void maximizeDisplay(dvx::Node* block);
    void restoreDisplay();
    // The system menu of a display block or comment (the caller owns it);
    // the frame's system box and Alt+Space pop it up.
    QMenu* systemMenu(dvx::Node* block);

    // ---- queries (tests, shell)
    // Canvas (viewport) widget that receives the pointer events.
    QWidget* surface() const;
    dvx::Node* blockAt(QPoint p) const;          // topmost block at canvas point
    dvx::Wart* connectorAt(QPoint p) const;
    QPoint connectorTip(const dvx::Wart* w) const;
    QRect connectorRect(const dvx::Wart* w) const;
    // The polyline of the wire ending at input `input` as drawn now (empty
    // when it is not drawn).
    std::vector<QPoint> wirePoints(const dvx::Wart* input) const;
    const CanvasMetrics& metrics() const;
    QPoint scrollPosition() const;
    void scrollBy(int dx, int dy);               // canvas scroll, in pixels

    // Everything the painting function needs for this view now.
    PaintOptions paintOptions() const;

signals:
    // Text for the status line (hints, "Lost block repositioned ...").
    void statusMessage(const QString& text);
    // The block's parameter dialog should open (double/right click, tool 232).
    void blockDialogRequested(dvx::Node* block, bool ctrl);
    // Rename dialog (tool 230, CTRL + double click on a compound).
    void renameRequested(dvx::Node* block);
    // The linearization pick tool chose a connector.
    void connectorPicked(dvx::Wart* connector);
    // A tool ended (the shell unchecks its menu item).
    void toolEnded();
    // The model changed through a gesture (menus and title update).
    void modelChanged();
    // The level shown changed (open or leave a compound): title update.
    void levelChanged();
    // A display block's "Print" entry: that block is to be printed.
    void displayPrintRequested(dvx::Node* block);
    // The zoom factor changed (status line, menus).
    void zoomChanged(double factor);

protected:
    void paintEvent(QPaintEvent*) override;
    void keyPressEvent(QKeyEvent* e) override;
    void resizeEvent(QResizeEvent*) override;
    void scrollContentsBy(int dx, int dy) override;
    bool viewportEvent(QEvent* e) override;

private:
    friend class CanvasController;
    std::unique_ptr<CanvasController> controller_;
};

}  // namespace dvx::ui
