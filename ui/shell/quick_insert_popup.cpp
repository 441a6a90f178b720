/*
 * Turns typed text into a block command and hands it out through the signal chosen. Every edit of
 * the field runs fill(), which rebuilds the list, highlights its first row and refits the popup's
 * height; Enter or a click on a row ends in choose(). The keyboard focus stays in the field, so an
 * event filter there moves the highlight for the Up and Down keys. The popup deletes itself once
 * closed, so whoever opens it must not keep the pointer.
 */
#include "ui/shell/quick_insert_popup.h"

#include <QGuiApplication>
#include <algorithm>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QScreen>
#include <QVBoxLayout>

#include "model/catalogue/block_library.h"

namespace dvx::ui {

namespace {
constexpr int kShownRows = 10;
}

QuickInsertPopup::QuickInsertPopup(QWidget* parent) : QFrame(parent, Qt::Popup) {
    setObjectName("QuickInsert");
    setAttribute(Qt::WA_DeleteOnClose);
    setFrameShape(QFrame::StyledPanel);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(3, 3, 3, 3);
    layout->setSpacing(2);
    search_ = new QLineEdit(this);
    search_->setObjectName("QuickInsertSearch");
    search_->setPlaceholderText("Insert block...");
    list_ = new QListWidget(this);
    list_->setObjectName("QuickInsertMatches");
    list_->setFocusPolicy(Qt::NoFocus);
    list_->setUniformItemSizes(true);
    // Long descriptions end in an ellipsis; the name always shows whole.
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->setTextElideMode(Qt::ElideRight);
    layout->addWidget(search_);
    layout->addWidget(list_);
    search_->installEventFilter(this);
    connect(search_, &QLineEdit::textChanged, this, [this] { fill(); });
    connect(search_, &QLineEdit::returnPressed, this, [this] { choose(); });
    connect(list_, &QListWidget::itemClicked, this, [this] { choose(); });
    setFixedWidth(fontMetrics().averageCharWidth() * 60);
    // The connections react only to changes, so the first list and the first height are made here.
    fill();
}

void QuickInsertPopup::fill() {
    list_->clear();
    for (const BlockLibraryEntry& e : rankedLibraryMatches(blockLibrary(), search_->text().toStdString())) {
        QString text = QString::fromStdString(e.caption);
        if (!e.description.empty()) text += QString::fromUtf8(" \u2014 ") + QString::fromStdString(e.description);
        // Giving the list as parent appends the item and hands over ownership; the clear() above
        // deletes the items of the previous search.
        auto* item = new QListWidgetItem(text, list_);
        item->setData(Qt::UserRole, e.command);
        item->setToolTip(QString::fromStdString(e.description));
    }
    if (list_->count()) list_->setCurrentRow(0);
    // As many rows as there are matches, up to ten; one empty row when none.
    const int rows = std::clamp(list_->count(), 1, kShownRows);
    // An empty list has no row to measure, so the font height plus a small margin takes its place.
    const int row = list_->count() ? list_->sizeHintForRow(0) : fontMetrics().height() + 4;
    // The frame counts at top and bottom: 3 matches of 20 pixels with a frame of 1 make 62, and 25
    // matches stop at ten rows, 202.
    list_->setFixedHeight(rows * row + 2 * list_->frameWidth());
    // A shown popup shrinks with its list, too.
    setFixedHeight(sizeHint().height());
}

void QuickInsertPopup::choose() {
    QListWidgetItem* item = list_->currentItem();
    // Enter with no match does nothing and leaves the popup open for another search.
    if (!item) return;
    const int command = item->data(Qt::UserRole).toInt();
    // Closed before the signal, so receivers act with the popup out of the way. The deletion on
    // close is deferred to the event loop, so the object still exists for the emit; the command
    // was read beforehand.
    close();
    emit chosen(command);
}

bool QuickInsertPopup::eventFilter(QObject* watched, QEvent* event) {
    if (watched == search_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if ((key == Qt::Key_Down || key == Qt::Key_Up) && list_->count()) {
            const int row = list_->currentRow() + (key == Qt::Key_Down ? 1 : -1);
            // The highlight stops at both ends instead of wrapping: Up on row 0 gives -1, which
            // becomes 0.
            list_->setCurrentRow(std::clamp(row, 0, list_->count() - 1));
            return true;
        }
    }
    return QFrame::eventFilter(watched, event);
}

void QuickInsertPopup::popUpAt(QPoint global) {
    QPoint at = global;
    if (const QScreen* s = QGuiApplication::screenAt(global)) {
        const QRect free = s->availableGeometry();
        // fill() and the constructor have fixed the size, so width and height are valid before the
        // popup is shown. On a screen from 0 to 1919 a popup 300 wide asked for at 1800 moves to
        // 1619. The max keeps the upper bound from falling below the lower one, which std::clamp
        // does not allow, when the popup is larger than the screen.
        at.setX(std::clamp(at.x(), free.left(), std::max(free.left(), free.right() - width())));
        at.setY(std::clamp(at.y(), free.top(), std::max(free.top(), free.bottom() - height())));
    }
    move(at);
    show();
    search_->setFocus();
}

}  // namespace dvx::ui
