// The setup dialogs driven through their real widgets: the enabling rules
// of "Plot Setup", the exclusive pairs, the frequency view's Log Y, OK's
// storing rules, the strip chart's width check and the meter's bounds check.
#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QtTest>

#include "blocks/meter_record.h"
#include "blocks/plot_record.h"
#include "display_test_support.h"
#include "engine/run_state.h"
#include "engine/sim_settings.h"
#include "model/blocks.h"
#include "model/node.h"
#include "model/util/list.h"
#include "ui/displays/meter_setup_dialog.h"
#include "ui/displays/plot_setup_dialog.h"

using namespace dvx;

namespace {

// Looks a control up by object name and widget type together, so a control of the right name but
// another class counts as missing. qFatal then ends the whole test program, which is why callers
// use the pointer without a null check. A control that a dialog is meant to lack has to be looked
// up with findChild directly.
template <typename T>
T* child(QWidget& w, const char* name) {
    T* c = w.findChild<T*>(QString::fromLatin1(name));
    if (!c) qFatal("no control %s", name);
    return c;
}

// The button's own click: toggles it and emits what a mouse click emits.
void click(QAbstractButton* b) { b->click(); }

// Selecting everything first makes the first key replace the old contents; without it "5" typed
// into a field showing "10" would be added to that text. Sending keys rather than calling setText
// lets the field's validator and its textEdited signal take part, as with a user.
void type(QLineEdit* e, const QString& text) {
    e->selectAll();
    QTest::keyClicks(e, text);
}

}  // namespace

// QtTest runs init before and cleanup after each slot, so every case starts on a reset diagram.
// The dialogs are locals of their slot and are destroyed before cleanup clears the diagram holding
// the block they edit, also when a failed check returns early.
class SetupDialogs : public QObject {
    Q_OBJECT
private slots:
    void init() { test::resetDiagram(); }
    void cleanup() { test::clearDiagram(); }

    void frequencyXYAndOverPlotExcludeEachOther() {
        Node* plot = test::make("plot");
        ui::PlotSetupDialog d(plot);
        d.show();
        // The picture is only for looking at: the result of save is ignored, so a picture that
        // cannot be written does not fail the test.
        d.grab().save(QStringLiteral(DRAVEX_BINARY_DIR "/ui_displays_out/plot_setup.png"));
        auto* freq = child<QCheckBox>(d, "frequencyDomain");
        auto* xy = child<QCheckBox>(d, "xyPlot");
        auto* over = child<QCheckBox>(d, "overPlot");
        auto* count = child<QLineEdit>(d, "plotCount");
        QVERIFY(freq->isEnabled() && xy->isEnabled() && over->isEnabled());
        QVERIFY(!count->isEnabled());
        QCOMPARE(count->text(), QString("4"));   // shown as 4 when 0
        click(xy);
        QVERIFY(!freq->isEnabled());
        click(xy);
        QVERIFY(freq->isEnabled());
        click(freq);
        QVERIFY(!xy->isEnabled());
        QVERIFY(!over->isEnabled());
        // Frequency has to be switched off again first, because click() does nothing on a disabled
        // button and over plot would stay unchecked.
        click(freq);
        click(over);
        QVERIFY(!freq->isEnabled());
        QVERIFY(count->isEnabled());
        // Checked without accept(): the click on over plot already changes the record, whereas the
        // texts and bounds in the later tests are checked after OK.
        QVERIFY(plotRecord(plot)->overplot[0] != nullptr);   // tables allocated with 4
        QCOMPARE(plotRecord(plot)->plotCount, std::int16_t(4));
        // Switching over plot off also acts at once: the table pointer is null again and the slot
        // returns to -1.
        click(over);
        QVERIFY(plotRecord(plot)->overplot[0] == nullptr);
        QCOMPARE(plotRecord(plot)->overplotSlot, std::int8_t(-1));
    }

    void overPlotIsDisabledWhileARunIsActive() {
        Node* plot = test::make("plot");
        runState().active = true;
        // The active flag is set before the dialog is built, so the state under test is the one
        // the dialog opens with.
        ui::PlotSetupDialog d(plot);
        // The answer is kept in a local and the flag reset before the check, because a failing
        // QVERIFY returns at once and would skip the reset.
        const bool enabled = child<QCheckBox>(d, "overPlot")->isEnabled();
        runState().active = false;
        QVERIFY(!enabled);
    }

