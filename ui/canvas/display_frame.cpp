/*
 * Builds the on-screen frame around a display block: a container that leaves room for connector
 * columns, and inside it a bordered window with a caption bar above a replaceable content widget.
 * Buttons, shortcut and caption presses become signals carrying the block; the maximized state
 * changes when setMaximized() is called, not on the click. The corner drag is different: it
 * resizes this widget at once and reports the final size on release. One event filter serves the
 * caption bar, its label and the content, so the frame sees their events first.
 */
#include "ui/canvas/display_frame.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

#include <cstring>

#include "blocks/plot_record.h"
#include "model/catalogue/block_behavior.h"
#include "model/catalogue/block_type.h"
#include "model/node.h"

namespace dvx::ui {
namespace {
// The sizing corner is a square of twice this value, so 8 by 8 pixels.
constexpr int kBorder = 4;
}

// The window's layout holds the caption bar at index 0 and a stretch at index 1; setContent()
// relies on that order when it takes the stretch out. The style sheet finds the bar by its object
// name, so the name is set before the first setSelected().
DisplayFrame::DisplayFrame(dvx::Node* block, QWidget* parent) : QWidget(parent), block_(block) {
    window_ = new QFrame(this);
    static_cast<QFrame*>(window_)->setFrameStyle(QFrame::Box | QFrame::Plain);
    auto* v = new QVBoxLayout(window_);
    v->setContentsMargins(1, 1, 1, 1);
    v->setSpacing(0);
    titleBar_ = new QWidget(window_);
    titleBar_->setObjectName("displayCaption");
    titleBar_->setAttribute(Qt::WA_StyledBackground, true);
    setSelected(false);
    auto* h = new QHBoxLayout(titleBar_);
    h->setContentsMargins(3, 0, 0, 0);
    h->setSpacing(0);
    auto button = [&](const QString& text, const QString& tip) {
        auto* b = new QToolButton(titleBar_);
        b->setText(text);
        b->setToolTip(tip);
        b->setAutoRaise(true);
        b->setFixedSize(16, 14);
        h->addWidget(b);
        return b;
    };
    QToolButton* system = button(QString::fromUtf8("\u2261"), tr("System Menu"));
    connect(system, &QToolButton::clicked, this,
            [this, system] { emit systemMenuRequested(block_, system->mapToGlobal(QPoint(0, system->height()))); });
    // This context limits the shortcut to the frame that holds the keyboard focus, itself or
    // through a child, so several frames can each own the same key sequence.
    auto* keys = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_Space), this);
    keys->setContext(Qt::WidgetWithChildrenShortcut);
    connect(keys, &QShortcut::activated, this,
            [this] { emit systemMenuRequested(block_, titleBar_->mapToGlobal(QPoint(0, titleBar_->height()))); });
    title_ = new QLabel(caption(), titleBar_);
    h->addWidget(title_, 1);
    QToolButton* print = button("P", tr("Print"));
    connect(print, &QToolButton::clicked, this, [this] { emit printRequested(block_); });
    QToolButton* minimize = button("_", tr("Minimize"));
    connect(minimize, &QToolButton::clicked, this, [this] { emit minimizeRequested(block_); });
    // maximize_ stays null for a strip chart and for a block without a type, so code that uses it
    // must test it first.
    if (block_->blockType && behaviorOf(block_).widget != BlockWidget::stripChartFrame) {
        maximize_ = button(QString::fromUtf8("\u25B2"), tr("Maximize"));
        connect(maximize_, &QToolButton::clicked, this, [this] {
            if (maximized_) emit restoreRequested(block_);
            else emit maximizeRequested(block_);
        });
    }
    QToolButton* close = button(QString::fromUtf8("\u00D7"), tr("Close"));
    connect(close, &QToolButton::clicked, this, [this] { emit closeRequested(block_); });
    titleBar_->setFixedHeight(18);
    v->addWidget(titleBar_);
    v->addStretch(1);
    titleBar_->installEventFilter(this);
    title_->installEventFilter(this);
    setMouseTracking(true);
}

// Checked in order: a non-empty record title wins even for a meter, then the meter's name, then
// the kind's name. The title is read as Latin-1 and its length is bounded by the array, so a title
// that fills it needs no terminating zero; the block name is read as UTF-8.
QString DisplayFrame::caption() const {
    // A plot or strip chart is captioned by its title, a meter by its
    // block name; the kind's name stands in for an empty one.
    if (const PlotRecord* r = plotRecord(block_); r && r->title[0])
        return QString::fromLatin1(r->title, static_cast<int>(strnlen(r->title, sizeof r->title)));
    if (block_->kind == kKindMeter && block_->name && block_->name[0]) return QString::fromUtf8(block_->name);
    if (block_->blockType && block_->blockType->kind == kKindStripChart) return tr("Strip Chart");
    if (block_->kind == kKindMeter) return tr("Meter");
    return tr("Plot");
}

void DisplayFrame::refreshCaption() {
    const QString text = caption();
    // This runs on each paint of the content, so the label is touched only when the text really
    // differs.
    if (title_->text() != text) title_->setText(text);
}

