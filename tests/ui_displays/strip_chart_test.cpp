// Strip charts: the layout (2.5 s per screen and 4 screens for a 0..10 run
// with the default widths), the 32767-pixel check and its warning, the
// automatic scroll to two thirds, discarding history when the history is
// shorter than the run, and a rendering in the middle of a run.
#include <QtTest>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "blocks/plot_record.h"
#include "display_test_support.h"
#include "engine/run_state.h"
#include "engine/sim_settings.h"
#include "model/node.h"
#include "ui/displays/strip_chart_widget.h"

using namespace dvx;

class StripChartTest : public QObject {
    Q_OBJECT
private slots:
    void init() { test::resetDiagram(); }
    void cleanup() { test::clearDiagram(); }

    void defaultWidthsGiveFourScreensOfTwoAndAHalfSeconds() {
        simSettings().endTime = 10;
        Node* strip = test::make("stripChart");
        PlotRecord* r = plotRecord(strip);
        QCOMPARE(r->stripFields.displayedWidth, 2.5);
        ui::StripChartWidget w(strip);
        w.setDisplayStyle(ui::referenceDisplayStyle());
        w.resize(400, 200);
        QVERIFY(w.relayout(false));
        const int visible = 400 - w.plotLeft();
        QCOMPARE(w.layout().screens, 4.0);
        QCOMPARE(w.layout().historyWidth, 4 * visible);
        QCOMPARE(w.layout().pictureWidth, 4 * visible);
        QCOMPARE(w.layout().scrollMaximum, 4 * visible - 400);
        QCOMPARE(w.pixelsPerSecond(), visible / 2.5);
    }

    void historyOf32767PixelsIsRefusedWithAWarning() {
        simSettings().endTime = 10;
        Node* strip = test::make("stripChart");
        PlotRecord* r = plotRecord(strip);
        r->stripFields.displayedWidth = 0.01;   // 1000 screens
        ui::StripChartWidget w(strip);
        w.setDisplayStyle(ui::referenceDisplayStyle());
        w.resize(400, 200);
        QVERIFY(!w.relayout(false));
        QVERIFY(!w.layout().fits || w.layout().pictureWidth == 0);
        QVERIFY(!test::shownMessages().isEmpty());
        QVERIFY(test::shownMessages().last().contains("reduce the total scrollable width"));
        QVERIFY(!w.refresh());
    }

    void midRunRenderingScrollsTheNewestSampleToTwoThirds() {
        SimSettings& s = simSettings();
        s.endTime = 10;
        s.stepSize = 0.05;
        Node* strip = test::make("stripChart");
        Node* sine = test::make("sinusoid");
        test::setParam(sine, 1, 3.0);
        Node* ramp = test::make("ramp");
        test::setParam(ramp, 1, 0.2);   // reaches 1 at 5 s
        Node* stop = test::make("stop");
        QVERIFY(test::wire(sine, strip, 1));
        QVERIFY(test::wire(ramp, stop));
        PlotRecord* r = plotRecord(strip);
        std::strcpy(r->traces[0].label, "sin 3t");
        test::run();
        QVERIFY(runState().simTime > 4.9 && runState().simTime < 5.3);
        ui::StripChartWidget w(strip);
        w.setDisplayStyle(ui::referenceDisplayStyle());
        w.resize(420, 220);
        QVERIFY(w.relayout(false));
        const QImage img = w.snapshot();
        const int visible = 420 - w.plotLeft();
        const int n = r->traces[0].samples.curSize;
        const double newest = (n - 1) * 0.05 * w.pixelsPerSecond();
        QVERIFY(std::abs(w.scrollPosition() - (newest - 2.0 * visible / 3.0)) <= 1.0);
        const QString diff = test::compareWithReference(img, "strip_midrun");
        QVERIFY2(diff.isEmpty(), qPrintable(diff));
        // Readout: the time under the pointer counts the scrolled pixels.
        w.startReadout();
        QVERIFY(w.readingOut());
        w.pointerMove(QPoint(w.plotLeft(), 40));
        const double t = w.scrollPosition() / w.pixelsPerSecond();
        char want[32];
        std::snprintf(want, sizeof want, "X= %#6.4g", t);
        QVERIFY2(w.readoutLine().startsWith(want), qPrintable(w.readoutLine()));
        w.pointerPress(QPoint(0, 0));
        QVERIFY(!w.readingOut());
        QVERIFY(!(r->displayFlags & kPlotCaptured));
    }