    void markerCountAndXAxisButtons() {
        Node* c = test::makeConst(1);
        Node* plot = test::make("plot");
        // Only input 2 is wired, so one X axis button differs from its neighbours once XY is on.
        QVERIFY(test::wire(c, plot, 2));
        ui::PlotSetupDialog d(plot);
        d.show();
        auto* markers = child<QCheckBox>(d, "markers");
        auto* count = child<QLineEdit>(d, "markerCount");
        QVERIFY(!count->isEnabled());
        click(markers);
        QVERIFY(count->isEnabled());
        // Outside XY mode all four buttons are off, even the one for the wired input 2; a
        // connection alone is not enough.
        for (int i = 1; i <= 4; ++i)
            QVERIFY(!child<QRadioButton>(d, qPrintable(QString("xAxis%1").arg(i)))->isEnabled());
        click(child<QCheckBox>(d, "xyPlot"));
        QVERIFY(!child<QRadioButton>(d, "xAxis1")->isEnabled());
        QVERIFY(child<QRadioButton>(d, "xAxis2")->isEnabled());   // connected
        QVERIFY(!child<QRadioButton>(d, "xAxis3")->isEnabled());
    }

    void togglingXYExchangesTheShownBoundsWithTheOtherMode() {
        Node* plot = test::make("plot");
        PlotRecord* r = plotRecord(plot);
        // The record is filled in before the dialog is built, because the dialog takes its fields
        // from it. With fixed bounds on, the XY click swaps the two pairs: X upper goes 10, 5, 10
        // and Y lower goes -1, 2, -1.
        r->options |= kPlotFixedBounds;
        r->x = {0, 10, 0};
        r->y = {-1, 1, 0};
        r->otherX = {-5, 5, 0};
        r->otherY = {2, 4, 0};
        ui::PlotSetupDialog d(plot);
        d.show();
        auto* xUpper = child<QLineEdit>(d, "xUpper");
        auto* yLower = child<QLineEdit>(d, "yLower");
        QCOMPARE(xUpper->text(), QString("10"));
        click(child<QCheckBox>(d, "xyPlot"));   // fixed and not empty: shown as kept
        QCOMPARE(xUpper->text(), QString("5"));
        QCOMPARE(yLower->text(), QString("2"));
        click(child<QCheckBox>(d, "xyPlot"));
        QCOMPARE(xUpper->text(), QString("10"));
        QCOMPARE(yLower->text(), QString("-1"));
        // Without fixed bounds switching XY on recomputes from the traces.
        click(child<QCheckBox>(d, "fixedBounds"));
        // XY mode takes X from the first trace and Y from the second, so the single samples 7 and
        // 3 must turn up as X upper and Y lower in place of the kept 5 and 2.
        appendDList(&r->traces[0].samples, 7);
        appendDList(&r->traces[1].samples, 3);
        click(child<QCheckBox>(d, "xyPlot"));
        QCOMPARE(xUpper->text(), QString("7"));
        QCOMPARE(yLower->text(), QString("3"));
    }

    // Each pair is tried in both directions, since a rule wired one way only would pass the first
    // half. The box clicked last wins and the other is unchecked, not disabled.
    void exclusivePairs() {
        Node* plot = test::make("plot");
        ui::PlotSetupDialog d(plot);
        d.show();
        auto* logY = child<QCheckBox>(d, "logY");
        auto* db = child<QCheckBox>(d, "decibelY");
        auto* points = child<QCheckBox>(d, "pointPlot");
        auto* discrete = child<QCheckBox>(d, "discretePlot");
        click(logY);
        click(db);
        QVERIFY(db->isChecked() && !logY->isChecked());
        click(logY);
        QVERIFY(logY->isChecked() && !db->isChecked());
        click(points);
        click(discrete);
        QVERIFY(discrete->isChecked() && !points->isChecked());
        click(points);
        QVERIFY(points->isChecked() && !discrete->isChecked());
    }

    void frequencyDomainSavesAndRestoresLogY() {
        Node* plot = test::make("plot");
        ui::PlotSetupDialog d(plot);
        d.show();
        auto* freq = child<QCheckBox>(d, "frequencyDomain");
        auto* logY = child<QCheckBox>(d, "logY");
        QVERIFY(!logY->isChecked());
        click(freq);
        QVERIFY(logY->isChecked());
        QCOMPARE(child<QLineEdit>(d, "xLabel")->text(), QString("Frequency (Hz)"));
        // Leaving the frequency view brings back the Log Y state from before it, here off, and the
        // X label changes back with it.
        click(freq);
        QVERIFY(!logY->isChecked());
        QCOMPARE(child<QLineEdit>(d, "xLabel")->text(), QString("Time (sec)"));
    }

