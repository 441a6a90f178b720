// Display figures, printed as ratios from one run (best of three each):
//
//   recording  a 10^6-step Euler run of the Lorenz system (13 blocks,
//              h = 1e-3 for 1000 s) with a 4-trace plot whose window is
//              open (shown on the offscreen platform, drawing at the
//              screen's frame rate while the run pumps messages), against
//              the same run without the plot. Once with the default "Max
//              Plotted Points" (512) and once with 0 (every step recorded).
//              Only blocks that feed an output block are evaluated, so both
//              runs end the model in a stop block fed by 0 x dz/dt: the
//              whole system is computed with or without the plot, and the
//              ratio is the plot's own cost.
//   repaint    a full drawing of a plot holding 128,000 points in each of
//              four traces, in an 800 x 600 window, against one 60 Hz frame
//              (16.7 ms).
//
// Run with QT_QPA_PLATFORM=offscreen.
#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QPixmap>
#include <chrono>
#include <cmath>
#include <cstdio>

#include "model/catalogue/block_params.h"
#include "model/catalogue/catalogue.h"
#include "app/core_startup.h"
#include "blocks/plot_record.h"
#include "engine/sim_commands.h"
#include "engine/sim_settings.h"
#include "model/blocks.h"
#include "model/connect.h"
#include "model/model_state.h"
#include "model/util/host.h"
#include "model/util/list.h"
#include "model/wart_lookup.h"
#include "ui/displays/plot_painter.h"
#include "ui/displays/plot_widget.h"
#include "ui/displays/meter_widget.h"
#include "ui/displays/strip_chart_widget.h"
#include "blocks/meter_record.h"

