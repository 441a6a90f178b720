// An example diagram read from examples/, run to its end, and shown in its
// display frame on the canvas: the frame gets its plot from the display
// factory, the plot holds the run's samples, and the picture matches the
// reference (the README shows the same rendering).
#include <QtTest>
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

class ExampleRun : public QObject {
    Q_OBJECT
private slots:
    void init() { test::resetDiagram(); }
    void cleanup() { test::clearDiagram(); }

    void dampedOscillatorInItsFrame() {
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
        const QString diff = test::compareWithReference(img, "example_oscillator");
        QVERIFY2(diff.isEmpty(), qPrintable(diff));
    }
};

QTEST_MAIN(ExampleRun)
#include "example_run_test.moc"
