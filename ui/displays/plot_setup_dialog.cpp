/*
 * Runs the setup dialogs of a plot or strip chart: the fields are filled from the PlotRecord and,
 * on OK, collected into one change passed to applyNew. Whether the block is a strip chart is
 * settled at construction and decides which widgets exist, so later code tests strip_ or the
 * widget pointer before using them. Bounds are kept in two pairs, the shown one and the other one,
 * which swap when XY Plot is toggled; the fields must be read into the shown pair before each
 * swap. Two things take effect without waiting for OK: toggling Over Plot changes the record's
 * buffers, and the labels dialog applies its own change. The number parsing and formatting here
 * also serve the meter dialog.
 */
#include "ui/displays/plot_setup_dialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>
#include <array>
#include <string>
#include <cmath>
#include <cstdlib>

#include "blocks/plot_axis.h"
#include "engine/run_control.h"
#include "model/node.h"
#include "model/util/host.h"
#include "ui/displays/display_setup_edits.h"

namespace dvx::ui {

namespace {

constexpr const char* kWidthMessage = "Total scrollable width must equal or\nexceed displayed width.";

// Only equal bounds count as empty; reversed ones do not.
bool isEmpty(const Bounds& b) { return b.lower == b.upper; }

}  // namespace

// Reads a number leniently and reports no error. strtod takes the longest numeric start, so
// "12abc" gives 12, "1E3" gives 1000, and an empty field or plain words give 0. The names e and pi
// count only when they are the whole text: "2pi" gives 2.
double fieldNumber(const QString& text) {
    const QString t = text.trimmed().left(64).toLower();
    if (t == "e") return 2.718281828;
    if (t == "pi") return 3.141592653589793;
    const QByteArray bytes = t.toLatin1();
    return std::strtod(bytes.constData(), nullptr);
}

// Fourteen significant digits hide binary rounding noise, so 0.1 + 0.2 shows as 0.3. The cost is
// that a value such as 1/3 comes back from its field slightly changed.
QString fieldText(double value) { return QString::number(value, 'g', 14); }

PlotLabelsDialog::PlotLabelsDialog(Node* block, QWidget* parent) : QDialog(parent), block_(block) {
    setWindowTitle("Plot Labels");
    auto* form = new QFormLayout;
    const PlotRecord* r = plotRecord(block);
    for (int i = 0; i < kPlotTraces; ++i) {
        // Created without a parent; installing the layout on the dialog below makes the dialog own
        // these fields.
        inputs_[i] = new QLineEdit(r ? QString::fromLatin1(r->traces[i].label) : QString());
        inputs_[i]->setMaxLength(kPlotLabelCapacity - 1);
        inputs_[i]->setObjectName(QStringLiteral("input%1").arg(i + 1));
        form->addRow(QStringLiteral("Input #%1:").arg(i + 1), inputs_[i]);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* v = new QVBoxLayout(this);
    v->addLayout(form);
    v->addWidget(buttons);
}

void PlotLabelsDialog::accept() {
    std::array<std::string, kPlotTraces> labels;
    for (int i = 0; i < kPlotTraces; ++i) labels[i] = inputs_[i]->text().toLatin1().toStdString();
    // Applied as a change of its own, so cancelling the setup dialog that opened this one does not
    // take the labels back.
    applyNew<PlotLabelsChange>(block_, std::move(labels));
    QDialog::accept();
}

QCheckBox* PlotSetupDialog::check(const char* text, const char* name) {
    auto* c = new QCheckBox(QString::fromLatin1(text), this);
    c->setObjectName(QString::fromLatin1(name));
    return c;
}

QLineEdit* PlotSetupDialog::edit(const char* name, int maxLength) {
    auto* e = new QLineEdit(this);
    e->setObjectName(QString::fromLatin1(name));
    e->setMaxLength(maxLength);
    return e;
}

// Works in a fixed order: create and lay out the widgets, copy the record's settings into them,
// and only then connect the toggles. Without a record it stops after the layout, leaving the
// fields empty and the toggles unconnected.
PlotSetupDialog::PlotSetupDialog(Node* block, QWidget* parent)
    : QDialog(parent), block_(block), strip_(dvx::isStripChart(plotRecord(block))) {
    const PlotRecord* r = plotRecord(block);
    setWindowTitle(strip_ ? "Strip Chart Setup" : "Plot Setup");
    setObjectName(strip_ ? "stripChartBox" : "plotDBox15");

    // In the plot form the X shortcut belongs to XY Plot, so Fixed Bounds takes E there.
    fixed_ = check(strip_ ? "Fi&xed Bounds" : "Fix&ed Bounds", "fixedBounds");
    frequency_ = check("&Frequency Domain", "frequencyDomain");
    markers_ = check("Geometric Mar&kers", "markers");
    markerCount_ = edit("markerCount", 6);
    logY_ = check("L&og Y", "logY");
    grid_ = check("G&rid Lines", "gridLines");
    points_ = check("&Point Plot", "pointPlot");
    discrete_ = check("&Discrete Plot", "discretePlot");
    title_ = edit("title", kPlotTextCapacity - 1);
    subtitle_ = edit("subtitle", kPlotTextCapacity - 1);
    xLabel_ = edit("xLabel", kPlotTextCapacity - 1);
    yLabel_ = edit("yLabel", kPlotTextCapacity - 1);
    yUpper_ = edit("yUpper", 64);
    yLower_ = edit("yLower", 64);

    auto* options = new QGridLayout;
    int row = 0;
    options->addWidget(fixed_, row, 0);
    options->addWidget(frequency_, row++, 1);
    auto* markerRow = new QHBoxLayout;
    markerRow->addWidget(markers_);
    auto* markerLabel = new QLabel("&Marker Count:", this);
    markerLabel->setBuddy(markerCount_);
    markerRow->addWidget(markerLabel);
    markerRow->addWidget(markerCount_);
    options->addLayout(markerRow, row++, 0, 1, 2);
    if (!strip_) {
        overPlot_ = check("O&ver Plot", "overPlot");
        plotCount_ = edit("plotCount", 4);
        xy_ = check("&XY Plot", "xyPlot");
        logX_ = check("Lo&g X", "logX");
        decibel_ = check("Deci&bel Y", "decibelY");
        maxPoints_ = edit("maxPoints", 10);
        xUpper_ = edit("xUpper", 64);
        xLower_ = edit("xLower", 64);
        auto* overRow = new QHBoxLayout;
        overRow->addWidget(overPlot_);
        auto* countLabel = new QLabel("Plot Cou&nt:", this);
        countLabel->setBuddy(plotCount_);
        overRow->addWidget(countLabel);
        overRow->addWidget(plotCount_);
        options->addLayout(overRow, row++, 0, 1, 2);
        auto* xyRow = new QHBoxLayout;
        xyRow->addWidget(xy_);
        auto* axisBox = new QGroupBox("X Axis", this);
        auto* axisRow = new QHBoxLayout(axisBox);
        auto* group = new QButtonGroup(this);
        for (int i = 0; i < kPlotTraces; ++i) {
            xAxis_[i] = new QRadioButton(QString::number(i + 1), axisBox);
            xAxis_[i]->setObjectName(QStringLiteral("xAxis%1").arg(i + 1));
            // The id is the 0-based trace index that xAxisChosen receives; the caption is one
            // higher.
            group->addButton(xAxis_[i], i);
            axisRow->addWidget(xAxis_[i]);
        }
        // idClicked follows a user's click only, so checking the record's trace further down does
        // not recompute the bounds.
        connect(group, &QButtonGroup::idClicked, this, &PlotSetupDialog::xAxisChosen);
        xyRow->addWidget(axisBox);
        options->addLayout(xyRow, row++, 0, 1, 2);
        // The row is not advanced, so that Log Y lands beside Log X. On a strip chart Log Y has
        // the row to itself.
        options->addWidget(logX_, row, 0);
    }
    options->addWidget(logY_, row++, 1);
    // decibel_ is created only for a plot, so this test, like the ones on maxPoints_ and xUpper_,
    // relies on the pointer being null for a strip chart.
    if (decibel_) options->addWidget(decibel_, row++, 1);
    options->addWidget(grid_, row, 0);
    options->addWidget(points_, row++, 1);
    options->addWidget(discrete_, row++, 1);

    auto* texts = new QFormLayout;
    texts->addRow("&Title:", title_);
    texts->addRow("&Subtitle:", subtitle_);
    texts->addRow("X &Label:", xLabel_);
    texts->addRow("&Y Label:", yLabel_);
    if (maxPoints_) texts->addRow("Max Plotted Po&ints:", maxPoints_);
    if (strip_) {
        displayedWidth_ = edit("displayedWidth", 64);
        totalWidth_ = edit("totalWidth", 64);
        texts->addRow("Display Window Time &Width:", displayedWidth_);
        texts->addRow("Total Scrollable Time Widt&h:", totalWidth_);
        texts->addRow("Y &Upper Bound:", yUpper_);
        texts->addRow("Y Lower &Bound:", yLower_);
    } else {
        texts->addRow("X Upper Bound:", xUpper_);
        texts->addRow("X Lower Bound:", xLower_);
        texts->addRow("Y Upper Bound:", yUpper_);
        texts->addRow("Y Lower Bound:", yLower_);
    }

    auto* readButton = new QPushButton("&Read Coordinates", this);
    readButton->setObjectName("readCoordinates");
    auto* labelsButton = new QPushButton("L&abel Signals...", this);
    labelsButton->setObjectName("labelSignals");
    auto* helpButton = new QPushButton("&Help", this);
    helpButton->setObjectName("help");
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->addButton(readButton, QDialogButtonBox::ActionRole);
    buttons->addButton(labelsButton, QDialogButtonBox::ActionRole);
    buttons->addButton(helpButton, QDialogButtonBox::HelpRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &PlotSetupDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(readButton, &QPushButton::clicked, this, [this] {
        // Set before accept so that the flag is already true while the dialog closes. If accept
        // refuses the strip chart widths, the dialog stays open with its result not Accepted, and
        // the flag is cleared so that a later plain OK does not ask for a readout.
        readCoordinates_ = true;
        accept();
        if (result() != QDialog::Accepted) readCoordinates_ = false;
    });
    connect(labelsButton, &QPushButton::clicked, this, [this] { PlotLabelsDialog(block_, this).exec(); });
    connect(helpButton, &QPushButton::clicked, this, [this] { emit helpRequested(block_); });

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(options);
    layout->addLayout(texts);
    layout->addWidget(buttons);

    // The record's settings.
    if (!r) return;
    // These calls must stay ahead of the connects below. With the handlers attached, ticking
    // Frequency Domain would replace the X label, ticking XY Plot would swap the bounds, and
    // ticking Over Plot would allocate buffers just from opening the dialog.
    fixed_->setChecked(r->options & kPlotFixedBounds);
    frequency_->setChecked(r->displayFlags & kPlotFrequency);
    markers_->setChecked(r->displayFlags & kPlotMarkers);
    markerCount_->setText(QString::number(r->markerCount));
    logY_->setChecked(r->displayFlags & kPlotLogY);
    // The record stores the opposite choice, tick marks, so the box is ticked when that flag is
    // clear.
    grid_->setChecked(!(r->displayFlags & kPlotTickMarks));
    // Point Plot and Discrete Plot are two values of one line style, which is why the handlers
    // below let only one be ticked.
    points_->setChecked(plotLineStyle(*r) == kPlotPoints);
    discrete_->setChecked(plotLineStyle(*r) == kPlotDiscrete);
    title_->setText(QString::fromLatin1(r->title));
    subtitle_->setText(QString::fromLatin1(r->subtitle));
    xLabel_->setText(QString::fromLatin1(r->xLabel));
    yLabel_->setText(QString::fromLatin1(r->yLabel));
    // Loaded so that unticking Frequency Domain in a newly opened dialog can restore the Log Y
    // state and X label kept in the record.
    savedLogY_ = (r->styleFlags & kPlotSavedLogY) != 0;
    savedXLabelText_ = QString::fromLatin1(r->savedXLabel);
    if (!strip_) {
        overPlot_->setChecked(r->options & kPlotOverPlot);
        // A count of 0 or less shows the default.
        plotCount_->setText(QString::number(r->plotCount > 0 ? r->plotCount : kPlotDefaultOverplotCount));
        xy_->setChecked(r->options & kPlotXY);
        // The mask keeps the index within 0 to 3: a stored 5 would select button 1.
        xAxis_[r->xTrace & 3]->setChecked(true);
        logX_->setChecked(r->displayFlags & kPlotLogX);
        decibel_->setChecked(r->styleFlags & kPlotDecibelY);
        maxPoints_->setText(QString::number(r->maxPoints));
    } else {
        displayedWidth_->setText(fieldText(r->stripFields.displayedWidth));
        totalWidth_->setText(fieldText(r->stripFields.totalWidth));
    }
    // From here on the bounds are edited in these copies; the record gets them through accept.
    shownX_ = r->x;
    shownY_ = r->y;
    otherX_ = r->otherX;
    otherY_ = r->otherY;
    showBounds();

    connect(markers_, &QCheckBox::toggled, this, &PlotSetupDialog::updateEnabling);
    connect(frequency_, &QCheckBox::toggled, this, &PlotSetupDialog::frequencyToggled);
    // Each handler acts only on ticking. Unticking the partner emits toggled(false), which its own
    // handler ignores, so the two cannot set each other off in a loop.
    connect(logY_, &QCheckBox::toggled, this, [this](bool on) { if (on) exclusive(logY_, decibel_); });
    connect(points_, &QCheckBox::toggled, this, [this](bool on) { if (on) exclusive(points_, discrete_); });
    connect(discrete_, &QCheckBox::toggled, this, [this](bool on) { if (on) exclusive(discrete_, points_); });
    if (!strip_) {
        connect(decibel_, &QCheckBox::toggled, this, [this](bool on) { if (on) exclusive(decibel_, logY_); });
        connect(xy_, &QCheckBox::toggled, this, &PlotSetupDialog::xyToggled);
        connect(overPlot_, &QCheckBox::toggled, this, &PlotSetupDialog::overPlotToggled);
    }
    // Setting the boxes above triggered no handler, so the enabled states are worked out once
    // here.
    updateEnabling();
}

void PlotSetupDialog::exclusive(QCheckBox* ticked, QCheckBox* other) {
    // The partner may be null, as Decibel Y is on a strip chart.
    if (ticked->isChecked() && other && other->isChecked()) other->setChecked(false);
}

void PlotSetupDialog::updateEnabling() {
    const PlotRecord* r = plotRecord(block_);
    const bool xy = xy_ && xy_->isChecked();
    const bool over = overPlot_ && overPlot_->isChecked();
    const bool freq = frequency_->isChecked();
    // Frequency Domain and the pair XY Plot and Over Plot shut each other out: each side is
    // disabled while the other is ticked.
    frequency_->setEnabled(!xy && !over);
    markerCount_->setEnabled(markers_->isChecked());
    // The widgets below exist only in the plot form.
    if (strip_) return;
    xy_->setEnabled(!freq);
    // Toggling this box allocates or frees the record's buffers at once, so it is locked while a
    // run is active.
    overPlot_->setEnabled(!freq && !runActive());
    plotCount_->setEnabled(over);
    for (int i = 0; i < kPlotTraces; ++i) {
        const bool connected =
            block_ && i < block_->inputs.curSize && static_cast<Wart*>(block_->inputs.items[i])->source;
        // A trace whose input is no longer connected can still be chosen as long as it holds
        // recorded samples.
        const bool hasData = connected || (r && r->traces[i].samples.curSize > 0);
        xAxis_[i]->setEnabled(xy && hasData);
    }
}

void PlotSetupDialog::showBounds() {
    if (xUpper_) {
        xUpper_->setText(fieldText(shownX_.upper));
        xLower_->setText(fieldText(shownX_.lower));
    }
    yUpper_->setText(fieldText(shownY_.upper));
    yLower_->setText(fieldText(shownY_.lower));
}

// Takes the numbers as typed into the shown pair, without comparing them, and returns true in each
// case.
bool PlotSetupDialog::readBounds() {
    if (xUpper_) {
        shownX_.upper = fieldNumber(xUpper_->text());
        shownX_.lower = fieldNumber(xLower_->text());
    }
    shownY_.upper = fieldNumber(yUpper_->text());
    shownY_.lower = fieldNumber(yLower_->text());
    return true;
}

void PlotSetupDialog::xyToggled(bool on) {
    // Must come before the swap so that typed numbers go into the pair being put aside. With 0 to
    // 10 shown and -1 to 1 put aside, ticking shows -1 to 1, and unticking brings 0 to 10 back
    // with any edits made to it.
    readBounds();
    std::swap(shownX_, otherX_);
    std::swap(shownY_, otherY_);
    // The stored XY bounds are kept only when Fixed Bounds is ticked and neither axis is empty;
    // otherwise they are computed from the samples' chosen X trace, or trace 0 if no button is
    // checked.
    if (on && (!fixed_->isChecked() || isEmpty(shownX_) || isEmpty(shownY_))) {
        int chosen = 0;
        for (int i = 0; i < kPlotTraces; ++i)
            if (xAxis_[i]->isChecked()) chosen = i;
        computeXYPlotBounds(block_, chosen, false, &shownX_, &shownY_);
    }
    showBounds();
    updateEnabling();
}

void PlotSetupDialog::xAxisChosen(int trace) {
    // Replaces the shown bounds, typed ones included, even when Fixed Bounds is ticked.
    computeXYPlotBounds(block_, trace, false, &shownX_, &shownY_);
    showBounds();
}

void PlotSetupDialog::frequencyToggled(bool on) {
    if (on) {
        // Both saves must precede the changes they protect. Ticking Log Y here also unticks
        // Decibel Y on a plot, through the handler that keeps the two apart.
        savedLogY_ = logY_->isChecked();
        logY_->setChecked(true);
        savedXLabelText_ = xLabel_->text();
        xLabel_->setText("Frequency (Hz)");
    } else {
        logY_->setChecked(savedLogY_);
        xLabel_->setText(savedXLabelText_);
    }
    updateEnabling();
}

void PlotSetupDialog::overPlotToggled(bool on) {
    PlotRecord* r = plotRecord(block_);
    if (!r) return;
    if (on) {
        // Works on the record directly, so Cancel does not undo it.
        allocOverplotBuffers(block_, kPlotDefaultOverplotCount);
        // Shows the count the record holds after the call instead of assuming the default was
        // reached.
        plotCount_->setText(QString::number(r->plotCount));
    } else {
        freeOverplotBuffers(*r);
    }
    // Asks for a full drawing, since drawing only new samples would leave the old set of curves on
    // screen.
    r->fullRedrawPending = true;
    updateEnabling();
}

void PlotSetupDialog::accept() {
    // Without a record there is nothing to change, so OK just closes the dialog.
    if (!plotRecord(block_)) {
        QDialog::accept();
        return;
    }
    // Picks up bounds typed since the last swap or computation; f.x and f.y are filled from the
    // shown pair further down.
    readBounds();
    PlotSetupChange::Fields f;
    f.strip = strip_;
    if (strip_) {
        f.displayedWidth = fieldNumber(displayedWidth_->text());
        f.totalWidth = fieldNumber(totalWidth_->text());
        // Equal widths pass. A display width of 10 with a total of 5 is refused: the dialog stays
        // open and no change is applied.
        if (f.displayedWidth > f.totalWidth) {
            host().messageBox(kWidthMessage, DVX_MB_OK | DVX_MB_ICONEXCLAMATION);
            totalWidth_->setFocus();
            totalWidth_->selectAll();
            return;
        }
    }
    f.fixed = fixed_->isChecked();
    f.markers = markers_->isChecked();
    f.grid = grid_->isChecked();
    f.points = points_->isChecked();
    f.discrete = discrete_->isChecked();
    f.logY = logY_->isChecked();
    f.frequency = frequency_->isChecked();
    // Clamped while still a double, because converting an out-of-range double to a 16-bit integer
    // is undefined. An entry of 40000 becomes 32767, -5 becomes 0, and 2.9 is cut to 2.
    f.markerCount = static_cast<std::int16_t>(std::clamp(fieldNumber(markerCount_->text()), 0.0, 32767.0));
    if (!strip_) {
        f.xy = xy_->isChecked();
        f.overPlot = overPlot_->isChecked();
        f.logX = logX_->isChecked();
        f.decibel = decibel_->isChecked();
        // Keeps the record's trace if no X Axis button is checked.
        f.xTrace = plotRecord(block_)->xTrace;
        for (int i = 0; i < kPlotTraces; ++i)
            if (xAxis_[i]->isChecked()) f.xTrace = static_cast<std::uint8_t>(i);
        const double points = fieldNumber(maxPoints_->text());
        f.maxPoints = static_cast<std::int32_t>(std::clamp(points, 0.0, static_cast<double>(kPlotMaxPoints)));
        // An empty or zero count becomes 1, and 200 becomes 127.
        f.plotCount = static_cast<std::int16_t>(std::clamp(fieldNumber(plotCount_->text()), 1.0, 127.0));
    }
    // Both pairs go along, the shown one matching the state of XY Plot, so the set not in use
    // keeps its bounds for the next toggle.
    f.x = shownX_;
    f.y = shownY_;
    f.otherX = otherX_;
    f.otherY = otherY_;
    auto latin = [](const QLineEdit* e) { return e->text().toLatin1().toStdString(); };
    f.title = latin(title_);
    f.subtitle = latin(subtitle_);
    f.xLabel = latin(xLabel_);
    f.yLabel = latin(yLabel_);
    applyNew<PlotSetupChange>(block_, std::move(f));
    QDialog::accept();
}

}  // namespace dvx::ui
