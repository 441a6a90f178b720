// The status bar's five fields: Blocks, Range, Step, Time and the method,
// each a label followed by a sunken value box as wide as its sample text,
// laid out from the left (the first label 4 pixels in, each later label 14
// pixels after the previous box). Values are read from the model when a
// field is painted; invalidate(kind) repaints one field.
#pragma once

#include <QRect>
#include <QString>
#include <QWidget>

namespace dvx::ui {

class StatusFields : public QWidget {
    Q_OBJECT
public:
    explicit StatusFields(QWidget* parent = nullptr);

    // The text field `kind` shows now.
    static QString valueText(int kind);

    // The value box of field `kind` in this widget's coordinates.
    QRect valueRect(int kind) const;
    QRect labelRect(int kind) const;

    void invalidate(int kind);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override;
    void changeEvent(QEvent*) override;

private:
    void layoutFields();

    QRect labels_[5];
    QRect values_[5];
    int height_ = 0;
};

}  // namespace dvx::ui
