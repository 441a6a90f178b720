// The window of a plot block: a retained picture of the last full drawing
// to which new samples are added, the crosshair readout and the zoom
// gestures.
//
// The widget reads the plot record at most once per screen frame (a timer
// at the screen's refresh rate, while it is shown): when the record asks for
// a full drawing it redraws its picture, otherwise it draws only the samples
// recorded since the last look. So a run costs the same however fast it
// steps, and a hidden or absent window costs nothing.
#pragma once

#include <QPixmap>
#include <QWidget>

#include "ui/displays/display_style.h"
#include "ui/displays/display_widget.h"
#include "ui/displays/plot_painter.h"

namespace dvx {
struct Node;
}

namespace dvx::ui {

class PlotWidget : public DisplayWidget {
    Q_OBJECT
public:
    enum class PointerMode { none, readout, zoom };

    PlotWidget(dvx::Node* block, QWidget* parent = nullptr);

    void setDisplayStyle(const DisplayStyle& style);
    const DisplayStyle& displayStyle() const { return style_; }

    // Brings the picture up to date with the record (the frame timer calls
    // it; tests call it directly). Returns true when anything was drawn.
    bool refresh() override;
    // Forces a full drawing at the next refresh.
    void invalidatePicture();

    // "Read Coordinates": the crosshair follows the pointer until a press.
    void startReadout();
    PointerMode pointerMode() const { return mode_; }
    QString readout() const { return readout_; }
    const PlotGeometry& geometry() const { return geometry_; }
    const QPixmap& picture() const { return picture_; }

    // Pointer gestures in widget coordinates, as the mouse events give them
    // (public so that the frame and the tests drive the same paths).
    void pointerPress(QPoint at, Qt::MouseButton button, Qt::KeyboardModifiers modifiers);
    void pointerMove(QPoint at);
    void pointerRelease(QPoint at, Qt::MouseButton button);
    void pointerDoubleClick(QPoint at);


protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;

private:
    void fullDrawing();
    void endPointerMode();
    void applyZoom(QPoint release);
    void restoreZoom();

    DisplayStyle style_;
    QPixmap picture_;
    PlotGeometry geometry_;
    PointerMode mode_ = PointerMode::none;
    QPoint pointer_;
    QPoint anchor_;
    QString readout_;
    bool pictureStale_ = true;
};

}  // namespace dvx::ui
