// The example diagrams are the first thing a new user opens, so each level
// of each of them must read at a glance: no block covers another (an import
// block once lay over a summer's inputs and hid its output connector) and
// no wire runs beneath a block (a feedback wire once ran under the gain and
// the integrator it came from). Block rectangles and wire routes are taken
// from the canvas as it draws them.
#include <QRect>
#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "canvas_fixture.h"
#include "files/diagram_reader.h"
#include "model/edit.h"
#include "model/names.h"

namespace dvx::test {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> exampleDiagrams() {
    std::vector<std::string> paths;
    for (const auto& entry : fs::recursive_directory_iterator(std::string(DRAVEX_SOURCE_DIR) + "/examples"))
        if (entry.is_regular_file() && entry.path().extension() == ".dvx") paths.push_back(entry.path().string());
    std::sort(paths.begin(), paths.end());
    return paths;
}

std::vector<Node*> levelBlocks() {
    std::vector<Node*> blocks;
    for (int i = 0; currentMemberList() && i < currentMemberList()->curSize; ++i)
        blocks.push_back(static_cast<Node*>(currentMemberList()->items[i]));
    return blocks;
}

std::string where(const QRect& r) {
    std::ostringstream s;
    s << "(" << r.left() << "," << r.top() << " " << r.width() << "x" << r.height() << ")";
    return s.str();
}

class ExampleLayoutTest : public CanvasTest {
protected:
    // Faults of the level shown, one line each.
    std::vector<std::string> levelFaults(const std::string& levelName) {
        std::vector<std::string> faults;
        const std::vector<Node*> blocks = levelBlocks();
        for (std::size_t i = 0; i < blocks.size(); ++i)
            for (std::size_t j = i + 1; j < blocks.size(); ++j)
                if (ui::blockRect(blocks[i]).intersects(ui::blockRect(blocks[j])))
                    faults.push_back(levelName + ": " + nameWithId(blocks[i]) + " " + where(ui::blockRect(blocks[i])) +
                                     " overlaps " + nameWithId(blocks[j]) + " " + where(ui::blockRect(blocks[j])));
        for (Node* b : blocks) {
            std::vector<const Wart*> inputs;
            if (b->control) inputs.push_back(b->control);
            for (int k = 0; k < b->inputs.curSize; ++k) inputs.push_back(static_cast<const Wart*>(b->inputs.items[k]));
            for (const Wart* in : inputs) {
                const std::vector<QPoint> route = view->wirePoints(in);
                if (route.size() < 2) continue;
                // A wire meets its two connectors: a few pixels around
                // their boxes are its own.
                const QRect ownEnds[2] = {view->connectorRect(in).adjusted(-3, -3, 3, 3),
                                          view->connectorRect(in->source).adjusted(-3, -3, 3, 3)};
                for (Node* other : blocks) {
                    const QRect r = ui::blockRect(other);
                    bool under = false;
                    for (std::size_t s = 1; s < route.size() && !under; ++s) {
                        const QPoint a = route[s - 1], z = route[s];
                        const int steps = std::max(std::abs(z.x() - a.x()), std::abs(z.y() - a.y()));
                        for (int t = 0; t <= steps && !under; ++t) {
                            const QPoint p = steps ? a + (z - a) * t / steps : a;
                            if (!r.contains(p, true)) continue;
                            if (ownEnds[0].contains(p) || ownEnds[1].contains(p)) continue;
                            under = true;
                        }
                    }
                    if (under)
                        faults.push_back(levelName + ": the wire from " + nameWithId(in->source->owner) +
                                         " to " + nameWithId(b) + " input " + std::to_string(in->port) +
                                         " runs under " + nameWithId(other) + " " + where(r));
                }
            }
        }
        return faults;
    }

    // The level shown and every compound inside it, depth first.
    void collectFaults(const std::string& levelName, std::vector<std::string>& faults) {
        view->reloadLevel();
        QCoreApplication::processEvents();
        for (const std::string& f : levelFaults(levelName)) faults.push_back(f);
        // DRAVEX_RENDER_DIR: a picture of every level, to look at.
        const QByteArray dir = qgetenv("DRAVEX_RENDER_DIR");
        if (!dir.isEmpty()) {
            QString name = QString::fromStdString(levelName).replace("::", "-");
            view->grab().save(QString::fromLocal8Bit(dir) + "/layout-" + name + ".png");
        }
        for (Node* b : levelBlocks()) {
            if (b->kind != kKindCompound || !compoundMembers(b) || compoundMembers(b)->curSize == 0) continue;
            ASSERT_TRUE(openCompound(b));
            collectFaults(levelName + "::" + nameWithId(b), faults);
            ASSERT_TRUE(goUp());
            view->reloadLevel();
        }
    }
};

TEST_F(ExampleLayoutTest, NoBlockCoversAnotherAndNoWireRunsUnderABlock) {
    const std::vector<std::string> diagrams = exampleDiagrams();
    ASSERT_GE(diagrams.size(), 8u);
    for (const std::string& path : diagrams) {
        SCOPED_TRACE(path);
        clearDiagram();
        resetDiagramFont();
        ASSERT_EQ(loadDiagram(path.c_str(), false), 1) << path;
        std::vector<std::string> faults;
        collectFaults(fs::path(path).filename().string(), faults);
        for (const std::string& f : faults) ADD_FAILURE() << f;
    }
}

}  // namespace
}  // namespace dvx::test
