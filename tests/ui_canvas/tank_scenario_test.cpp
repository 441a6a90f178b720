// Building the tank example from an empty diagram with the Blocks menu,
// clicks and wire drags only, then comparing its block types, connectors,
// signs and wires with the example file's.
#include <QCoreApplication>
#include <QDir>
#include <cstdio>
#include <map>
#include <sstream>

#include "canvas_fixture.h"
#include "files/diagram_reader.h"
#include "files/diagram_writer.h"
#include "model/edit.h"

namespace dvx::test {
namespace {

// Types in id order, connector counts, input labels and wires by id/port.
std::string structureOf(const List& blocks) {
    std::ostringstream out;
    std::map<const Node*, int> index;
    for (int i = 0; i < blocks.curSize; ++i) index[static_cast<Node*>(blocks.items[i])] = i + 1;
    for (int i = 0; i < blocks.curSize; ++i) {
        const Node* b = static_cast<Node*>(blocks.items[i]);
        out << i + 1 << ':' << b->blockType->name << " in=" << b->inputs.curSize << " out=" << b->outputs.curSize;
        for (int j = 0; j < b->inputs.curSize; ++j) {
            const Wart* w = static_cast<Wart*>(b->inputs.items[j]);
            if (w->label) out << " l" << j + 1 << '=' << char(w->label);
            if (w->source) out << " i" << j + 1 << "<-" << index[w->source->owner] << ".o" << int(w->source->port);
        }
        out << '\n';
    }
    return out.str();
}

using TankScenarioTest = CanvasTest;

TEST_F(TankScenarioTest, BuiltByHandEqualsTheExample) {
    std::string path = std::string(DRAVEX_SOURCE_DIR) + "/examples/tank.dvx";
    ASSERT_EQ(loadDiagram(path.c_str(), false), 1);
    const std::string expected = structureOf(globalNodes());
    // Positions of the example's blocks to place ours at the same spots.
    std::vector<std::pair<std::string, QPoint>> layout;
    for (int i = 0; i < globalNodes().curSize; ++i) {
        Node* b = static_cast<Node*>(globalNodes().items[i]);
        layout.emplace_back(b->blockType->name, QPoint(b->rect.left, b->rect.top));
    }
    clearDiagram();
    view->reloadLevel();
    ASSERT_EQ(memberCount(), 0);

    std::vector<Node*> made;
    for (auto& [type, at] : layout) made.push_back(place(type.c_str(), at));
    ASSERT_EQ(memberCount(), 9);
    auto n = [&](int id) { return made[id - 1]; };
    // Wires as the example has them (source block.output -> block.input).
    struct W {
        int from, out, to, in;
    };
    const W wires[] = {{1, 1, 2, 1}, {8, 1, 2, 2}, {2, 1, 3, 1}, {3, 1, 4, 1}, {8, 1, 5, 1}, {4, 1, 6, 1},
                       {5, 1, 6, 2}, {6, 1, 7, 1}, {7, 1, 8, 1}, {8, 1, 9, 1}, {1, 1, 9, 2}};
    for (const W& w : wires) {
        wireByDrag(n(w.from), w.out, n(w.to), w.in);
        ASSERT_EQ(inPort(n(w.to), w.in)->source, outPort(n(w.from), w.out))
            << w.from << ".o" << w.out << " -> " << w.to << ".i" << w.in;
    }
    // Both summing junctions subtract their second input.
    rightClick(centre(inPort(n(2), 2)));
    rightClick(centre(inPort(n(6), 2)));
    EXPECT_EQ(structureOf(globalNodes()), expected);
    EXPECT_TRUE(diagramModified());

    // Saved and read back, the structure stays.
    // A file of this process's own: the same tests run at once on the
    // offscreen platform and on a real X server.
    std::string saved = (QDir::tempPath() + "/canvas_tank_test-" + QString::number(QCoreApplication::applicationPid()) + ".dvx")
                            .toStdString();
    ASSERT_TRUE(saveDiagram(saved.c_str()));
    clearDiagram();
    ASSERT_EQ(loadDiagram(saved.c_str(), false), 1);
    EXPECT_EQ(structureOf(globalNodes()), expected);
    std::remove(saved.c_str());
}

TEST_F(TankScenarioTest, ALostBlockIsBroughtBackToTheLeftEdge) {
    // A block entirely left of the canvas.
    const std::string text =
        "; Dravex Block Diagram Format (DBDF)\nPV=1.500\nPn=-10,6,16,\"Times New Roman\"\nPD=1024x768\n"
        "Ps=0,0,0,0,0,0\nN.1=\"gain\"(1)*-60x6\n";
    ASSERT_EQ(loadDiagramFromText(text, false), 1);
    view->reloadLevel();
    ASSERT_EQ(memberCount(), 1);
    Node* g = static_cast<Node*>(currentMemberList()->items[0]);
    EXPECT_EQ(g->rect.left, 0);
    EXPECT_EQ(view->blockAt(QPoint(2, g->rect.top + 2)), g);
    bool said = false;
    for (const std::string& s : testHost().notes) said |= s == "Lost block repositioned to fit diagram";
    EXPECT_TRUE(said);
}

}  // namespace
}  // namespace dvx::test
