/*
 * Runs the shared life of a display window: showing it starts a frame timer, each tick calls the
 * subclass's refresh(), and hiding it stops the timer. followScreenStyle() lets a subclass rebuild
 * its style only when a setting it depends on has changed.
 */
#include "ui/displays/display_widget.h"

#include <QScreen>
#include <QTimerEvent>
#include <algorithm>

#include "files/diagram_font.h"
#include "ui/canvas/display_frame.h"
#include "ui/canvas/draw_resources.h"
#include "ui/canvas/view_settings.h"

namespace dvx::ui {

int frameIntervalMs(const QWidget* w) {
    double rate = 60;
    if (w && w->screen() && w->screen()->refreshRate() > 1) rate = w->screen()->refreshRate();
    // 60 Hz gives 1000 / 60 = 16 after truncation; the floor of 1 keeps rates above 1000 Hz from
    // giving 0.
    return std::max(1, static_cast<int>(1000.0 / rate));
}

DisplayWidget::DisplayWidget(dvx::Node* block, QWidget* parent) : QWidget(parent), block_(block) {
    // Qt no longer clears the background, so a subclass must paint its whole area.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

bool DisplayWidget::maximizedOnCanvas() const {
    for (const QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (auto* frame = qobject_cast<const DisplayFrame*>(w)) return frame->maximized();
    return false;
}

bool DisplayWidget::followScreenStyle(DisplayStyle& style) {
    if (styleFixed_) return false;
    // What the screen style depends on, as one text compared per look.
    const bool maximized = maximizedOnCanvas();
    const ViewSettings& v = viewSettings();
    std::string key = std::to_string(maximized) + '|' + std::to_string(diagramFont().sizeValue) + '|' +
                      diagramFont().face + '|' + std::to_string(v.has(kPrefColorDisplay)) +
                      std::to_string(v.widePens);
    const UserColours& colours = currentUserColours();
    for (int i = 0; i < kUserColourCount; ++i)
        key += '|' + std::to_string(colours.colour(static_cast<UserColour>(i)).rgb());
    // styleKey_ starts empty and a built key never is, so the first call gets a style unless it
    // was fixed.
    if (key == styleKey_) return false;
    styleKey_ = std::move(key);
    style = screenDisplayStyle(maximized ? kMaximizedDisplayFontSize : 0);
    return true;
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
