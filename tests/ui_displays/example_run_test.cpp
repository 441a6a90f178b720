// An example diagram read from examples/, run to its end, and shown in its
// display frame on the canvas: the frame gets its plot from the display
// factory, the plot holds the run's samples, and the picture matches the
// reference (the README shows the same rendering). The recorded and drawn
// values are checked against the closed-form solution of the oscillator.
#include <QDir>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>
#include <cmath>
#include <cstring>

#include "blocks/plot_record.h"
#include "display_test_support.h"
#include "files/diagram_reader.h"
#include "model/model_state.h"
#include "model/node.h"
#include "model/util/recovery.h"
#include "ui/canvas/display_frame.h"
#include "ui/displays/display_factory.h"
#include "ui/displays/plot_widget.h"

using namespace dvx;

namespace {

// examples/oscillator.dvx: x'' = u(t) - 0.4 x' - 4 x, x(0) = 1, x'(0) = 0,
// u a step of 0.5 at t = 5. With w0 = 2, zeta = 0.1, wd = w0 sqrt(1 - zeta^2):
//   free:  x = e^(-0.2 t) (cos wd t + 0.2 / wd sin wd t),  x' = -4 / wd e^(-0.2 t) sin wd t
//   step:  x += 0.125 (1 - e^(-0.2 s) (cos wd s + 0.2 / wd sin wd s)),
//          x' += 0.5 / wd e^(-0.2 s) sin wd s,  s = t - 5 >= 0.
struct State {
    double x, v;
};
State oscillator(double t) {
    const double wd = 2.0 * std::sqrt(0.99);
    State st{std::exp(-0.2 * t) * (std::cos(wd * t) + 0.2 / wd * std::sin(wd * t)),
             -4.0 / wd * std::exp(-0.2 * t) * std::sin(wd * t)};
    if (t >= 5) {
        const double s = t - 5;
        st.x += 0.125 * (1 - std::exp(-0.2 * s) * (std::cos(wd * s) + 0.2 / wd * std::sin(wd * s)));
        st.v += 0.5 / wd * std::exp(-0.2 * s) * std::sin(wd * s);
    }
    return st;
}

}  // namespace

class ExampleRun : public QObject {
    Q_OBJECT
private slots:
    void init() { test::resetDiagram(); }
    void cleanup() { test::clearDiagram(); }

    void dampedOscillatorInItsFrame() {
        // The example's export block writes its file into the current folder.
        QTemporaryDir scratch;
        QVERIFY(scratch.isValid());
        const QString home = QDir::currentPath();
        QDir::setCurrent(scratch.path());
        auto back = qScopeGuard([&] { QDir::setCurrent(home); });
        int loaded = 0;
        QCOMPARE(runAtRecoveryPoint([&] { loaded = loadDiagram(DRAVEX_SOURCE_DIR "/examples/oscillator.dvx", false); }), 0);
        QCOMPARE(loaded, 1);
        Node* plot = nullptr;
        for (int i = 0; i < globalNodes().curSize; ++i) {
            Node* b = static_cast<Node*>(globalNodes().items[i]);
            if (plotRecord(b)) plot = b;
        }
        QVERIFY(plot);
        test::run();
        PlotRecord* r = plotRecord(plot);
        QVERIFY(r->traces[0].samples.curSize > 500);
        // Every recorded sample against the closed form (RK4, h = 0.01; the
        // step at 5 s falls inside one integration step).
        const double delta = sampleSpacing(*r, r->traces[0].samples.curSize);
        QCOMPARE(delta, (r->skip + 1) * 0.01);
        double worst = 0;
        for (int i = 0; i < r->traces[0].samples.curSize; ++i) {
            const State want = oscillator(r->firstTime + i * delta);
            worst = std::max({worst, std::abs(r->traces[0].samples.items[i] - want.x),
                              std::abs(r->traces[1].samples.items[i] - want.v)});
        }
        QVERIFY2(worst < 2e-3, qPrintable(QString::number(worst)));
        std::strcpy(r->traces[0].label, "position");
        std::strcpy(r->traces[1].label, "velocity");
        ui::DisplayFrame frame(plot, nullptr);
        QWidget* content = ui::createDisplayWidget(plot, nullptr);
        auto* plotWidget = qobject_cast<ui::PlotWidget*>(content);
        QVERIFY(plotWidget);
        plotWidget->setDisplayStyle(ui::referenceDisplayStyle());
        frame.setContent(content);
        frame.resize(520, 340);
        frame.show();
        QCoreApplication::processEvents();
        plotWidget->refresh();
        QVERIFY(!r->fullRedrawPending);
        const QImage img = frame.grab().toImage();
        // The drawn position trace passes through the pixel of the closed
        // form at its first minimum, t = pi / wd (x = -e^(-0.2 pi / wd)).
        const ui::PlotGeometry& g = plotWidget->geometry();
        QVERIFY(g.valid);
        const double tMin = std::acos(-1.0) / (2.0 * std::sqrt(0.99));
        const QPointF want = g.toPixel(g.x.units(tMin), g.y.units(oscillator(tMin).x));
        const QPoint at = plotWidget->mapTo(&frame, want.toPoint());
        const QColor red = ui::referenceDisplayStyle().resources.tracePens[0].color();
        bool found = false;
        for (int dy = -1; dy <= 1 && !found; ++dy)
            for (int dx = -1; dx <= 1 && !found; ++dx) found = img.pixelColor(at + QPoint(dx, dy)) == red;
        QVERIFY2(found, qPrintable(QString("no trace pixel near %1,%2").arg(at.x()).arg(at.y())));
        const QString diff = test::compareWithReference(img, "example_oscillator");
        QVERIFY2(diff.isEmpty(), qPrintable(diff));
    }
};

QTEST_MAIN(ExampleRun)
#include "example_run_test.moc"
