// The dialogs that change how the whole canvas looks:
//   "Fonts"        the diagram font's face and size (2..60 points) and the
//                  "text" colour; OK stores the size as -points, measures
//                  the metrics again and writes "font" and "fontSize"
//   "Colors"       the four user colours against the 16-colour palette; the
//                  swatch of the chosen name's colour is marked with an
//                  inverted 3-pixel frame; OK stores the marked colour for
//                  that name and writes it under the name
//   "Preferences"  the nine switches (bit 7 has no control) and "Auto
//                  Connect Radius:"; OK writes "stateFlags" and "cxRadius"
// Each run function returns true when OK changed something; the caller then
// re-applies the appearance to the canvas.
#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QSpinBox;

namespace dvx::ui {

class FontsDialog : public QDialog {
    Q_OBJECT
public:
    explicit FontsDialog(QWidget* parent = nullptr);
    QComboBox* faceBox() const { return face_; }
    QSpinBox* sizeBox() const { return size_; }
    QComboBox* colourBox() const { return colour_; }
    // OK: applies and writes the choice.
    void apply();

private:
    void updateSample();
    QComboBox* face_;
    QSpinBox* size_;
    QComboBox* colour_;
    QLabel* sample_;
};

class ColourSwatch : public QAbstractButton {
    Q_OBJECT
public:
    ColourSwatch(const QColor& colour, QWidget* parent);
    QColor colour() const { return colour_; }
    QSize sizeHint() const override { return {28, 22}; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QColor colour_;
};

class ColoursDialog : public QDialog {
    Q_OBJECT
public:
    explicit ColoursDialog(QWidget* parent = nullptr);
    QListWidget* names() const { return names_; }
    ColourSwatch* swatch(int index) const { return swatches_[index]; }
    // The marked swatch, -1 when none (the colour is not in the palette).
    int markedSwatch() const;
    void apply();

private:
    void nameChosen(int row);
    QListWidget* names_;
    ColourSwatch* swatches_[16];
};

constexpr int kPreferenceSwitchCount = 9;
// The check-box text of switch `bit` ("" for bit 7).
const char* preferenceLabel(int bit);

class PreferencesDialog : public QDialog {
    Q_OBJECT
public:
    explicit PreferencesDialog(QWidget* parent = nullptr);
    // The check box of switch `bit` (null for bit 7).
    QCheckBox* switchBox(int bit) const { return boxes_[bit]; }
    QLineEdit* radiusField() const { return radius_; }
    // OK: stores in the view settings and writes "stateFlags" and
    // "cxRadius"; false when nothing changed.
    bool apply();

private:
    QCheckBox* boxes_[9] = {};
    QLineEdit* radius_;
};

// Start-up: the diagram font from "font" and "fontSize" (missing keys keep
// the defaults).
void loadStoredDiagramFont();

bool runFontsDialog(QWidget* parent);
bool runColoursDialog(QWidget* parent);
bool runPreferencesDialog(QWidget* parent);

}  // namespace dvx::ui
