// Wires are routed around blocks: the plain route of a wire (the flexWire
// of its two tips) used to run straight under blocks whenever they stood
// in its way, and a feedback wire ran back under the very blocks it joins
// and along the forward wires. Checked geometrically on diagrams of random
// blocks and connections (fixed seeds) and on every level of the examples:
// no segment passes inside a block except where it meets its own two
// connectors, every route is orthogonal and ends at its tips, and no wire
// runs along a wire from another output.
#include <QImage>
#include <QRandomGenerator>
#include <algorithm>
#include <filesystem>
#include <sstream>

#include "canvas_fixture.h"
#include "files/diagram_reader.h"
#include "model/compound.h"
#include "model/edit.h"
#include "model/names.h"
#include "ui/canvas/wire_router.h"

namespace dvx::test {
namespace {

namespace fs = std::filesystem;

std::vector<Node*> levelBlocks() {
    std::vector<Node*> out;
    for (int i = 0; currentMemberList() && i < currentMemberList()->curSize; ++i)
        out.push_back(static_cast<Node*>(currentMemberList()->items[i]));
    return out;
}

std::vector<Wart*> levelInputs() {
    std::vector<Wart*> out;
    for (Node* b : levelBlocks()) {
        if (b->control) out.push_back(b->control);
        for (int k = 0; k < b->inputs.curSize; ++k) out.push_back(inPort(b, k + 1));
    }
    return out;
}

class WireRoutingTest : public CanvasTest {
protected:
    // Faults of the routes of the level shown, one line each.
    std::vector<std::string> routeFaults(const std::string& where, bool checkAlong) {
        std::vector<std::string> faults;
        struct Drawn {
            const Wart* in;
            std::vector<QPoint> pts;
        };
        std::vector<Drawn> drawn;
        for (const Wart* in : levelInputs()) {
            std::vector<QPoint> pts = view->wirePoints(in);
            if (pts.size() < 2) continue;
            const std::string name = where + ": wire " + nameWithId(in->source->owner) + " -> " +
                                     nameWithId(in->owner) + " input " + std::to_string(in->port);
            // Ends at its tips, horizontal and vertical pieces only.
            const QPoint s = tip(in->source), d = tip(in);
            const bool fo = ui::connectorRotated(in->source), fi = ui::connectorRotated(in);
            if (pts.front() != QPoint(fo ? s.x() + 1 : s.x() - 1, s.y())) faults.push_back(name + " starts off its tip");
            if (pts.back() != QPoint(fi ? d.x() - 2 : d.x() + 2, d.y())) faults.push_back(name + " ends off its tip");
            for (std::size_t i = 1; i < pts.size(); ++i)
                if (pts[i].x() != pts[i - 1].x() && pts[i].y() != pts[i - 1].y())
                    faults.push_back(name + " has a slanted piece");
            const QRect ownEnds[2] = {view->connectorRect(in).adjusted(-3, -3, 3, 3),
                                      view->connectorRect(in->source).adjusted(-3, -3, 3, 3)};
            for (Node* other : levelBlocks()) {
                const QRect r = ui::blockRect(other);
                bool under = false;
                for (std::size_t i = 1; i < pts.size() && !under; ++i) {
                    const QPoint a = pts[i - 1], z = pts[i];
                    const int steps = std::max(std::abs(z.x() - a.x()), std::abs(z.y() - a.y()));
                    for (int t = 0; t <= steps && !under; ++t) {
                        const QPoint p = steps ? a + (z - a) * t / steps : a;
                        under = r.contains(p, true) && !ownEnds[0].contains(p) && !ownEnds[1].contains(p);
                    }
                }
                if (under) faults.push_back(name + " runs under " + nameWithId(other));
            }
            drawn.push_back({in, std::move(pts)});
        }
        if (!checkAlong) return faults;
        // Two wires from different outputs never share a stretch of line.
        auto pieces = [](const std::vector<QPoint>& p) {
            std::vector<std::pair<QPoint, QPoint>> out;
            for (std::size_t i = 1; i < p.size(); ++i) out.emplace_back(p[i - 1], p[i]);
            return out;
        };
        for (std::size_t i = 0; i < drawn.size(); ++i)
            for (std::size_t j = i + 1; j < drawn.size(); ++j) {
                if (drawn[i].in->source == drawn[j].in->source) continue;
                bool along = false;
                for (auto [a, b] : pieces(drawn[i].pts))
                    for (auto [c, d] : pieces(drawn[j].pts)) {
                        if (a.y() == b.y() && c.y() == d.y() && a.y() == c.y()) {
                            const int lo = std::max(std::min(a.x(), b.x()), std::min(c.x(), d.x()));
                            const int hi = std::min(std::max(a.x(), b.x()), std::max(c.x(), d.x()));
                            along = along || hi - lo > 2;
                        }
                        if (a.x() == b.x() && c.x() == d.x() && a.x() == c.x()) {
                            const int lo = std::max(std::min(a.y(), b.y()), std::min(c.y(), d.y()));
                            const int hi = std::min(std::max(a.y(), b.y()), std::max(c.y(), d.y()));
                            along = along || hi - lo > 2;
                        }
                    }
                if (along) {
                    std::ostringstream routes;
                    for (const Drawn* w : {&drawn[i], &drawn[j]}) {
                        routes << "\n  ";
                        for (const QPoint& p : w->pts) routes << "(" << p.x() << "," << p.y() << ")";
                    }
                    faults.push_back(where + ": the wires into " + nameWithId(drawn[i].in->owner) + " and " +
                                     nameWithId(drawn[j].in->owner) + " run along each other" + routes.str());
                }
            }
        return faults;
    }
};

// Blocks scattered over a grid of cells (gaps of at least a few characters
// between them), wired at random: forward, backward and feedback wires,
// some into blocks standing between others.
void buildRandomDiagram(unsigned seed, int blocks, int wires) {
    QRandomGenerator rng(seed);
    std::vector<const BlockType*> types;
    for (const char* name : {"gain", "summingJunction", "const", "integrator", "abs", "limit", "pow", "*"})
        if (const BlockType* t = findBlockType(name)) types.push_back(t);
    ASSERT_GE(types.size(), 5u);
    std::vector<Node*> made;
    const int cols = 6;
    for (int cell = 0; static_cast<int>(made.size()) < blocks; ++cell) {
        if (rng.bounded(4) == 0) continue;
        const int x = 30 + (cell % cols) * 170 + static_cast<int>(rng.bounded(50));
        const int y = 30 + (cell / cols) * 90 + static_cast<int>(rng.bounded(30));
        Node* b = createBlockOfType(types[rng.bounded(static_cast<int>(types.size()))], x, y);
        ASSERT_NE(b, nullptr);
        made.push_back(b);
    }
    int connected = 0;
    for (int i = 0; i < 50 * wires && connected < wires; ++i) {
        Node* from = made[rng.bounded(static_cast<int>(made.size()))];
        Node* to = made[rng.bounded(static_cast<int>(made.size()))];
        if (from == to || from->outputs.curSize == 0 || to->inputs.curSize == 0) continue;
        Wart* in = inPort(to, 1 + static_cast<int>(rng.bounded(to->inputs.curSize)));
        if (in->source) continue;
        connected += connectWarts(outPort(from, 1 + static_cast<int>(rng.bounded(from->outputs.curSize))), in) == 1;
    }
}

TEST_F(WireRoutingTest, RandomDiagramsNoWireRunsUnderABlockOrAlongAnother) {
    for (unsigned seed : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u, 9u, 10u}) {
        SCOPED_TRACE(seed);
        clearDiagram();
        buildRandomDiagram(seed, 24, 30);
        view->reloadLevel();
        QCoreApplication::processEvents();
        // Any block laid over another would make the check meaningless.
        const std::vector<Node*> blocks = levelBlocks();
        for (std::size_t i = 0; i < blocks.size(); ++i)
            for (std::size_t j = i + 1; j < blocks.size(); ++j)
                ASSERT_FALSE(ui::blockRect(blocks[i]).adjusted(-8, -8, 8, 8).intersects(ui::blockRect(blocks[j])));
        int wired = 0;
        for (const Wart* in : levelInputs()) wired += in->source != nullptr;
        ASSERT_GE(wired, 20);
        for (const std::string& f : routeFaults("seed " + std::to_string(seed), true)) ADD_FAILURE() << f;
        if (const QByteArray dir = qgetenv("DRAVEX_RENDER_DIR"); !dir.isEmpty())
            view->grab().save(QString::fromLocal8Bit(dir) + QString("/routes-%1.png").arg(seed));
    }
}

// The same diagram gives the same routes, whether routed afresh or kept.
TEST_F(WireRoutingTest, RoutesAreTheSameEveryTime) {
    buildRandomDiagram(11, 24, 30);
    view->reloadLevel();
    std::vector<std::vector<QPoint>> first;
    for (const Wart* in : levelInputs()) first.push_back(view->wirePoints(in));
    ui::resetWireRouter();
    std::vector<std::vector<QPoint>> again;
    for (const Wart* in : levelInputs()) again.push_back(view->wirePoints(in));
    EXPECT_EQ(first, again);
}

// A feedback wire from a block's output back to the input of a block
// before it on the same line goes around both, not back through them.
TEST_F(WireRoutingTest, FeedbackWireGoesAroundTheBlocksItJoins) {
    Node* sum = place("summingJunction", {100, 200});
    Node* gain = place("gain", {300, 200});
    wireByDrag(sum, 1, gain, 1);
    wireByDrag(gain, 1, sum, 2);
    ASSERT_EQ(inPort(sum, 2)->source, outPort(gain, 1));
    for (const std::string& f : routeFaults("feedback", true)) ADD_FAILURE() << f;
    const std::vector<QPoint> back = view->wirePoints(inPort(sum, 2));
    // It leaves the gain to the right and enters the summer from the left.
    ASSERT_GE(back.size(), 4u);
    EXPECT_GT(back[1].x(), back[0].x());
    EXPECT_GT(back[back.size() - 1].x(), back[back.size() - 2].x());
}

// Routing every wire of a level of a million blocks took half a minute
// and a hundred megabytes before the first paint. A level of more wires
// than the router takes draws each on its plain route, worked out as it is
// drawn: the feedback wire that a small level routes around its blocks
// runs on its flexWire once the level holds more wires than that.
TEST_F(WireRoutingTest, ALevelOfMoreWiresThanTheRouterTakesDrawsPlainRoutes) {
    Node* sum = place("summingJunction", {100, 200});
    Node* gain = place("gain", {300, 200});
    wireByDrag(sum, 1, gain, 1);
    wireByDrag(gain, 1, sum, 2);
    ASSERT_EQ(inPort(sum, 2)->source, outPort(gain, 1));
    ui::LevelFrame frame{currentCompound(), surface()->size(), false};
    const std::vector<QPoint> plain = ui::plainWireRoute(inPort(sum, 2), m, frame, false);
    ASSERT_NE(view->wirePoints(inPort(sum, 2)), plain) << "a small level routes the feedback wire";

    // A chain of gains far to the right: the level now holds more wires
    // than the router takes.
    const BlockType* gainType = findBlockType("gain");
    Node* previous = nullptr;
    for (int i = 0; i < ui::kMostRoutedWires; ++i) {
        Node* b = createBlockOfType(gainType, 100000 + (i % 500) * 100, 100 + (i / 500) * 40);
        if (previous) connectWarts(outPort(previous, 1), inPort(b, 1));
        previous = b;
    }
    view->reloadLevel();
    QCoreApplication::processEvents();
    frame = ui::LevelFrame{currentCompound(), surface()->size(), false};
    EXPECT_EQ(view->wirePoints(inPort(sum, 2)), ui::plainWireRoute(inPort(sum, 2), m, frame, false));
    EXPECT_EQ(view->wirePoints(inPort(gain, 1)), ui::plainWireRoute(inPort(gain, 1), m, frame, false));
    // And it is painted: the feedback wire's lowest run is inked.
    const std::vector<QPoint> drawn = view->wirePoints(inPort(sum, 2));
    QImage shot = surface()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRgb background = shot.pixel(shot.width() - 3, shot.height() - 3);
    int inked = 0;
    for (std::size_t i = 1; i < drawn.size(); ++i) {
        const QPoint mid = (drawn[i - 1] + drawn[i]) / 2;
        if (shot.rect().contains(mid) && shot.pixel(mid) != background) ++inked;
    }
    EXPECT_GT(inked, 0);
}

TEST_F(WireRoutingTest, ExamplesNoWireRunsUnderABlockOrAlongAnother) {
    std::vector<std::string> paths;
    for (const auto& e : fs::recursive_directory_iterator(std::string(DRAVEX_SOURCE_DIR) + "/examples"))
        if (e.is_regular_file() && e.path().extension() == ".dvx") paths.push_back(e.path().string());
    std::sort(paths.begin(), paths.end());
    ASSERT_GE(paths.size(), 8u);
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        clearDiagram();
        resetDiagramFont();
        ASSERT_EQ(loadDiagram(path.c_str(), false), 1);
        view->reloadLevel();
        const std::string name = fs::path(path).filename().string();
        for (const std::string& f : routeFaults(name, true)) ADD_FAILURE() << f;
        for (Node* b : levelBlocks()) {
            if (b->kind != kKindCompound || !compoundMembers(b) || compoundMembers(b)->curSize == 0) continue;
            ASSERT_TRUE(openCompound(b));
            view->reloadLevel();
            for (const std::string& f : routeFaults(name + "::" + nameWithId(b), true)) ADD_FAILURE() << f;
            ASSERT_TRUE(goUp());
            view->reloadLevel();
        }
    }
}

}  // namespace
}  // namespace dvx::test