    void okStoresTextsFlagsAndClippedBounds() {
        Node* c = test::makeConst(1);
        Node* plot = test::make("plot");
        QVERIFY(test::wire(c, plot));
        test::run();   // first time 0, last time 1
        ui::PlotSetupDialog d(plot);
        d.show();
        type(child<QLineEdit>(d, "title"), "My plot");
        type(child<QLineEdit>(d, "yLabel"), "volts");
        // 200000 is above the limit, so OK stores 128000 instead of refusing the entry.
        type(child<QLineEdit>(d, "maxPoints"), "200000");
        // The typed X range of -2 to 5 reaches past the run at both ends, so both the lower and
        // the upper clip are exercised.
        type(child<QLineEdit>(d, "xUpper"), "5");
        type(child<QLineEdit>(d, "xLower"), "-2");
        type(child<QLineEdit>(d, "yUpper"), "3");
        type(child<QLineEdit>(d, "yLower"), "-3");
        click(child<QCheckBox>(d, "fixedBounds"));
        click(child<QCheckBox>(d, "gridLines"));
        click(child<QCheckBox>(d, "discretePlot"));
        d.accept();
        QCOMPARE(d.result(), int(QDialog::Accepted));
        const PlotRecord* r = plotRecord(plot);
        QCOMPARE(QString(r->title), QString("My plot"));
        QCOMPARE(QString(r->yLabel), QString("volts"));
        QCOMPARE(r->maxPoints, 128000);
        QVERIFY(r->options & kPlotFixedBounds);
        QVERIFY(!(r->displayFlags & kPlotTickMarks));
        QCOMPARE(plotLineStyle(*r), int(kPlotDiscrete));
        // Time mode: X clipped to the run's [0, 1]; Y as typed, rescaled.
        QCOMPARE(r->x.lower, 0.0);
        QCOMPARE(r->x.upper, 1.0);
        QCOMPARE(r->y.lower, -3.0);
        QCOMPARE(r->y.upper, 3.0);
        // The scale is 20480 divided by the stored span: 3 - (-3) = 6, giving about 3413.33.
        QCOMPARE(r->y.scale, 20480.0 / 6);
    }

    void stripChartRefusesADisplayedWidthWiderThanTheTotal() {
        // Set before the block is made, because a strip chart takes its default widths from the
        // end time at creation: 10 s gives a total of 10 and a displayed width of 2.5.
        simSettings().endTime = 10;
        Node* strip = test::make("stripChart");
        ui::PlotSetupDialog d(strip);
        d.show();
        QVERIFY(d.isStripChart());
        d.grab().save(QStringLiteral(DRAVEX_BINARY_DIR "/ui_displays_out/strip_setup.png"));
        QCOMPARE(d.windowTitle(), QString("Strip Chart Setup"));
        // Plain findChild here, since child() would abort on the very absence being tested.
        QVERIFY(!d.findChild<QCheckBox*>("xyPlot"));
        QVERIFY(!d.findChild<QCheckBox*>("logX"));
        QVERIFY(!d.findChild<QCheckBox*>("overPlot"));
        auto* total = child<QLineEdit>(d, "totalWidth");
        type(child<QLineEdit>(d, "displayedWidth"), "12");
        // 12 exceeds the total of 10, so OK is refused: the dialog stays open, the focus moves to
        // the total width and the record keeps 2.5.
        d.accept();
        QVERIFY(d.isVisible());
        QVERIFY(d.result() != QDialog::Accepted);
        QCOMPARE(test::shownMessages().last(), QString("Total scrollable width must equal or\nexceed displayed width."));
        QCOMPARE(d.focusWidget(), static_cast<QWidget*>(total));
        QCOMPARE(plotRecord(strip)->stripFields.displayedWidth, 2.5);
        // Only the total is retyped. The refused 12 is still in its field, and 12 within 20 now
        // passes.
        type(total, "20");
        d.accept();
        QCOMPARE(d.result(), int(QDialog::Accepted));
        QCOMPARE(plotRecord(strip)->stripFields.displayedWidth, 12.0);
        QCOMPARE(plotRecord(strip)->stripFields.totalWidth, 20.0);
    }

    void plotLabelsEditTheTraceLabels() {
        Node* plot = test::make("plot");
        ui::PlotLabelsDialog d(plot);
        // Field names count from 1 and traces from 0, so input3 ends up in traces[2].
        type(child<QLineEdit>(d, "input3"), "third");
        d.accept();
        QCOMPARE(QString(plotRecord(plot)->traces[2].label), QString("third"));
    }

