// The window of a strip chart: a plot whose time axis scrolls. The history
// of "Total Scrollable Time Width" seconds is kept as a picture, of which
// the window shows "Display Window Time Width" seconds right of a fixed
// Y-axis column; a horizontal scroll bar moves over it.
//
// While a run records, new samples are drawn on the history; when the
// newest comes within 10 pixels of the visible right end the view scrolls
// so that it sits at two thirds of the visible width. A history shorter
// than the run then discards its oldest pixels.
#pragma once

#include <QImage>
#include <QWidget>
#include <utility>

#include "ui/displays/display_style.h"
#include "ui/displays/display_widget.h"
#include "ui/displays/plot_painter.h"
#include "ui/displays/strip_layout.h"

class QScrollBar;

namespace dvx {
struct Node;
}

namespace dvx::ui {

class StripChartWidget : public DisplayWidget {
    Q_OBJECT
public:
    StripChartWidget(dvx::Node* block, QWidget* parent = nullptr);

    void setDisplayStyle(const DisplayStyle& style);

    // Re-runs the layout (window size, widths, font); false when the
    // history does not fit (a warning was shown, a run stopped).
    bool relayout(bool keepScroll);
    // Brings the pictures up to date with the record.
    bool refresh() override;

    const StripLayout& layout() const { return layout_; }
    int scrollPosition() const;
    // A scroll request in pixels, as the scroll bar's handling makes it
    // (`fromScrollBar`: a request past the maximum is ignored).
    // `forNewSamples`: the automatic scroll that follows newly drawn
    // samples; it may discard history even once the run has reached its end,
    // because the samples it follows were recorded before the end (the
    // window is refreshed once per frame, a fast run in a single one).
    void scrollTo(int position, bool fromScrollBar, bool forNewSamples = false);
    // Pixels per second of the history.
    double pixelsPerSecond() const;
    // The times at the left and right ends of the visible plot area.
    std::pair<double, double> visibleTimes() const;
    // The window as the user sees it now.
    QImage snapshot();
    const QImage& history() const { return history_; }
    int plotLeft() const { return left_; }

    // "Read Coordinates": a crosshair and the readout line follow the
    // pointer over the visible area until the next press.
    void startReadout();
    bool readingOut() const { return readout_; }
    QString readoutLine() const { return readoutText_; }
    void pointerMove(QPoint at);
    void pointerPress(QPoint at);


protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;

private:
    void measure();
    bool fullDrawing();
    void drawSamples(QPainter& p, int trace, std::int32_t from, std::int32_t to);
    double sampleX(std::int32_t index) const;
    double sampleY(double value) const;
    void autoScroll();
    void paintInto(QPainter& p);

    DisplayStyle style_;
    QScrollBar* scrollBar_;
    StripLayout layout_;
    QImage history_;        // the scrolling part: picture width x plot height
    AxisMap yAxis_;
    int left_ = 0;          // plot-area left edge (Y-axis column width)
    int top_ = 0;           // plot-area top and bottom, window coordinates
    int bottom_ = 0;
    bool stale_ = true;
    bool failed_ = false;
    bool readout_ = false;
    QPoint pointer_;
    QString readoutText_;
};

}  // namespace dvx::ui
