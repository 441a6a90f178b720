// A display drawn alone onto any painter (printing, picture copy): a plot
// with its title line, a strip chart showing the seconds its window shows,
// and a meter of two gauges, each against its reference; the drawing stays
// inside the rectangle it is given and takes its size from it.
#include <QPainter>
#include <QtTest>
#include <cstring>

#include "blocks/meter_record.h"
#include "blocks/plot_record.h"
#include "display_test_support.h"
#include "engine/sim_settings.h"
#include "model/blocks.h"
#include "model/catalogue/catalogue.h"
#include "model/node.h"
#include "ui/displays/display_print.h"
#include "ui/displays/plot_painter.h"
#include "ui/displays/strip_chart_widget.h"

using namespace dvx;

namespace {

QImage printed(const Node* block, QSize size, const QWidget* display = nullptr) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::gray);
    QPainter p(&image);
    const bool drawn = ui::paintDisplay(p, block, QRect(QPoint(0, 0), size), ui::referenceDisplayStyle(), display);
    p.end();
    return drawn ? image : QImage();
}

}  // namespace

class PrintTest : public QObject {
    Q_OBJECT
private slots:
    void init() { test::resetDiagram(); }
    void cleanup() { test::clearDiagram(); }

    void plotWithItsTitleLineInsideTheGivenRectangle() {
        simSettings().endTime = 10;
        Node* plot = test::make("plot");
        Node* sine = test::make("sinusoid");
        QVERIFY(test::wire(sine, plot, 1));
        std::strcpy(plotRecord(plot)->traces[0].label, "sin t");
        test::run();
        const QImage page = printed(plot, QSize(480, 320));
        QVERIFY(!page.isNull());
        const QString diff = test::compareWithReference(page, "print_plot");
        QVERIFY2(diff.isEmpty(), qPrintable(diff));
        // The title line pushes the plot area down against the screen's
        // drawing of the same size (which has no title line).
        QImage screen(480, 320, QImage::Format_RGB32);
        QPainter sp(&screen);
        const ui::PlotGeometry onScreen = ui::paintPlot(sp, plot, screen.rect(), ui::referenceDisplayStyle());
        sp.end();
        QImage again(480, 320, QImage::Format_RGB32);
        QPainter pp(&again);
        ui::DisplayStyle print = ui::referenceDisplayStyle();
        print.singleSurface = true;
        const ui::PlotGeometry onPaper = ui::paintPlot(pp, plot, again.rect(), print);
        pp.end();
        QCOMPARE(onPaper.area.top() - onScreen.area.top(), 5 * print.metrics.charHeight / 4 + print.metrics.charHeight / 4);
        // Drawn into a corner of a larger page, nothing outside is touched.
        QImage big(800, 600, QImage::Format_RGB32);
        big.fill(Qt::gray);
        QPainter bp(&big);
        QVERIFY(ui::paintDisplay(bp, plot, QRect(100, 50, 480, 320), ui::referenceDisplayStyle()));
        bp.end();
        for (QPoint at : {QPoint(99, 200), QPoint(580, 200), QPoint(300, 49), QPoint(300, 370), QPoint(0, 0)})
            QCOMPARE(big.pixelColor(at), QColor(Qt::gray));
        QCOMPARE(big.copy(100, 50, 480, 320), page);
        // Not a display block: nothing drawn.
        QVERIFY(printed(sine, QSize(50, 50)).isNull());
    }

    void stripChartPrintsTheSecondsItsWindowShows() {
        SimSettings& s = simSettings();
        s.endTime = 10;
        s.stepSize = 0.05;
        Node* strip = test::make("stripChart");
        Node* sine = test::make("sinusoid");
        test::setParam(sine, 1, 3.0);
        Node* ramp = test::make("ramp");
        test::setParam(ramp, 1, 0.2);   // reaches 1 at 5 s: the run stops there
        QVERIFY(test::wire(sine, strip, 1));
        QVERIFY(test::wire(ramp, test::make("stop")));
        PlotRecord* r = plotRecord(strip);
        std::strcpy(r->traces[0].label, "sin 3t");
        test::run();
        ui::StripChartWidget w(strip);
        w.setDisplayStyle(ui::referenceDisplayStyle());
        w.resize(420, 220);
        QVERIFY(w.relayout(false));
        w.snapshot();
        const auto [from, to] = w.visibleTimes();
        QVERIFY(from > 2 && to > from);
        QVERIFY(std::abs((to - from) - 2.5) < 0.05);   // a quarter of the 10 s run
        const Bounds x = r->x;
        const QImage page = printed(strip, QSize(420, 240), &w);
        QCOMPARE(r->x.lower, x.lower);   // the record's axis is given back
        QCOMPARE(r->x.upper, x.upper);
        const QString diff = test::compareWithReference(page, "print_strip");
        QVERIFY2(diff.isEmpty(), qPrintable(diff));
        // Without its window: the whole history, from 0 to the run's end.
        const QImage whole = printed(strip, QSize(420, 240));
        QVERIFY(whole != page);
    }

    void meterOfTwoGaugesWithItsName() {
        Node* m = createBlock(findBlockType("meter"), 0, 0, 2, 0);
        MeterRecord* r = meterRecord(m);
        r->style = kMeterGauge;
        r->meters[0] = {3, 0, 0, 5, 1, "Level (m)", 0};
        r->meters[1] = {-0.5, 0, -1, 1, 1, "Flow", 0};
        const QImage page = printed(m, QSize(400, 150));
        const QString diff = test::compareWithReference(page, "print_meter");
        QVERIFY2(diff.isEmpty(), qPrintable(diff));
    }
};

QTEST_MAIN(PrintTest)
#include "print_test.moc"