    void meterRefusesUpperNotAboveLower() {
        Node* meter = test::make("meter");
        ui::MeterSetupDialog d(meter);
        d.show();
        QCOMPARE(child<QLineEdit>(d, "windowTitle")->text(), QString("Meter"));
        d.grab().save(QStringLiteral(DRAVEX_BINARY_DIR "/ui_displays_out/meter_setup.png"));
        type(child<QLineEdit>(d, "upperBound"), "5");
        // Equal bounds are the edge case: 5 and 5 are refused too, so the upper bound must be
        // strictly greater.
        type(child<QLineEdit>(d, "lowerBound"), "5");
        d.accept();
        QVERIFY(d.result() != QDialog::Accepted);
        QCOMPARE(test::shownMessages().last(), QString("Upper bound less than lower bound!"));
        QCOMPARE(meterRecord(meter)->meters[0].upper, 1.0);   // not stored
        // The upper field still holds 5 after the refusal, so changing the lower one to -5 is
        // enough for OK to pass.
        type(child<QLineEdit>(d, "lowerBound"), "-5");
        type(child<QLineEdit>(d, "axisLabel"), "Torque");
        click(child<QRadioButton>(d, "bar"));
        type(child<QLineEdit>(d, "windowTitle"), "Motor");
        d.accept();
        QCOMPARE(d.result(), int(QDialog::Accepted));
        const MeterRecord* r = meterRecord(meter);
        QCOMPARE(r->meters[0].upper, 5.0);
        QCOMPARE(r->meters[0].lower, -5.0);
        QCOMPARE(QString(r->meters[0].label), QString("Torque"));
        QCOMPARE(int(r->style), int(kMeterBar));
        QCOMPARE(QString(meterTitle(meter)), QString("Motor"));
    }

    // Leaving a meter stores its fields; a Cancel afterwards must not take
    // them back (the dialog now hands them over as one edit, made on OK or,
    // for the meters already left, on Cancel), and leaves the style and the
    // title as they were.
    void aMeterLeftKeepsItsFieldsThroughCancel() {
        Node* meter = test::make("meter");
        // The second connector gives the block a second meter, which chooseMeter(1) needs as
        // somewhere to go.
        addConnector(meter, true);
        QCOMPARE(meterCount(meter), 2);
        const QString title = QString::fromLatin1(meterTitle(meter));
        const int style = meterRecord(meter)->style;
        ui::MeterSetupDialog d(meter);
        d.show();
        type(child<QLineEdit>(d, "upperBound"), "5");
        type(child<QLineEdit>(d, "lowerBound"), "-5");
        type(child<QLineEdit>(d, "axisLabel"), "Torque");
        type(child<QLineEdit>(d, "windowTitle"), "Motor");
        // Picks a style other than the current one, so the click is a real change that Cancel has
        // to drop.
        click(child<QRadioButton>(d, style == kMeterBar ? "gauge" : "bar"));
        // Indices count from 0: this leaves the first meter, whose bounds pass the check, and
        // shows the second.
        QVERIFY(d.chooseMeter(1));
        type(child<QLineEdit>(d, "upperBound"), "9");   // not left: not stored
        d.reject();
        const MeterRecord* r = meterRecord(meter);
        QCOMPARE(r->meters[0].upper, 5.0);
        QCOMPARE(r->meters[0].lower, -5.0);
        QCOMPARE(QString(r->meters[0].label), QString("Torque"));
        QCOMPARE(r->meters[1].upper, 1.0);
        QCOMPARE(int(r->style), style);
        QCOMPARE(QString(meterTitle(meter)), title);
    }

    void leavingARefusedMeterKeepsItSelected() {
        Node* meter = test::make("meter");
        ui::MeterSetupDialog d(meter);
        d.show();
        type(child<QLineEdit>(d, "upperBound"), "-1");
        QVERIFY(!d.chooseMeter(1));
        QCOMPARE(d.currentMeter(), 0);
        // The radio buttons count from 1, so meter1 stands for index 0; the button must agree with
        // currentMeter() after the refusal.
        QVERIFY(child<QRadioButton>(d, "meter1")->isChecked());
    }
};

// Supplies main() with the application object that widgets need. The moc output is included below
// because the Q_OBJECT class is defined in this source file rather than in a header.
QTEST_MAIN(SetupDialogs)
#include "setup_dialogs_test.moc"
