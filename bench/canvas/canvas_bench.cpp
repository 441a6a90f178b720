// Canvas figures on a 10,000-block diagram: opening it, a full repaint, a
// scroll across with a full repaint per frame, dragging blocks with few and
// many wires on a small and on the large diagram, and the edit steps on the
// large one (Select All + group move, Delete, Undo, Paste of 1,000 blocks,
// a zoom step). Prints milliseconds and the ratios against the targets
// (16 ms per frame, 100 ms per edit step). Runs on any Qt platform
// (QT_QPA_PLATFORM=offscreen by default).
#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <cstdio>
#include <functional>

#include "app/core_startup.h"

#include "bench/canvas/canvas_bench_support.h"
#include "model/catalogue/catalogue.h"
#include "model/blocks.h"
#include "model/clipboard.h"
#include "model/connect.h"
#include "model/edit.h"
#include "model/edit_menu.h"
#include "model/model_state.h"
#include "model/node.h"
#include "model/selection.h"
#include "model/undo.h"
#include "model/util/host.h"
#include "ui/canvas/canvas_geometry.h"
#include "ui/canvas/canvas_view.h"
#include "ui/canvas/level_view.h"
#include "ui/canvas/view_settings.h"

using namespace dvx;

namespace {

using bench::QuietHost;
using bench::timeMs;

Wart* in(Node* b, int p) { return static_cast<Wart*>(b->inputs.items[p - 1]); }
Wart* out(Node* b, int p) { return static_cast<Wart*>(b->outputs.items[p - 1]); }

// n blocks of gain in rows of 100, each fed by its left neighbour.
void buildGrid(int n, int dx, int dy) {
    const BlockType* gain = findBlockType("gain");
    Node* prev = nullptr;
    for (int i = 0; i < n; ++i) {
        Node* b = createBlockOfType(gain, (i % 100) * dx, (i / 100) * dy);
        if (prev && i % 100) connectWarts(out(prev, 1), in(b, 1));
        prev = b;
    }
}

void report(const char* what, double ms, double target) {
    std::printf("%-44s %9.2f ms   %5.2f of the %g ms target\n", what, ms, ms / target, target);
}

// Counts the paint events of the canvas surface.
class PaintCounter : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) ++paints;
        return false;
    }
};

PaintCounter* paintCounter = nullptr;