// The frame owns its content: the previous widget is deleted here, and null just removes it.
// Setting a new parent hides a widget, hence the show() at the end.
void DisplayFrame::setContent(QWidget* content) {
    if (content_) delete content_;
    content_ = content;
    if (content_) {
        content_->setParent(window_);
        auto* v = static_cast<QVBoxLayout*>(window_->layout());
        // The content replaces the stretch below the caption.
        if (v->count() > 1) delete v->takeAt(1);
        v->addWidget(content_, 1);
        content_->installEventFilter(this);
        content_->show();
    }
}

void DisplayFrame::setSelected(bool on) {
    // The constructor's call passes false, which selected_ already holds; the empty style sheet is
    // what lets that first call through to set the colours.
    if (on == selected_ && !titleBar_->styleSheet().isEmpty()) return;
    selected_ = on;
    // Navy with white text, or its inverse while selected.
    titleBar_->setStyleSheet(on ? QStringLiteral("#displayCaption { background: #ffff7f; }"
                                                 "QLabel, QToolButton { color: black; background: transparent; "
                                                 "border: none; }")
                                : QStringLiteral("#displayCaption { background: #000080; }"
                                                 "QLabel, QToolButton { color: white; background: transparent; "
                                                 "border: none; }"));
}

void DisplayFrame::setMaximized(bool on) {
    maximized_ = on;
    if (maximize_) maximize_->setText(on ? QString::fromUtf8("\u25BC") : QString::fromUtf8("\u25B2"));
    if (maximize_) maximize_->setToolTip(on ? tr("Restore") : tr("Maximize"));
}

// A column is kept free just on a side that has connectors, and rotation swaps the sides. With
// width 200, column 10 and outputs alone, the window starts at 0 and is 190 wide; rotated, it
// starts at 10. The width never drops below 1, even when the columns take up the whole frame.
void DisplayFrame::layoutToBlock(int connectorColumn) {
    column_ = connectorColumn;
    int left = block_->inputs.curSize > 0 ? connectorColumn : 0;
    int right = block_->outputs.curSize > 0 ? connectorColumn : 0;
    if (block_->flags & kNodeRotated) std::swap(left, right);
    window_->setGeometry(left, 0, std::max(1, width() - left - right), height());
}

bool DisplayFrame::eventFilter(QObject* watched, QEvent* e) {
    // Every drawing of the display brings the caption up to date (the
    // setup dialog and file reading change the title).
    if (watched == content_ && e->type() == QEvent::Paint) refreshCaption();
    // A maximized frame cannot be dragged, so its press goes on to normal handling. The buttons
    // are not filtered and keep their own clicks.
    if ((watched == titleBar_ || watched == title_) && e->type() == QEvent::MouseButtonPress) {
        auto* me = static_cast<QMouseEvent*>(e);
        if (me->button() == Qt::LeftButton && !maximized_) {
            emit dragRequested(block_, me->globalPosition().toPoint());
            return true;
        }
    }
    if ((watched == titleBar_ || watched == title_) && e->type() == QEvent::MouseButtonDblClick) {
        // Goes through the button, so a double click picks maximize or restore by the same test as
        // a click. Without the button the event is swallowed.
        if (maximize_) maximize_->click();
        return true;
    }
    return QWidget::eventFilter(watched, e);
}

void DisplayFrame::mousePressEvent(QMouseEvent* e) {
    // The sizing border: the bottom-right corner area.
    QPoint p = e->position().toPoint();
    if (!maximized_ && p.x() >= width() - 2 * kBorder && p.y() >= height() - 2 * kBorder) {
        sizing_ = true;
        sizeAnchor_ = e->globalPosition().toPoint();
        sizeAtPress_ = size();
        return;
    }
    QWidget::mousePressEvent(e);
}

void DisplayFrame::mouseMoveEvent(QMouseEvent* e) {
    QPoint p = e->position().toPoint();
    if (sizing_) {
        QPoint d = e->globalPosition().toPoint() - sizeAnchor_;
        // The size is worked out from the press, not from the last step, so a pointer that
        // overshoots the minimum and comes back meets the corner again. Pressed at 100 by 80 and
        // moved by (-70, 10), with a smallest size of 60 by 40, the frame becomes 60 by 90.
        resize(std::max(smallest_.width(), sizeAtPress_.width() + d.x()),
               std::max(smallest_.height(), sizeAtPress_.height() + d.y()));
        return;
    }
    // The sizing corner has its own pointer; elsewhere the canvas's shape
    // (up arrow over the connectors) shows through.
    bool corner = p.x() >= width() - 2 * kBorder && p.y() >= height() - 2 * kBorder;
    if (corner && !maximized_) setCursor(Qt::SizeFDiagCursor);
    else unsetCursor();
}

void DisplayFrame::mouseReleaseEvent(QMouseEvent* e) {
    if (sizing_) {
        sizing_ = false;
        emit resizedByUser(block_, size());
        return;
    }
    QWidget::mouseReleaseEvent(e);
}

// Refits the framed window with the last connector column given, so the corner drag keeps the
// connector sides free at every step.
void DisplayFrame::resizeEvent(QResizeEvent*) { layoutToBlock(column_); }

}  // namespace dvx::ui
