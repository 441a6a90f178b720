// Readout and zoom on a plot window, driven through the widget's pointer
// handling: the readout line's text, a zoom rectangle becoming the bounds,
// a zero-width zoom giving equal bounds and the 1e15 scale, and CTRL with
// the right button restoring the bounds.
#include <QtTest>
#include <cmath>
#include <cstdio>

#include "blocks/plot_record.h"
#include "display_test_support.h"
#include "model/node.h"
#include "model/util/list.h"
#include "ui/displays/plot_widget.h"

using namespace dvx;

// The gestures call the pointer functions directly, with no window shown and no events sent. Each
// test calls refresh before it reads geometry(), because pointer positions are worked out from the
// area of the last drawing.
class PlotGestures : public QObject {
    Q_OBJECT
private slots:
    void init() { test::resetDiagram(); }
    void cleanup() { test::clearDiagram(); }

    void zoomSetsTheBoundsAndRightClickRestoresThem() {
        Node* ramp = test::make("ramp");
        Node* plot = test::make("plot");
        QVERIFY(test::wire(ramp, plot));
        test::run();
        PlotRecord* r = plotRecord(plot);
        // Copies, not references: the zoom overwrites the record's bounds, and these are what the
        // restored ones are compared with.
        const Bounds x0 = r->x, y0 = r->y;
        ui::PlotWidget w(plot);
        w.setDisplayStyle(ui::referenceDisplayStyle());
        w.resize(400, 300);
        w.refresh();
        const QRect a = w.geometry().area;
        // From a quarter to three quarters of the area, both ways.
        const QPoint from(a.left() + a.width() / 4, a.top() + a.height() / 4);
        // The divisions drop fractions of a pixel, so the corners are not exactly at the quarters.
        // For a width of 301, a quarter gives 75 instead of 75.25, which is why the bounds below
        // are compared with a margin.
        const QPoint to(a.left() + 3 * a.width() / 4, a.top() + 3 * a.height() / 4);
        w.pointerPress(from, Qt::LeftButton, Qt::ControlModifier);
        QCOMPARE(w.pointerMode(), ui::PlotWidget::PointerMode::zoom);
        w.pointerMove(to);
        QVERIFY(w.readout().startsWith("X= "));
        w.pointerRelease(to, Qt::LeftButton);
        QCOMPARE(w.pointerMode(), ui::PlotWidget::PointerMode::none);
        QVERIFY(r->styleFlags & kPlotZoomed);
        const double xSpan = x0.upper - x0.lower, ySpan = y0.upper - y0.lower;
        const double pixel = xSpan / a.width() * 2;   // within two pixels
        QVERIFY(std::abs(r->x.lower - (x0.lower + xSpan / 4)) < pixel);
        QVERIFY(std::abs(r->x.upper - (x0.lower + 3 * xSpan / 4)) < pixel);
        // Pixel rows grow downwards while Y grows upwards, so the lower bound comes from the
        // second corner, three quarters down the area and thus one quarter up the axis.
        QVERIFY(std::abs(r->y.lower - (y0.lower + ySpan / 4)) < ySpan / a.height() * 2);
        // The scale has to follow the new bounds; left at its old value it would map the zoomed
        // range to the wrong width.
        QCOMPARE(r->x.scale, kPlotUnits / (r->x.upper - r->x.lower));
        // Here the press alone restores the bounds, with no release needed.
        w.pointerPress(to, Qt::RightButton, Qt::ControlModifier);
        QVERIFY(!(r->styleFlags & kPlotZoomed));
        QCOMPARE(r->x.lower, x0.lower);
        QCOMPARE(r->y.upper, y0.upper);
    }

    void zeroWidthZoomGivesEqualBoundsAndTheZeroSpanScale() {
        Node* ramp = test::make("ramp");
        Node* plot = test::make("plot");
        QVERIFY(test::wire(ramp, plot));
        test::run();
        PlotRecord* r = plotRecord(plot);
        ui::PlotWidget w(plot);
        w.setDisplayStyle(ui::referenceDisplayStyle());
        w.resize(400, 300);
        w.refresh();
        const QRect a = w.geometry().area;
        // Both corners share one column but lie on different rows, so only the X span collapses.
        // No move comes between press and release, so the release must set the second corner
        // itself.
        const QPoint from(a.center().x(), a.top() + 10), to(a.center().x(), a.bottom() - 10);
        w.pointerPress(from, Qt::LeftButton, Qt::ControlModifier);
        w.pointerRelease(to, Qt::LeftButton);
        QCOMPARE(r->x.lower, r->x.upper);
        // Dividing kPlotUnits by a span of 0 has no finite result; this fixed large scale takes
        // its place.
        QCOMPARE(r->x.scale, 1e15);
        QVERIFY(r->y.lower < r->y.upper);
        // It still draws (the X axis shows only its upper value).
        QVERIFY(w.refresh() || !r->fullRedrawPending);
    }

