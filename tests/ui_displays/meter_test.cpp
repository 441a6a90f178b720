// Meters: gauge and bar renderings against their references, the needle at
// the scale's left end below the lower bound, equal bounds drawing with
// scale 1, and the partial update (erase the old needle, fill the changed
// band) giving the same picture as a full drawing.
#include <QPainter>
#include <QtTest>
#include <cstring>

#include "blocks/meter_record.h"
#include "display_test_support.h"
#include "model/node.h"
#include "ui/displays/meter_widget.h"

using namespace dvx;

namespace {

// Only the style is written here; the other fields keep what the new block came with, so a test
// that depends on a bound or value sets it through meterRecord before drawing.
Node* makeMeter(int inputs, MeterStyle style) {
    Node* m = test::make("meter");
    MeterRecord* r = meterRecord(m);
    r->style = style;
    (void)inputs;
    return m;
}

// Pixels count as different on the slightest change of colour, unlike compareWithReference with
// its margin per channel. The loops follow the size of a, so b must be at least as large.
long long differingPixels(const QImage& a, const QImage& b) {
    long long n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y)) ++n;
    return n;
}

}  // namespace

// Qt Test runs init and cleanup around each test function, and around each data row. The widgets
// keep working on a block of the model, so they are locals: they are gone before cleanup clears
// the diagram.
class MeterTest : public QObject {
    Q_OBJECT
private slots:
    void init() { test::resetDiagram(); }
    void cleanup() { test::clearDiagram(); }

    void gaugeRendering() {
        Node* m = makeMeter(1, kMeterGauge);
        MeterRecord* r = meterRecord(m);
        r->meters[0].lower = -10;
        r->meters[0].upper = 10;
        std::strcpy(r->meters[0].label, "Speed (m/s)");
        // On the scale from -10 to 10 this is (4 + 10) / 20 = 0.7 of the way from the left end.
        r->meters[0].value = 4;
        ui::MeterWidget w(m);
        w.setDisplayStyle(ui::referenceDisplayStyle());
        w.resize(260, 140);
        w.refresh();
        const QString diff = test::compareWithReference(w.picture(), "meter_gauge");
        QVERIFY2(diff.isEmpty(), qPrintable(diff));
    }

    void barRendering() {
        Node* m = makeMeter(1, kMeterBar);
        MeterRecord* r = meterRecord(m);
        r->meters[0].lower = 0;
        r->meters[0].upper = 5;
        r->meters[0].value = 3.2;
        ui::MeterWidget w(m);
        w.setDisplayStyle(ui::referenceDisplayStyle());
        w.resize(160, 220);
        w.refresh();
        const QString diff = test::compareWithReference(w.picture(), "meter_bar");
        QVERIFY2(diff.isEmpty(), qPrintable(diff));
    }

    void valueBelowTheLowerBoundPutsTheNeedleAtTheLeftEnd() {
        Node* m = makeMeter(1, kMeterGauge);
        MeterRecord* r = meterRecord(m);
        r->meters[0].lower = 2;
        r->meters[0].upper = 4;
        const QRect rect(0, 0, 240, 120);
        const ui::DisplayStyle style = ui::referenceDisplayStyle();
        const ui::MeterGeometry g = ui::meterGeometry(m, 0, rect, style);
        // Values outside the bounds 2 to 4 stop at the ends: -7 gives x0 and 99 gives x0 + length.
        // The value 3 is (3 - 2) / (4 - 2) = 0.5 of the span, hence the middle.
        QCOMPARE(ui::needleTip(m, 0, g, -7).x(), g.x0);
        QCOMPARE(ui::needleTip(m, 0, g, 99).x(), g.x0 + g.length);
        QCOMPARE(ui::needleTip(m, 0, g, 3).x(), g.x0 + g.length / 2);
    }

    void equalBoundsDrawWithScaleOne() {
        Node* m = makeMeter(1, kMeterGauge);
        MeterRecord* r = meterRecord(m);
        // The span is 0 here, so a scale got by dividing by it would not be finite; 1 is expected
        // instead.
        r->meters[0].lower = r->meters[0].upper = 5;
        const ui::MeterGeometry g = ui::meterGeometry(m, 0, QRect(0, 0, 200, 100), ui::referenceDisplayStyle());
        QCOMPARE(g.scale, 1.0);
        QImage img(200, 100, QImage::Format_RGB32);
        QPainter p(&img);
        ui::paintMeter(p, m, img.rect(), ui::referenceDisplayStyle());
        // Painting has to leave the same scale in the record as meterGeometry returned.
        QCOMPARE(r->meters[0].scale, 1.0);
    }

    void partialUpdateMatchesAFullDrawing_data() {
        QTest::addColumn<int>("style");
        // The style travels as an int, which QFETCH can handle without registering the enum as a
        // metatype.
        QTest::newRow("gauge") << int(kMeterGauge);
        QTest::newRow("bar") << int(kMeterBar);
    }
    void partialUpdateMatchesAFullDrawing() {
        QFETCH(int, style);
        Node* m = makeMeter(1, static_cast<MeterStyle>(style));
        MeterRecord* r = meterRecord(m);
        r->meters[0].upper = 10;
        ui::MeterWidget w(m);
        w.setDisplayStyle(ui::referenceDisplayStyle());
        w.resize(200, 160);
        w.refresh();
        // The values rise and fall, so the changed band is both filled and cleared: 2.5 to 9 adds
        // 6.5 units, 9 to 4 takes 5 away. Errors left by one step would stay in the picture for
        // the final comparison.
        for (double v : {7.0, 2.5, 9.0, 4.0}) {
            r->meters[0].value = v;
            QVERIFY(w.refresh());
            QCOMPARE(r->meters[0].previous, v);
        }
        QVERIFY(!w.refresh());   // nothing changed
        // A new QImage has undefined contents, so the comparison also relies on paintMeter
        // covering the whole rectangle.
        QImage full(w.picture().size(), QImage::Format_RGB32);
        QPainter p(&full);
        ui::paintMeter(p, m, full.rect(), ui::referenceDisplayStyle());
        p.end();
        // Two pixels per row may differ on average: for a picture of 200 by 160 that is 320 of
        // 32000.
        QVERIFY2(differingPixels(full, w.picture()) <= 2 * full.height(),
                 qPrintable(QString::number(differingPixels(full, w.picture()))));
    }

    void runStartShowsZeroAndEachStepStoresTheInputs() {
        Node* c = test::makeConst(0.75);
        Node* m = makeMeter(1, kMeterGauge);
        QVERIFY(test::wire(c, m));
        MeterRecord* r = meterRecord(m);
        // A stale value and a cleared flag are planted first, so the checks after the run can pass
        // only if the run itself changed both.
        r->meters[0].value = 5;
        r->fullRedrawPending = false;
        test::run();
        QCOMPARE(r->meters[0].value, 0.75);
        QVERIFY(r->fullRedrawPending);
        QCOMPARE(QString(meterTitle(m)), QString("Meter"));
    }
};

QTEST_MAIN(MeterTest)
#include "meter_test.moc"
