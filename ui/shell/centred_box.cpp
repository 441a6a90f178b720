/*
 * Moves a box to the middle of its window by watching both with one event filter. The box is
 * centred when it is shown or resized and when the window moves or is resized, so a box the user
 * drags stays put until then. A null over_ marks an object that does nothing.
 */
#include "ui/shell/centred_box.h"

#include <QEvent>
#include <QScreen>
#include <algorithm>

namespace dvx::ui {

QPoint centredPosition(QSize boxSize, const QRect& over, const QRect& screen) {
    // center() rounds down: for x from 0 to 99 it gives 49, so 1 is added, and a box 40 wide lands
    // at 30 with 30 free on each side.
    QPoint at = over.center() - QPoint(boxSize.width() / 2, boxSize.height() / 2) + QPoint(1, 1);
    if (screen.isValid()) {
        // std::clamp needs low <= high, so a box wider than the screen is left unclamped.
        if (boxSize.width() <= screen.width())
            at.setX(std::clamp(at.x(), screen.left(), screen.right() + 1 - boxSize.width()));
        if (boxSize.height() <= screen.height())
            at.setY(std::clamp(at.y(), screen.top(), screen.bottom() + 1 - boxSize.height()));
    }
    return at;
}

CentredBox::CentredBox(QWidget* box, QWidget* over) : box_(box), over_(over ? over->window() : nullptr) {
    if (!box_ || !over_ || over_ == box_) {
        over_ = nullptr;
        return;
    }
    box_->installEventFilter(this);
    over_->installEventFilter(this);
}

CentredBox::~CentredBox() {
    if (!over_) return;
    over_->removeEventFilter(this);
    if (box_) box_->removeEventFilter(this);
    if (over_->isVisible() && !over_->isMinimized()) over_->activateWindow();
}

bool CentredBox::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type t = event->type();
    if (watched == box_ && (t == QEvent::Show || t == QEvent::Resize)) centre();
    else if (watched == over_ && (t == QEvent::Move || t == QEvent::Resize)) centre();
    return false;
}

void CentredBox::centre() {
    if (!box_ || !over_ || !box_->isVisible()) return;
    QScreen* screen = over_->screen();
    const QRect free = screen ? screen->availableGeometry() : QRect();
    box_->move(centredPosition(box_->frameGeometry().size(), over_->frameGeometry(), free));
}

}  // namespace dvx::ui
