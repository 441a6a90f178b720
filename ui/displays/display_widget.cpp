/*
 * Keeps a display window current by running a timer between its show and hide events only, and
 * passes a double click on as a setup request.
 */
#include "ui/displays/display_widget.h"

#include <QScreen>
#include <QTimerEvent>
#include <algorithm>

namespace dvx::ui {

int frameIntervalMs(const QWidget* w) {
    double rate = 60;
    if (w && w->screen() && w->screen()->refreshRate() > 1) rate = w->screen()->refreshRate();
    // Truncated, so 144 Hz gives 6; the floor of 1 rules out a zero interval.
    return std::max(1, static_cast<int>(1000.0 / rate));
}

DisplayWidget::DisplayWidget(dvx::Node* block, QWidget* parent) : QWidget(parent), block_(block) {
    // Qt clears nothing here: paintEvent() must cover the whole widget.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void DisplayWidget::showEvent(QShowEvent*) { frameTimer_.start(frameIntervalMs(this), this); }

void DisplayWidget::hideEvent(QHideEvent*) { frameTimer_.stop(); }

void DisplayWidget::timerEvent(QTimerEvent* e) {
    if (e->timerId() == frameTimer_.timerId())
        refresh();
    else
        QWidget::timerEvent(e);
}

void DisplayWidget::mouseDoubleClickEvent(QMouseEvent*) { emit setupRequested(block_); }

}  // namespace dvx::ui
