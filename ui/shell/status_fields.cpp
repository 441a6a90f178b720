/*
 * Geometry and content are kept apart: layoutFields turns the current font into label and box
 * rectangles, and painting, size hints and partial repaints work from those stored rectangles.
 * Values are not stored here, so a changed value appears only once its field is repainted. The
 * rectangles depend on the font and are computed at construction and again on each font change.
 */
#include "ui/shell/status_fields.h"

#include <QEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>
#include <algorithm>

#include "model/shell_state.h"
#include "app/status_bar.h"
#include "engine/run_state.h"
#include "engine/sim_settings.h"
#include "model/model_state.h"

namespace dvx::ui {

namespace {

// Six significant digits at most, trailing zeros dropped: 0.50 gives "0.5", 1234567 gives
// "1.23457e+06".
QString number(double value) { return QString::asprintf("%g", value); }

// The longest text "%g" gives for a time: six digits, a sign and a
// three-digit exponent. The Time field is at least this wide, so that a
// long run's time ("1.38569e+06") is shown whole.
constexpr const char* kLongestTimeSample = "-8.88888e-888 ";

}  // namespace

StatusFields::StatusFields(QWidget* parent) : QWidget(parent) {
    setObjectName("statusFields");
    layoutFields();
}

QString StatusFields::valueText(int kind) {
    const SimSettings& s = simSettings();
    switch (kind) {
    case kStatusBlocks: return QString::asprintf("%d", blockCount());
    case kStatusRange: return number(s.startTime) + " : " + number(s.endTime);
    case kStatusStep: return number(s.stepSize);
    case kStatusTime: return number(statusTimeValue(s.startTime, runState().simTime, s.stepSize));
    case kStatusMethod: {
        // A null name leaves the method's box empty.
        const char* name = methodShortName(s.method);
        return name ? QString::fromUtf8(name) : QString();
    }
    default: return {};
    }
}

void StatusFields::layoutFields() {
    const QFontMetrics fm(font());
    // Height: 1.5 x text height plus the external leading.
    height_ = (fm.height() * 3) / 2 + fm.leading();
    // With a text height of 16 and no leading, height_ is 24, the box 20 and top (24 - 20) / 2 + 1
    // = 3, clear of the edge lines in rows 0 and 1.
    const int boxHeight = fm.height() + 4;
    const int top = (height_ - boxHeight) / 2 + 1;
    int x = kFirstLabelOffset;
    for (int kind = 0; kind < kStatusFieldCount; ++kind) {
        const StatusFieldLayout& f = statusFieldLayout(kind);
        if (kind > 0) x += kLabelGap;
        const int labelWidth = fm.horizontalAdvance(QString::fromUtf8(f.label));
        labels_[kind] = QRect(x, top, labelWidth, boxHeight);
        x += labelWidth;
        int sampleWidth = fm.horizontalAdvance(QString::fromUtf8(f.widthSample));
        if (kind == kStatusTime) sampleWidth = std::max(sampleWidth, fm.horizontalAdvance(kLongestTimeSample));
        const int boxWidth = sampleWidth + 4;
        values_[kind] = QRect(x, top, boxWidth, boxHeight);
        x += boxWidth;
    }
    // The size hint comes from the rectangles just set, so the parent layout must be told to ask
    // for it again.
    updateGeometry();
}

// An index outside 0 to 4 falls back to field 0, which keeps the array access in bounds.
QRect StatusFields::valueRect(int kind) const { return values_[kind < 0 || kind > 4 ? 0 : kind]; }
QRect StatusFields::labelRect(int kind) const { return labels_[kind < 0 || kind > 4 ? 0 : kind]; }

void StatusFields::invalidate(int kind) {
    // A kind outside the fields, such as -1, repaints the whole widget.
    if (kind < 0 || kind >= kStatusFieldCount) {
        update();
        return;
    }
    update(valueRect(kind));
}

QSize StatusFields::sizeHint() const { return {values_[4].right() + kFirstLabelOffset, height_}; }

void StatusFields::changeEvent(QEvent* e) {
    if (e->type() == QEvent::FontChange) layoutFields();
    QWidget::changeEvent(e);
}

void StatusFields::paintEvent(QPaintEvent* e) {
    QPainter p(this);
    const QRect dirty = e->rect();
    // The raised edge along the top of the bar.
    if (dirty.top() <= 1) {
        p.setPen(palette().color(QPalette::Mid));
        p.drawLine(0, 0, width() - 1, 0);
        p.setPen(palette().color(QPalette::Light));
        p.drawLine(0, 1, width() - 1, 1);
    }
    for (int kind = 0; kind < kStatusFieldCount; ++kind) {
        // After invalidate(kind) the dirty area is normally one value box, so the other fields are
        // skipped and their values not formatted.
        if (!dirty.intersects(labels_[kind]) && !dirty.intersects(values_[kind])) continue;
        const StatusFieldLayout& f = statusFieldLayout(kind);
        p.setPen(palette().color(QPalette::WindowText));
        p.drawText(labels_[kind], Qt::AlignLeft | Qt::AlignVCenter, QString::fromUtf8(f.label));
        QStyleOptionFrame frame;
        frame.initFrom(this);
        // Must follow initFrom, which sets the rectangle to the whole widget.
        frame.rect = values_[kind];
        frame.lineWidth = 1;
        frame.state |= QStyle::State_Sunken;
        style()->drawPrimitive(QStyle::PE_Frame, &frame, &p, this);
        const Qt::Alignment align = f.alignment == FieldAlignment::kRight ? Qt::AlignRight : Qt::AlignHCenter;
        // The insets keep the text off the frame, which is drawn first.
        p.drawText(values_[kind].adjusted(2, 0, -3, 0), align | Qt::AlignVCenter, valueText(kind));
    }
}

}  // namespace dvx::ui