    // A history of 1 s on a 20 s run that finishes before the window is
    // refreshed (a fast run draws in a single frame): the chart still follows
    // the newest sample, discarding the oldest history, instead of stopping
    // at the end of the first second.
    void aRunFasterThanOneFrameStillEndsOnItsNewestSample() {
        SimSettings& s = simSettings();
        s.endTime = 1;
        s.stepSize = 0.05;
        Node* strip = test::make("stripChart");   // total width 1 s, shown 0.25 s
        Node* sine = test::make("sinusoid");
        QVERIFY(test::wire(sine, strip, 1));
        s.endTime = 20;
        ui::StripChartWidget w(strip);
        w.setDisplayStyle(ui::referenceDisplayStyle());
        w.resize(176, 140);
        QVERIFY(w.relayout(false));
        test::run();
        w.refresh();
        const PlotRecord* r = plotRecord(strip);
        const StripFields& f = r->stripFields;
        QCOMPARE(f.totalWidth, 1.0);
        QCOMPARE(r->traces[0].samples.curSize, 401);
        QVERIFY(f.shiftedPixels > 0);
        QCOMPARE(w.scrollPosition(), w.layout().scrollMaximum);
        // The newest sample (t = 20) sits two thirds across the visible area.
        const auto [from, to] = w.visibleTimes();
        const double shown = to - from;
        QVERIFY2(std::abs(from + 2.0 * shown / 3.0 - 20.0) <= 2.0 / w.pixelsPerSecond(),
                 qPrintable(QString("visible %1 .. %2").arg(from).arg(to)));
        const double perStep = std::max(1.0, (176 - w.plotLeft()) / (0.25 / 0.05));
        QCOMPARE(f.firstIndex, std::floor(f.shiftedPixels / perStep));
    }

    void aShortHistoryDiscardsItsOldestPixels() {
        SimSettings& s = simSettings();
        s.endTime = 10;
        s.stepSize = 0.05;
        Node* strip = test::make("stripChart");
        PlotRecord* r = plotRecord(strip);
        r->stripFields.totalWidth = 5;
        r->stripFields.displayedWidth = 2.5;
        Node* ramp = test::make("ramp");
        test::setParam(ramp, 1, 0.125);   // reaches 1 at 8 s: the run stops there
        Node* stop = test::make("stop");
        QVERIFY(test::wire(ramp, strip, 1));
        QVERIFY(test::wire(ramp, stop));
        test::run();
        ui::StripChartWidget w(strip);
        w.setDisplayStyle(ui::referenceDisplayStyle());
        w.resize(400, 200);
        QVERIFY(w.relayout(false));
        QCOMPARE(w.layout().screens, 2.0);
        w.refresh();
        const StripFields& f = r->stripFields;
        QVERIFY(f.shiftedPixels > 0);
        QCOMPARE(w.scrollPosition(), w.layout().scrollMaximum);
        const double perStep = std::max(1.0, (400 - w.plotLeft()) / (2.5 / 0.05));
        QCOMPARE(f.firstIndex, std::floor(f.shiftedPixels / perStep));
        // The time labels stay on whole half seconds although the history's
        // left edge now lies between two of them.
        QVERIFY(std::fmod(f.shiftedPixels, (400 - w.plotLeft()) / 10.0) != 0);
        const QString diff = test::compareWithReference(w.snapshot(), "strip_discarded");
        QVERIFY2(diff.isEmpty(), qPrintable(diff));
        // The scroll bar itself cannot go past the end.
        const int before = w.scrollPosition();
        w.scrollTo(before + 50, true);
        QCOMPARE(w.scrollPosition(), before);
        w.scrollTo(0, true);
        QCOMPARE(w.scrollPosition(), 0);
    }
};

QTEST_MAIN(StripChartTest)
#include "strip_chart_test.moc"
