// The tank example built from an empty diagram as a user would: every
// block from the Blocks menu and a click where it goes, every wire by a
// drag from an output to an input, the two minus signs by right clicks on
// the summing-junction inputs, then File, Save As. The saved file, read
// back, has the block types, connectors, signs and wires of
// examples/tank.dvx (names, parameters and sizes are the dialogs' part).
#include <QFileDialog>

#include <fstream>
#include <regex>

#include "model/util/command_numbers.h"
#include "model/catalogue/block_type.h"
#include "model/node.h"
#include "model/wart_lookup.h"
#include "ui/canvas/level_view.h"
#include "ui/shell/diagram_area.h"
#include "window_fixture.h"

namespace dvx::test {
namespace {

// What the comparison looks at: per block its type and connector counts,
// per input its sign and its source (block id, port).
struct Shape {
    std::vector<std::string> blocks;
    std::vector<std::string> inputs;
    bool operator==(const Shape&) const = default;
};

Shape shapeOfDiagram() {
    Shape s;
    const List& nodes = globalNodes();
    for (int i = 0; i < nodes.curSize; ++i) {
        const Node* b = static_cast<const Node*>(nodes.items[i]);
        s.blocks.push_back(std::to_string(b->id) + " " + b->blockType->name + " in " +
                           std::to_string(b->inputs.curSize) + " out " + std::to_string(b->outputs.curSize));
        for (int p = 0; p < b->inputs.curSize; ++p) {
            const Wart* w = static_cast<const Wart*>(b->inputs.items[p]);
            std::string line = std::to_string(b->id) + ".i" + std::to_string(w->port) + " sign " +
                               (w->label ? std::string(1, char(w->label)) : std::string("none")) + " from ";
            line += w->source ? std::to_string(w->source->owner->id) + ".o" + std::to_string(w->source->port)
                              : std::string("nothing");
            s.inputs.push_back(line);
        }
    }
    return s;
}

struct Place {
    const char* type;
    int x, y;   // in grid units of the file: x charWidth, y charHeight / 2
};

// The blocks of tank.dvx in its order, at its positions.
const Place kTankBlocks[] = {
    {"const", 2, 4},   {"summingJunction", 14, 8}, {"gain", 28, 14},       {"limit", 38, 14}, {"gain", 38, 21},
    {"summingJunction", 48, 14}, {"gain", 58, 15},   {"integrator", 68, 15}, {"plot", 80, 2},
};

struct Wire {
    int from, to, port;
};

const Wire kTankWires[] = {
    {1, 2, 1}, {8, 2, 2}, {2, 3, 1}, {3, 4, 1}, {8, 5, 1}, {4, 6, 1},
    {5, 6, 2}, {6, 7, 1}, {7, 8, 1}, {8, 9, 1}, {1, 9, 2},
};

// The records of a diagram file that say what is where and how it is
// wired: each block's number, type and position ("N.3 gain 24x6"), and
// every connection and sign record unchanged.
std::vector<std::string> layoutRecords(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> records;
    const std::regex block(R"re(^N\.(\d+)="([^"]*)"[^*]*\*(\d+x\d+))re");
    std::string line;
    while (std::getline(in, line)) {
        std::smatch m;
        if (std::regex_search(line, m, block)) records.push_back("N." + m[1].str() + " " + m[2].str() + " " + m[3].str());
        else if (line.rfind("I.", 0) == 0 || (line.size() > 1 && line[0] == 'f' && std::isdigit(static_cast<unsigned char>(line[1]))))
            records.push_back(line);
    }
    return records;
}

Node* block(int id) { return static_cast<Node*>(globalNodes().items[id - 1]); }

TEST_F(WindowTest, TankBuiltWithMenusClicksAndDragsSavesTheExamplesShape) {
    ui::LevelView* view = window->diagramArea()->levelView();
    QWidget* surface = view->surface();
    const ui::CanvasMetrics& m = view->metrics();
    for (const Place& p : kTankBlocks) {
        QAction* item = window->blockAction(p.type);
        ASSERT_NE(item, nullptr) << p.type;
        item->trigger();
        ASSERT_EQ(view->gesture(), ui::Gesture::Placing) << p.type;
        const QPoint at(p.x * m.charWidth + 2, p.y * m.charHeight / 2 + 2);
        QTest::mouseMove(surface, at);
        QTest::mouseClick(surface, Qt::LeftButton, Qt::NoModifier, at);
        ASSERT_EQ(view->gesture(), ui::Gesture::Idle) << p.type;
    }
    ASSERT_EQ(blockCount(), 9);
    for (const Wire& w : kTankWires) {
        const QPoint from = view->connectorRect(outputWart(block(w.from), 1)).center();
        const QPoint to = view->connectorRect(inputWart(block(w.to), w.port)).center();
        QTest::mousePress(surface, Qt::LeftButton, Qt::NoModifier, from);
        QTest::mouseMove(surface, (from + to) / 2);
        QTest::mouseMove(surface, to);
        QTest::mouseRelease(surface, Qt::LeftButton, Qt::NoModifier, to);
        ASSERT_NE(inputWart(block(w.to), w.port)->source, nullptr) << w.from << " -> " << w.to << "." << w.port;
        EXPECT_EQ(inputWart(block(w.to), w.port)->source->owner, block(w.from));
    }
    // The feedback inputs subtract.
    for (const int sum : {2, 6}) {
        const QPoint at = view->connectorRect(inputWart(block(sum), 2)).center();
        QTest::mouseClick(surface, Qt::RightButton, Qt::NoModifier, at);
    }
    EXPECT_TRUE(diagramModified());

    const std::string saved = (tempDir() / "built.dvx").string();
    respondInOrder({{"QFileDialog", [saved](QWidget* w) {
                         auto* dialog = qobject_cast<QFileDialog*>(w);
                         dialog->selectFile(QString::fromStdString(saved));
                         QMetaObject::invokeMethod(dialog, "accept");
                     }}});
    trigger(kCmdSaveAs);
    ASSERT_TRUE(std::filesystem::exists(saved));
    EXPECT_FALSE(diagramModified());

    // The file itself: the same blocks at the same places, the same wires and signs.
    const std::vector<std::string> expectedRecords = layoutRecords(example("tank.dvx"));
    ASSERT_EQ(expectedRecords.size(), 9u + 11u + 2u);
    EXPECT_EQ(layoutRecords(saved), expectedRecords);

    ASSERT_TRUE(openDiagramFile(saved));
    const Shape built = shapeOfDiagram();
    ASSERT_TRUE(openDiagramFile(example("tank.dvx")));
    const Shape expected = shapeOfDiagram();
    EXPECT_EQ(built.blocks, expected.blocks);
    EXPECT_EQ(built.inputs, expected.inputs);
}

}  // namespace
}  // namespace dvx::test
