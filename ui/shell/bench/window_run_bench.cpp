// The cost of the window on a run: the same diagrams run headless (the
// batch host) and in the main window (the Qt host, which serves the event
// loop at most once per millisecond), RK4, best of five runs each.
//   lorenz  3 integrators, gains, products and sums (14 blocks), h = 1e-3
//           for 100 s (100,000 steps)
//   chain   200 first-order lags y' = u - y in series fed by a sinusoid
//           (403 blocks), h = 1e-2 for 100 s (10,000 steps)
// Neither has a display block: each ends in a stop block fed by a gain of
// 0 (a sink that never fires, so the ordering reaches every block). Printed: seconds per run on each road, the
// ratio window / batch, and how often the window's run served the event
// loop.
#include <QApplication>
#include <chrono>
#include <cstdio>
#include <functional>

#include "model/util/command_numbers.h"
#include "app/core_startup.h"
#include "app/diagram_commands.h"
#include "app/headless_host.h"
#include "app/message_loop.h"
#include "model/shell_state.h"
#include "bench/bench_diagrams.h"
#include "model/catalogue/block_params.h"
#include "model/catalogue/catalogue.h"
#include "engine/execution_lists.h"
#include "engine/run_control.h"
#include "engine/run_state.h"
#include "engine/sim_commands.h"
#include "engine/sim_settings.h"
#include "model/connect.h"
#include "model/edit_menu.h"
#include "model/blocks.h"
#include "model/model_state.h"
#include "model/wart_lookup.h"
#include "ui/canvas/canvas_metrics.h"
#include "ui/shell/main_window.h"
#include "ui/shell/qt_host.h"
#include "ui/shell/qt_view.h"
#include "ui/shell/shell_commands.h"

namespace {

using namespace dvx;
using Clock = std::chrono::steady_clock;

using bench::make;
using bench::minus;
using bench::param;
using bench::wire;

// A stop block fed by 0 x `from`: an output block without a display.
void sink(Node* from) {
    Node* zero = make("gain");
    param(zero, 0, 0.0);
    wire(from, zero);
    wire(zero, make("stop"));
}

void buildLorenz() {
    const bench::LorenzStates l = bench::buildLorenzSystem();
    sink(l.z);
    SimSettings& s = simSettings();
    s.startTime = 0;
    s.endTime = 100;
    s.stepSize = 1e-3;
}

void buildChain() {
    Node* source = make("sinusoid");
    Node* previous = source;
    for (int i = 0; i < 200; ++i) {
        Node* sum = make("summingJunction");
        Node* lag = make("integrator");
        wire(previous, sum, 1);
        wire(lag, sum, 2);
        minus(sum, 2);
        wire(sum, lag);
        previous = lag;
    }
    sink(previous);
    SimSettings& s = simSettings();
    s.startTime = 0;
    s.endTime = 100;
    s.stepSize = 1e-2;
}

double bestOf(int n, const std::function<void()>& run) {
    double best = 1e30;
    for (int i = 0; i < n; ++i) {
        const auto t0 = Clock::now();
        run();
        best = std::min(best, std::chrono::duration<double>(Clock::now() - t0).count());
    }
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    qputenv("XDG_CONFIG_HOME", "/tmp/dravex-bench-config");
    QApplication app(argc, argv);
    installCore();
    shellState().startupFlags |= kNoEndMessage;

    struct Diagram {
        const char* name;
        void (*build)();
    };
    const Diagram diagrams[] = {{"lorenz", buildLorenz}, {"chain", buildChain}};
    std::printf("%-8s %12s %12s %8s %12s %12s\n", "diagram", "batch s", "window s", "ratio", "loop passes",
                "in loop s");
    for (const Diagram& d : diagrams) {
        resetModelForTests();
        resetRunControlForTests();
        d.build();
        simSettings().method = kMethodRK4;

        HeadlessHost headless;
        setHost(&headless);
        const double batch = bestOf(5, [] { goCommand(); });
        if (runState().simTime < simSettings().endTime * 0.999)
            std::printf("%s: the batch run ended at t = %g\n", d.name, runState().simTime);

        ui::QtHost qtHost;
        setHost(&qtHost);
        double window = 0;
        long passes = 0;
        double loopSeconds = 0;
        {
            ui::MainWindow frame(qtHost);
            installView(frame.view());
            ui::installWindowCommands(frame);
            frame.resize(900, 650);
            frame.show();
            QCoreApplication::processEvents();
            const long before = qtHost.eventLoopPasses();
            const double loopBefore = qtHost.eventLoopSeconds();
            window = bestOf(5, [&frame] { frame.runCommand(kCmdGo); });
            passes = (qtHost.eventLoopPasses() - before) / 5;
            loopSeconds = (qtHost.eventLoopSeconds() - loopBefore) / 5;
            ui::uninstallWindowCommands();
            installView(nullptr);
        }
        setHost(nullptr);
        std::printf("%-8s %12.4f %12.4f %8.3f %12ld %12.4f\n", d.name, batch, window, window / batch, passes,
                    loopSeconds);
    }
    shutdownModel();
    return 0;
}
