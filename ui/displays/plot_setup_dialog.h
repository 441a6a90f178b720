// "Plot Setup" (plots) and "Strip Chart Setup" (strip charts): every
// setting of the plot record, edited on a copy of the bounds and written
// back on OK. "Plot Labels" edits the four trace labels.
//
// Enabling rules while the dialog is open: "Frequency Domain" only without
// XY and Over Plot; "XY Plot" only without the frequency view; "Over Plot"
// only without the frequency view and while no simulation runs; "Plot
// Count" only with Over Plot; "Marker Count" only with markers; an "X Axis"
// button only in XY mode and when its input is connected or has samples.
// "Log Y" and "Decibel Y" clear each other, as do "Point Plot" and
// "Discrete Plot".
#pragma once

#include <QDialog>

#include "blocks/plot_record.h"

class QCheckBox;
class QLineEdit;
class QRadioButton;
class QPushButton;

namespace dvx {
struct Node;
}

namespace dvx::ui {

class PlotLabelsDialog : public QDialog {
    Q_OBJECT
public:
    PlotLabelsDialog(dvx::Node* block, QWidget* parent = nullptr);
    void accept() override;

private:
    dvx::Node* block_;
    QLineEdit* inputs_[kPlotTraces];
};

class PlotSetupDialog : public QDialog {
    Q_OBJECT
public:
    PlotSetupDialog(dvx::Node* block, QWidget* parent = nullptr);

    // OK: stores everything (a strip chart refuses a displayed width wider
    // than the total width and stays open).
    void accept() override;
    // True when the dialog was closed by "Read Coordinates".
    bool readCoordinatesRequested() const { return readCoordinates_; }
    bool isStripChart() const { return strip_; }

signals:
    void helpRequested(dvx::Node* block);

private:
    void updateEnabling();
    void showBounds();
    bool readBounds();
    void xyToggled(bool on);
    void xAxisChosen(int trace);
    void frequencyToggled(bool on);
    void overPlotToggled(bool on);
    void exclusive(QCheckBox* ticked, QCheckBox* other);
    QCheckBox* check(const char* text, const char* name);
    QLineEdit* edit(const char* name, int maxLength);

    dvx::Node* block_;
    bool strip_;
    bool readCoordinates_ = false;
    bool savedLogY_ = false;
    Bounds shownX_{}, shownY_{}, otherX_{}, otherY_{};

    QCheckBox* fixed_ = nullptr;
    QCheckBox* frequency_ = nullptr;
    QCheckBox* overPlot_ = nullptr;
    QLineEdit* plotCount_ = nullptr;
    QCheckBox* markers_ = nullptr;
    QLineEdit* markerCount_ = nullptr;
    QCheckBox* xy_ = nullptr;
    QRadioButton* xAxis_[kPlotTraces] = {};
    QCheckBox* logX_ = nullptr;
    QCheckBox* logY_ = nullptr;
    QCheckBox* decibel_ = nullptr;
    QCheckBox* grid_ = nullptr;
    QCheckBox* points_ = nullptr;
    QCheckBox* discrete_ = nullptr;
    QLineEdit* title_ = nullptr;
    QLineEdit* subtitle_ = nullptr;
    QLineEdit* xLabel_ = nullptr;
    QLineEdit* yLabel_ = nullptr;
    QLineEdit* maxPoints_ = nullptr;
    QLineEdit* xUpper_ = nullptr;
    QLineEdit* xLower_ = nullptr;
    QLineEdit* yUpper_ = nullptr;
    QLineEdit* yLower_ = nullptr;
    QLineEdit* displayedWidth_ = nullptr;
    QLineEdit* totalWidth_ = nullptr;
    QString savedXLabelText_;
};

// A number typed in a dialog field: "e", "pi" or the text's leading decimal
// number (0 when there is none).
double fieldNumber(const QString& text);
QString fieldText(double value);

}  // namespace dvx::ui
