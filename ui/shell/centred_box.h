// Keeps a message box centred over the window it belongs to: when the box
// is shown, and again whenever that window moves or changes size while
// the box is open (a box raised at start-up comes up before the window
// manager has maximized the frame). When the box closes, the window gets
// the keyboard back: some window managers give the focus to the desktop
// instead, and the keys typed next would go nowhere.
#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

namespace dvx::ui {

// Where a box of `boxSize` (with its frame) goes to be centred over
// `over` (a frame geometry), kept inside `screen` when it fits.
QPoint centredPosition(QSize boxSize, const QRect& over, const QRect& screen);

class CentredBox : public QObject {
public:
    // `box` is centred over `over`'s top-level window for the lifetime of
    // this object, which then activates that window again.
    CentredBox(QWidget* box, QWidget* over);
    ~CentredBox() override;
    CentredBox(const CentredBox&) = delete;
    CentredBox& operator=(const CentredBox&) = delete;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void centre();
    QPointer<QWidget> box_;
    QPointer<QWidget> over_;
};

}  // namespace dvx::ui