// Average time of one drag step of `b` (move + paint).
double dragStep(ui::LevelView& view, Node* b, int steps) {
    QWidget* s = view.surface();
    QRect r = ui::blockRect(b);
    QPoint grab(r.left() + r.width() / 2, r.top() + 1);
    QTest::mousePress(s, Qt::LeftButton, Qt::NoModifier, grab);
    QCoreApplication::processEvents();
    // The area a step uncovers and covers: the block and its wires before
    // and after the move. Painted at once (updates are otherwise deferred
    // to the next frame).
    auto area = [&] {
        QRect a = ui::blockRect(b).adjusted(-2, -2, 2, 2);
        auto add = [&](const Wart* w) {
            for (const QPoint& q : view.wirePoints(w)) a |= QRect(q - QPoint(4, 4), QSize(9, 9));
        };
        for (int j = 0; j < b->inputs.curSize; ++j) add(in(b, j + 1));
        for (int j = 0; j < b->outputs.curSize; ++j) {
            const Wart* o = out(b, j + 1);
            for (int k = 0; k < o->targets.curSize; ++k) add(static_cast<const Wart*>(o->targets.items[k]));
        }
        return a;
    };
    double ms = timeMs([&] {
        for (int i = 1; i <= steps; ++i) {
            QRect before = area();
            QTest::mouseMove(s, grab + QPoint(i % 40, (i * 3) % 40));
            s->repaint(before | area());
        }
    });
    QTest::mouseRelease(s, Qt::LeftButton, Qt::NoModifier, grab);
    QCoreApplication::processEvents();
    return ms / steps;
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
    const ui::CanvasMetrics& m = view.metrics();
    PaintCounter counter;
    paintCounter = &counter;
    view.surface()->installEventFilter(&counter);
    const int dx = 12 * m.charWidth, dy = 3 * m.charHeight;

    // The small diagram first, for the drag comparison.
    buildGrid(100, dx, dy);
    view.reloadLevel();
    QCoreApplication::processEvents();
    Node* smallFew = static_cast<Node*>(globalNodes().items[5]);
    counter.paints = 0;
    double dragSmall = dragStep(view, smallFew, 200);
    // Each step must have painted (else the figure would time nothing).
    std::printf("drag steps painted: %d paint events for 200 steps\n", counter.paints);
    QTest::mouseMove(view.surface(), QPoint(5, 5));
    clearDiagram();

    double openMs = timeMs([&] {
        buildGrid(10000, dx, dy);
        view.reloadLevel();
        view.surface()->repaint();
    });
    report("open 10,000 blocks (build + first paint)", openMs, 1000);

    const int frames = 60;
    double paintMs = timeMs([&] {
        for (int i = 0; i < frames; ++i) view.surface()->repaint();
    }) / frames;
    report("full repaint of the window", paintMs, 16);

    int scrollFrames = 0;
    double scrollMs = timeMs([&] {
        for (int x = 0; x < 100 * dx - view.surface()->width() && scrollFrames < 400; x += 4 * m.charWidth * 3) {
            view.scrollBy(4 * m.charWidth * 3, m.charHeight);
            view.surface()->repaint();
            ++scrollFrames;
        }
    }) / std::max(1, scrollFrames);
    report("scroll step + full repaint (per frame)", scrollMs, 16);
    view.scrollBy(-100000, -100000);
    QCoreApplication::processEvents();

    Node* largeFew = static_cast<Node*>(globalNodes().items[5]);
    double dragLarge = dragStep(view, largeFew, 200);
    // A block with many wires: one output feeding 60 gains.
    Node* hub = static_cast<Node*>(globalNodes().items[105]);
    for (int i = 0; i < 60; ++i) {
        Node* t = static_cast<Node*>(globalNodes().items[200 + i]);
        disconnectInput(in(t, 1));
        connectWarts(out(hub, 1), in(t, 1));
    }
    double dragMany = dragStep(view, hub, 100);
    std::printf("drag step, 1-2 wires, 100-block diagram    %9.3f ms\n", dragSmall);
    std::printf("drag step, 1-2 wires, 10,000-block diagram %9.3f ms   ratio to small diagram %.2f\n", dragLarge,
                dragLarge / dragSmall);
    std::printf("drag step, 61 wires, 10,000-block diagram  %9.3f ms   ratio to 1-2 wires %.2f\n", dragMany,
                dragMany / dragLarge);

    // A group drag of all 10,000 blocks: every frame shows the blocks and
    // their wires at the pointer.
    {
        view.selectAll();
        QWidget* s = view.surface();
        QRect r = ui::blockRect(largeFew);
        QPoint p(r.left() + r.width() / 2, r.top() + 1);
        QTest::mousePress(s, Qt::LeftButton, Qt::NoModifier, p);
        const int steps = 60;
        double frameMs = timeMs([&] {
            for (int i = 1; i <= steps; ++i) {
                QTest::mouseMove(s, p + QPoint(i % 40, (i * 3) % 40));
                s->repaint();
            }
        }) / steps;
        QTest::mouseRelease(s, Qt::LeftButton, Qt::NoModifier, p);
        QCoreApplication::processEvents();
        report("group drag frame, all 10,000 selected", frameMs, 16);
        deselectAll();
        for (int i = 0; i < 100; ++i) selectBlock(static_cast<Node*>(globalNodes().items[i * 37]));
        QTest::mousePress(s, Qt::LeftButton, Qt::NoModifier, p);
        frameMs = timeMs([&] {
            for (int i = 1; i <= steps; ++i) {
                QTest::mouseMove(s, p + QPoint(i % 40, (i * 3) % 40));
                s->repaint();
            }
        }) / steps;
        QTest::mouseRelease(s, Qt::LeftButton, Qt::NoModifier, p);
        QCoreApplication::processEvents();
        report("group drag frame, 100 of 10,000 selected", frameMs, 16);
        deselectAll();
    }

    double groupMs = timeMs([&] {
        view.selectAll();
        QWidget* s = view.surface();
        QRect r = ui::blockRect(largeFew);
        QPoint p(r.left() + r.width() / 2, r.top() + 1);
        QTest::mousePress(s, Qt::LeftButton, Qt::NoModifier, p);
        QTest::mouseMove(s, p + QPoint(m.charWidth * 3, m.charHeight));
        QTest::mouseRelease(s, Qt::LeftButton, Qt::NoModifier, p + QPoint(m.charWidth * 3, m.charHeight));
        s->repaint();
    });
    report("Select All + group move (10,000)", groupMs, 100);

    double coreDeleteMs = 0;
    double deleteMs = timeMs([&] {
        coreDeleteMs = timeMs([] { clearSelection(); });
        view.reloadLevel();
        view.surface()->repaint();
    });
    report("Delete (Clear) of 10,000", deleteMs, 100);
    std::printf("   of which the model's Clear               %9.2f ms\n", coreDeleteMs);
    double undoMs = timeMs([&] {
        undoLastCommand();
        view.reloadLevel();
        view.surface()->repaint();
    });
    report("Undo of the Delete", undoMs, 100);

    deselectAll();
    for (int i = 0; i < 1000; ++i) selectBlock(static_cast<Node*>(globalNodes().items[i]));
    copySelection();
    deselectAll();
    double pasteMs = timeMs([&] {
        view.beginPaste();
        QTest::mouseClick(view.surface(), Qt::LeftButton, Qt::NoModifier, QPoint(40, 40));
        view.surface()->repaint();
    });
    report("Paste of 1,000 blocks", pasteMs, 100);

    double zoomMs = timeMs([&] {
        view.zoomIn();
        view.surface()->repaint();
    });
    report("zoom step (11,000 blocks)", zoomMs, 100);

    view.hide();
    canvasView.setLevelView(nullptr);
    installView(nullptr);
    resetCoreForTests();
    setHost(nullptr);
    return 0;
}