namespace {

using namespace dvx;
using Clock = std::chrono::steady_clock;

Node* make(const char* name) {
    const BlockType* t = findBlockType(name);
    return createBlock(t, 0, 0, t->inputCount, t->outputCount);
}
void wire(Node* from, Node* to, int port = 1) { connectWarts(outputWart(from, 1), inputWart(to, port)); }
void param(Node* b, int i, double v) { storeSetValue(b, i, v); }

// A host like the window's: a run hands the event loop a turn at most
// once per millisecond.
class PumpingHost : public Host {
public:
    int messageBox(const char*, unsigned) override { return DVX_IDOK; }
    void statusNote(const char*) override {}
    void invalidateStatusField(int) override {}
    void invalidateBlock(Node*) override {}
    void setWaitCursor(bool) override {}
    bool pumpOneMessage() override {
        const auto now = Clock::now();
        if (now - last_ < std::chrono::milliseconds(1)) return false;
        last_ = now;
        QCoreApplication::processEvents();
        return true;
    }
    void beep() override {}
    ScreenSize screenSize() const override { return {1920, 1080}; }
    bool isBatch() const override { return false; }
    void setClipboardText(const std::string&) override {}
    std::string clipboardText() override { return {}; }

private:
    Clock::time_point last_ = Clock::now();
};

struct Lorenz {
    Node *x, *y, *z, *sum;
};

Lorenz buildLorenz() {
    Lorenz l{make("integrator"), make("integrator"), make("integrator"), nullptr};
    for (Node* n : {l.x, l.y, l.z}) param(n, 0, 1.0);
    Node* rho = make("const");
    param(rho, 0, 28.0);
    auto minus = [](Node* sum, int port) { inputWart(sum, port)->label = '-'; };
    Node* s1 = make("summingJunction");
    wire(l.y, s1, 1);
    wire(l.x, s1, 2);
    minus(s1, 2);
    Node* sigma = make("gain");
    param(sigma, 0, 10.0);
    wire(s1, sigma);
    wire(sigma, l.x);
    Node* s2 = make("summingJunction");
    wire(rho, s2, 1);
    wire(l.z, s2, 2);
    minus(s2, 2);
    Node* p1 = make("*");
    wire(l.x, p1, 1);
    wire(s2, p1, 2);
    Node* s3 = make("summingJunction");
    wire(p1, s3, 1);
    wire(l.y, s3, 2);
    minus(s3, 2);
    wire(s3, l.y);
    Node* p2 = make("*");
    wire(l.x, p2, 1);
    wire(l.y, p2, 2);
    Node* beta = make("gain");
    param(beta, 0, 8.0 / 3.0);
    wire(l.z, beta);
    Node* s4 = make("summingJunction");
    wire(p2, s4, 1);
    wire(beta, s4, 2);
    minus(s4, 2);
    wire(s4, l.z);
    l.sum = s1;
    // The run's end consumer: keeps every block in the evaluation order and
    // never stops the run (its input is always 0).
    Node* zero = make("gain");
    param(zero, 0, 0.0);
    wire(s4, zero);
    wire(zero, make("stop"));
    return l;
}

template <typename Fn>
double bestOf(int n, Fn fn) {
    double best = 1e30;
    for (int i = 0; i < n; ++i) {
        const auto t0 = Clock::now();
        fn();
        best = std::min(best, std::chrono::duration<double>(Clock::now() - t0).count());
    }
    return best;
}

// x(1000) of the last run: the same in every run when the model was computed.
double lastX = 0;

double timedRun(bool withPlot, std::int32_t maxPoints, long* samples, bool window = true) {
    resetModelForTests();
    SimSettings& s = simSettings();
    s.startTime = 0;
    s.endTime = 1000;
    s.stepSize = 1e-3;
    s.method = kMethodEuler;
    Lorenz l = buildLorenz();
    ui::PlotWidget* widget = nullptr;
    Node* plot = nullptr;
    if (withPlot) {
        plot = make("plot");
        plotRecord(plot)->maxPoints = maxPoints;
        wire(l.x, plot, 1);
        wire(l.y, plot, 2);
        wire(l.z, plot, 3);
        wire(l.sum, plot, 4);
        if (window) {
            widget = new ui::PlotWidget(plot);
            widget->resize(640, 400);
            widget->show();
            QCoreApplication::processEvents();
        }
    }
    const double t = bestOf(3, [] { goCommand(); });
    lastX = l.x->out.v.d;
    if (plot && samples) *samples = plotRecord(plot)->traces[0].samples.curSize;
    delete widget;
    return t;
}

// The same run with a 4-trace strip chart (history of the whole run, a
// quarter of it per screen: every step recorded and drawn) or a 4-gauge
// meter open instead of the plot.
double timedDisplayRun(const char* type) {
    resetModelForTests();
    SimSettings& s = simSettings();
    s.startTime = 0;
    s.endTime = 1000;
    s.stepSize = 1e-3;
    s.method = kMethodEuler;
    Lorenz l = buildLorenz();
    const BlockType* t = findBlockType(type);
    Node* display = createBlock(t, 0, 0, 4, 0);
    wire(l.x, display, 1);
    wire(l.y, display, 2);
    wire(l.z, display, 3);
    wire(l.sum, display, 4);
    QWidget* widget = nullptr;
    if (plotRecord(display)) {
        PlotRecord* r = plotRecord(display);
        r->stripFields.totalWidth = 1000;
        r->stripFields.displayedWidth = 250;
        widget = new ui::StripChartWidget(display);
    } else {
        for (int i = 0; i < 4; ++i) meterRecord(display)->meters[i].lower = -50, meterRecord(display)->meters[i].upper = 50;
        widget = new ui::MeterWidget(display);
    }
    widget->resize(640, 400);
    widget->show();
    QCoreApplication::processEvents();
    const double time = bestOf(3, [] { goCommand(); });
    delete widget;
    return time;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    PumpingHost host;
    setHost(&host);
    installCore();

    double without = timedRun(false, 0, nullptr);
    const double xWithout = lastX;
    long kept512 = 0, keptAll = 0;
    const double with512 = timedRun(true, 512, &kept512);
    const double withAll = timedRun(true, 0, &keptAll);
    long keptBatch = 0;
    const double batchAll = timedRun(true, 0, &keptBatch, false);
    const double batch512 = timedRun(true, 512, nullptr, false);
    const double withStrip = timedDisplayRun("stripChart");
    const double withMeter = timedDisplayRun("meter");
    // The baseline again, last: the best of both measurements (the first
    // run of the program also pays for warming the caches and the heap).
    without = std::min(without, timedRun(false, 0, nullptr));
    std::printf("recording: 10^6 steps of the whole model without plot %.3f s (x(1000) = %.6g, with the plot %.6g)\n",
                without, xWithout, lastX);
    std::printf("recording: 4-trace plot, no window (batch): max points 512 ratio %.2f, max points 0 ratio %.2f\n",
                batch512 / without, batchAll / without);
    std::printf("recording: 4-trace plot open, max points 512 (%ld samples/trace): %.3f s, ratio %.2f\n", kept512,
                with512, with512 / without);
    std::printf("recording: 4-trace plot open, max points 0 (%ld samples/trace): %.3f s, ratio %.2f\n", keptAll,
                withAll, withAll / without);

    std::printf("recording: 4-trace strip chart open (every step, 4 screens of history): %.3f s, ratio %.2f\n",
                withStrip, withStrip / without);
    std::printf("recording: 4-gauge meter open: %.3f s, ratio %.2f\n", withMeter, withMeter / without);

    // Full repaint of 128,000 points per trace.
    resetModelForTests();
    Node* plot = make("plot");
    PlotRecord* r = plotRecord(plot);
    r->step = 1e-3;
    r->firstTime = 0;
    r->lastTime = 127.999;
    r->x = {0, 128, 0};
    r->y = {-2, 2, 0};
    for (int t = 0; t < kPlotTraces; ++t)
        for (int i = 0; i < 128000; ++i) appendDList(&r->traces[t].samples, std::sin(i * 1e-3 * (t + 1)) * (1 + 0.3 * t) / 1.9);
    QPixmap picture(800, 600);
    const ui::DisplayStyle style = ui::screenDisplayStyle();
    const double repaint = bestOf(5, [&] {
        QPainter p(&picture);
        ui::paintPlot(p, plot, picture.rect(), style);
    });
    r->displayFlags |= kPlotMarkers;
    const double repaintMarkers = bestOf(5, [&] {
        QPainter p(&picture);
        ui::paintPlot(p, plot, picture.rect(), style);
    });
    std::printf("repaint: 4 x 128,000 points, 800 x 600: %.2f ms = %.2f of a 60 Hz frame (with markers %.2f ms)\n",
                repaint * 1e3, repaint / (1.0 / 60), repaintMarkers * 1e3);
    setHost(nullptr);
    return 0;
}
