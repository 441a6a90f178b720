// What the windows of the plot, strip chart and meter blocks share: the
// block shown, a refresh at every screen frame while the window is shown,
// and the setup request of a double click.
#pragma once

#include <QBasicTimer>
#include <QWidget>
#include <string>

#include "ui/displays/display_style.h"

namespace dvx {
struct Node;
}

namespace dvx::ui {

class DisplayWidget : public QWidget {
    Q_OBJECT
public:
    DisplayWidget(dvx::Node* block, QWidget* parent);
    dvx::Node* block() const { return block_; }
    // Brings the window up to date with the block's record; true when
    // anything was drawn.
    virtual bool refresh() = 0;

signals:
    // The setup dialog is wanted (a double click; a plot keeps it for
    // outside a zoom).
    void setupRequested(dvx::Node* block);

protected:
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    void timerEvent(QTimerEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;

    // Brings `style` up to the screen's style (the diagram font, 18 points
    // while the display is maximized, Color Display, the user colours);
    // true when it changed. A style given with fixStyle stays.
    bool followScreenStyle(DisplayStyle& style);
    // The style was given from outside (reference renderings, printing).
    void fixStyle() { styleFixed_ = true; }
    // The display's frame is maximized on the canvas.
    bool maximizedOnCanvas() const;

    dvx::Node* const block_;

private:
    QBasicTimer frameTimer_;
    bool styleFixed_ = false;
    std::string styleKey_;
};

// Frame interval of the screen the widget is on, in milliseconds (16 for 60 Hz).
int frameIntervalMs(const QWidget* w);

}  // namespace dvx::ui
