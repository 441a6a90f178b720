// The window on a chain of a million blocks: the sum + integrator chain of
// the scale benchmark, each block in its own place (2,000 to a row, 500
// rows: some 128,000 by 40,000 pixels), written as a diagram file, opened
// as the shell opens one (read, then the canvas reloads its level) and
// painted: the first full repaint, a repaint after a scroll of one page,
// and a repaint after a jump to the chain's far end. The same for 10^4
// blocks, so that the ratios show what grows with the diagram. Prints
// milliseconds, each against the one second a user waits for a window at
// most, and the ratio of the 10^6 figure to the 10^4 one.
//
// Runs on any Qt platform (QT_QPA_PLATFORM=offscreen by default). With a
// block count as its argument it runs only that size.
#include <QApplication>
#include <QElapsedTimer>
#include <QRect>
#include <QScrollBar>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <unistd.h>

#include "app/core_startup.h"
#include "bench/canvas/canvas_bench_support.h"
#include "bench/chain_diagram.h"
#include "files/diagram_reader.h"
#include "model/model_state.h"
#include "model/node.h"
#include "model/util/host.h"
#include "ui/canvas/canvas_view.h"
#include "ui/canvas/level_view.h"

using namespace dvx;

namespace {

using bench::QuietHost;
using bench::timeMs;

struct Figures {
    int blocks = 0;
    double read = 0, reload = 0, firstPaint = 0, pageScroll = 0, farEnd = 0, again = 0;
    bool farInView = false;   // the jump reached the last block
};

Figures runOneSize(ui::LevelView& view, int blocks) {
    Figures f;
    const std::string path = "/tmp/dravex-chain-canvas-" + std::to_string(getpid()) + ".dvx";
    {
        std::ofstream(path, std::ios::binary) << bench::chainFile(blocks, bench::ChainLayout::spread);
    }
    f.read = timeMs([&] { loadDiagram(path.c_str(), false); });
    std::remove(path.c_str());
    f.blocks = blockCount();
    f.reload = timeMs([&] { view.repositionLostBlocks(); });
    QWidget* s = view.surface();
    f.firstPaint = timeMs([&] { s->repaint(); });
    f.pageScroll = timeMs([&] {
        view.scrollBy(s->width() * 4 / 5, s->height() * 4 / 5);
        s->repaint();
    });
    // The far end: the last block of the chain in view.
    const Node* last = static_cast<const Node*>(globalNodes().items[globalNodes().curSize - 1]);
    f.farEnd = timeMs([&] {
        view.scrollBy(last->rect.left - s->width() / 2, last->rect.top - s->height() / 2);
        s->repaint();
    });
    f.farInView = QRect(0, 0, s->width(), s->height()).intersects(view.screenRect(last));
    f.again = timeMs([&] { s->repaint(); });
    resetCoreForTests();
    view.reloadLevel();
    return f;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QuietHost quiet;
    setHost(&quiet);
    installCore();
    ui::CanvasView canvasView;
    installView(&canvasView);
    ui::LevelView view;
    canvasView.setLevelView(&view);
    view.resize(1600, 1000);
    view.show();
    QCoreApplication::processEvents();

    std::vector<int> sizes = {10000, 1000000};
    if (argc > 1) sizes = {std::atoi(argv[1])};
    std::vector<Figures> all;
    std::printf("chain of sum + integrator pairs, spread out, in a 1600 x 1000 window (ms)\n");
    std::printf("%9s %9s %9s %9s %9s %9s %9s\n", "blocks", "read", "reload", "1st paint", "page+paint",
                "far+paint", "repaint");
    for (int n : sizes) {
        const Figures f = runOneSize(view, n);
        all.push_back(f);
        std::printf("%9d %9.1f %9.1f %9.2f %9.2f %9.2f %9.2f%s\n", f.blocks, f.read, f.reload, f.firstPaint,
                    f.pageScroll, f.farEnd, f.again, f.farInView ? "" : "  (the far end was not reached)");
    }
    const Figures& big = all.back();
    std::printf("against the 1000 ms target (10^6): open in the window (reload + first paint) %.3f, "
                "scroll + repaint %.3f, jump to the far end + repaint %.3f\n",
                (big.reload + big.firstPaint) / 1000, big.pageScroll / 1000, big.farEnd / 1000);
    if (all.size() == 2) {
        const Figures& small = all.front();
        std::printf("10^6 against 10^4: reload %.1f, first paint %.1f, scroll + repaint %.1f, far end %.1f\n",
                    big.reload / small.reload, big.firstPaint / small.firstPaint, big.pageScroll / small.pageScroll,
                    big.farEnd / small.farEnd);
    }
    view.hide();
    canvasView.setLevelView(nullptr);
    installView(nullptr);
    resetCoreForTests();
    setHost(nullptr);
    return 0;
}