    void readoutShowsTheValuesUnderThePointer() {
        Node* plot = test::make("plot");
        PlotRecord* r = plotRecord(plot);
        // The bounds are set by hand and no run follows, so the expected readings are known
        // exactly.
        r->x = {0, 10, 0};
        r->y = {-1, 1, 0};
        ui::PlotWidget w(plot);
        w.setDisplayStyle(ui::referenceDisplayStyle());
        w.resize(400, 300);
        w.refresh();
        w.startReadout();
        QCOMPARE(w.pointerMode(), ui::PlotWidget::PointerMode::readout);
        const QRect a = w.geometry().area;
        // The bottom-left corner of the border is (0, -1); its right end 10.
        w.pointerMove(QPoint(a.left(), a.top() + a.height()));
        char want[64];
        // The # flag keeps trailing zeros, and the width of 6 pads on the left: 0 becomes " 0.000"
        // and 10 becomes " 10.00", while "-1.000" already fills the width. That is why some values
        // follow two spaces.
        std::snprintf(want, sizeof want, "X= %#6.4g  Y= %#6.4g", 0.0, -1.0);
        QCOMPARE(w.readout(), QString(want));
        QCOMPARE(w.readout(), QString("X=  0.000  Y= -1.000"));
        // The pointer is 50 pixels beyond the right and top edges, yet the readout stops at the
        // upper bounds, 10 and 1.
        w.pointerMove(QPoint(a.right() + 50, a.top() - 50));   // clamped to the area
        QCOMPARE(w.readout(), QString("X=  10.00  Y=  1.000"));
        // A press ends it.
        w.pointerPress(QPoint(5, 5), Qt::LeftButton, Qt::NoModifier);
        QCOMPARE(w.pointerMode(), ui::PlotWidget::PointerMode::none);
        QVERIFY(!(r->displayFlags & kPlotCaptured));
    }

    void rootLocusReadoutNamesTheGainOfTheNearestSample() {
        Node* plot = test::make("plot");
        PlotRecord* r = plotRecord(plot);
        r->options |= kPlotXY;
        r->displayFlags |= kPlotRootLocus;
        r->xTrace = 0;
        r->firstTime = 0;
        // The gain of sample i is firstTime + i * indexStep, so sample 1 has K = 0.5 and sample 3
        // has K = 1.5.
        r->indexStep = 0.5;
        // With xTrace 0 the first list gives X and the second Y, so the points are (-3, 0), (-2,
        // 1), (-1, 2) and (1, 3). Only the last has a positive X.
        const double xs[] = {-3, -2, -1, 1}, ys[] = {0, 1, 2, 3};
        for (int i = 0; i < 4; ++i) {
            appendDList(&r->traces[0].samples, xs[i]);
            appendDList(&r->traces[1].samples, ys[i]);
        }
        r->x = {-4, 4, 0};
        r->y = {-4, 4, 0};
        ui::PlotWidget w(plot);
        w.setDisplayStyle(ui::referenceDisplayStyle());
        w.resize(400, 300);
        w.refresh();
        const ui::PlotGeometry& g = w.geometry();
        // At (-2, 1): sample 1, K = 0.5; X <= 0 adds w and z.
        const QString t = ui::readoutText(plot, g, QPointF((-2 + 4) * g.x.scale, (1 + 4) * g.y.scale));
        // w is the distance from the origin, sqrt(4 + 1) = 2.236, and z is -X / w = 0.894.
        const double wv = std::sqrt(5.0), z = 2 / wv;
        char want[160];
        std::snprintf(want, sizeof want, "X= %#6.4g  Y= %#6.4g  K= %#6.4g  w= %#6.4g z= %#6.4g", -2.0, 1.0, 0.5, wv, z);
        QCOMPARE(t, QString(want));
        // readoutText takes plot units, not pixels: the distance from the lower bound -4 times the
        // scale. This point is sample 3, and its positive X leaves out w and z.
        const QString right = ui::readoutText(plot, g, QPointF((1 + 4) * g.x.scale, (3 + 4) * g.y.scale));
        QCOMPARE(right, QString("X=  1.000  Y=  3.000  K=  1.500"));
    }
};

QTEST_MAIN(PlotGestures)
#include "plot_gestures_test.moc"
