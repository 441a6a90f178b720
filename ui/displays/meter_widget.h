// The window of a meter block: up to eight inputs side by side, each a
// gauge with a needle or a vertical bar.
//
// The face is kept as a picture. At each screen frame the widget looks at
// the stored values: a gauge's needle at the previous value is drawn again
// in exclusive-or mode (which erases it) and the new needle drawn; a bar
// gets only the band between the previous and the new height filled (the
// port brush when rising, the background when falling).
#pragma once

#include <QImage>
#include <QWidget>

#include "ui/displays/display_style.h"
#include "ui/displays/display_widget.h"

namespace dvx {
struct Node;
}

namespace dvx::ui {

// Where meter i of the face lies in a drawing of `rect`.
struct MeterGeometry {
    QRect column;
    double x0 = 0;          // gauge: left end of the scale
    double length = 0;      // gauge: scale length in pixels
    double scale = 1;       // pixels per unit
    int scaleY = 0;         // gauge: height of the scale line
    QPointF pivot;          // gauge: centre of the pivot
    QRect bar;              // bar: the band the bar fills (full scale)
};

MeterGeometry meterGeometry(const dvx::Node* block, int i, QRect rect, const DisplayStyle& style);
// The tip of the needle of a gauge for `value` (clamped to the bounds).
QPointF needleTip(const dvx::Node* block, int i, const MeterGeometry& g, double value);
// The top of a bar for `value` (clamped), in pixels.
int barTop(const dvx::Node* block, int i, const MeterGeometry& g, double value);

// The full drawing of the face with every needle or bar at its value.
void paintMeter(QPainter& p, const dvx::Node* block, QRect rect, const DisplayStyle& style);

class MeterWidget : public DisplayWidget {
    Q_OBJECT
public:
    MeterWidget(dvx::Node* block, QWidget* parent = nullptr);
    void setDisplayStyle(const DisplayStyle& style);
    // Brings the face up to date; true when anything was drawn.
    bool refresh() override;
    const QImage& picture() const { return picture_; }


protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void fullDrawing();

    DisplayStyle style_;
    QImage picture_;
    bool stale_ = true;
};

}  // namespace dvx::ui
