// Selecting on the canvas as users of today's editors expect: a click on a
// wire selects the wire, Select All and Escape, pasted blocks arrive
// selected, and a group drag shows the blocks and their wires moving with
// the pointer instead of hiding them behind an outline.
#include <QImage>
#include <QKeyEvent>

#include "canvas_fixture.h"
#include "model/clipboard.h"
#include "model/edit.h"
#include "model/history.h"
#include "model/names.h"
#include "engine/run_control.h"
#include "model/run_guard.h"

namespace dvx::test {
namespace {

using SelectionTest = CanvasTest;

std::vector<Node*> selectedBlocks() {
    std::vector<Node*> out;
    for (int i = 0; currentMemberList() && i < currentMemberList()->curSize; ++i) {
        Node* b = static_cast<Node*>(currentMemberList()->items[i]);
        if (isSelected(b)) out.push_back(b);
    }
    return out;
}

// A point in the middle of the wire's longest segment.
QPoint onWire(const std::vector<QPoint>& pts) {
    std::size_t best = 1;
    for (std::size_t i = 1; i < pts.size(); ++i)
        if ((pts[i] - pts[i - 1]).manhattanLength() > (pts[best] - pts[best - 1]).manhattanLength()) best = i;
    return (pts[best] + pts[best - 1]) / 2;
}

// Clicks on blocks, wires and the background, with and without SHIFT: what
// each step leaves selected. The wire used to be unselectable (a click on
// it started a rubber band that selected nothing).
TEST_F(SelectionTest, ClicksSelectBlocksOrAWireAlone) {
    Node* a = place("const", {60, 100});
    Node* b = place("gain", {300, 100});
    Node* c = place("gain", {300, 300});
    wireByDrag(a, 1, b, 1);
    ASSERT_EQ(inPort(b, 1)->source, outPort(a, 1));
    const QPoint wirePoint = onWire(view->wirePoints(inPort(b, 1)));
    ASSERT_EQ(view->blockAt(wirePoint), nullptr);
    struct Step {
        const char* what;
        QPoint at;
        Qt::KeyboardModifiers mods;
        std::vector<Node*> blocks;
        bool wire;
    };
    const Step steps[] = {
        {"click the wire", wirePoint, Qt::NoModifier, {}, true},
        {"click a block: the wire is let go", bodyPoint(c), Qt::NoModifier, {c}, false},
        {"click the wire again: the block is let go", wirePoint, Qt::NoModifier, {}, true},
        {"shift-click a block: only blocks", bodyPoint(a), Qt::ShiftModifier, {a}, false},
        {"shift-click another", bodyPoint(c), Qt::ShiftModifier, {a, c}, false},
        {"shift-click the first again: out", bodyPoint(a), Qt::ShiftModifier, {c}, false},
        {"click the empty canvas: nothing", QPoint(700, 560), Qt::NoModifier, {}, false},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        click(s.at, s.mods);
        EXPECT_EQ(selectedBlocks(), s.blocks);
        EXPECT_EQ(view->selectedWire(), s.wire ? inPort(b, 1) : nullptr);
        EXPECT_EQ(view->gesture(), ui::Gesture::Idle);
    }
}

// The selected wire is drawn wider than the others: pixels beside its
// one-pixel line take the wire colour.
TEST_F(SelectionTest, SelectedWireIsDrawnWide) {
    Node* a = place("const", {60, 100});
    Node* b = place("gain", {300, 100});
    wireByDrag(a, 1, b, 1);
    const std::vector<QPoint> pts = view->wirePoints(inPort(b, 1));
    const QPoint at = onWire(pts);
    const bool horizontal = pts.size() > 1 && std::abs(pts[1].y() - pts[0].y()) == 0;
    const QPoint beside = at + (horizontal ? QPoint(0, 1) : QPoint(1, 0));
    const QRgb wire = view->paintOptions().resources.wires.rgb();
    auto pixel = [&](QPoint p) { return view->surface()->grab().toImage().pixel(p) & 0xffffff; };
    EXPECT_NE(pixel(beside), wire & 0xffffff);
    click(at);
    ASSERT_EQ(view->selectedWire(), inPort(b, 1));
    EXPECT_EQ(pixel(beside), wire & 0xffffff);
}

// Select All takes every block of the level shown; Escape lets go of
// blocks and of a selected wire.
TEST_F(SelectionTest, SelectAllAndEscape) {
    Node* a = place("const", {60, 100});
    Node* b = place("gain", {300, 100});
    Node* c = place("gain", {300, 300});
    wireByDrag(a, 1, b, 1);
    view->selectAll();
    EXPECT_EQ(selectedBlocks(), (std::vector<Node*>{a, b, c}));
    EXPECT_EQ(selectionSize(), 3);
    view->setFocus();
    QTest::keyClick(view.get(), Qt::Key_Escape);
    EXPECT_TRUE(selectedBlocks().empty());
    EXPECT_EQ(selectionSize(), 0);
    click(onWire(view->wirePoints(inPort(b, 1))));
    ASSERT_EQ(view->selectedWire(), inPort(b, 1));
    QTest::keyClick(view.get(), Qt::Key_Escape);
    EXPECT_EQ(view->selectedWire(), nullptr);
}

// Paste leaves the new blocks selected (and only them), so that they can be
// dragged into place at once; they used to arrive unselected.
TEST_F(SelectionTest, PastedBlocksArriveSelected) {
    Node* a = place("const", {60, 100});
    Node* b = place("gain", {300, 100});
    wireByDrag(a, 1, b, 1);
    view->selectAll();
    copySelection();
    const int before = memberCount();
    view->beginPaste();
    move({100, 400});
    click({100, 400});
    ASSERT_EQ(memberCount(), before + 2);
    const std::vector<Node*> sel = selectedBlocks();
    ASSERT_EQ(sel.size(), 2u);
    for (Node* n : sel) {
        EXPECT_NE(n, a);
        EXPECT_NE(n, b);
        EXPECT_GE(n->rect.top, 400) << nameWithId(n);
    }
    EXPECT_FALSE(isSelected(a));
    EXPECT_FALSE(isSelected(b));
}

// During a group drag the selected blocks and their wires are seen at the
// pointer (they used to vanish, leaving an outline); the wire to a block
// outside the group follows its moving end; Escape puts the group back.
TEST_F(SelectionTest, GroupDragShowsBlocksAndWiresMoving) {
    Node* a = place("const", {60, 100});
    Node* b = place("gain", {260, 100});
    Node* c = place("gain", {500, 300});
    wireByDrag(a, 1, b, 1);
    wireByDrag(b, 1, c, 1);
    click(bodyPoint(a));
    click(bodyPoint(b), Qt::ShiftModifier);
    ASSERT_EQ(selectionSize(), 2);
    const QRect aAt = ui::blockRect(a), bAt = ui::blockRect(b);
    const QPoint by(40, 120);
    const QPoint grab = bodyPoint(b);
    press(grab);
    move(grab + by / 2);
    move(grab + by);
    ASSERT_EQ(view->gesture(), ui::Gesture::GroupDrag);
    QCoreApplication::processEvents();
    const QImage during = view->surface()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRgb background = view->paintOptions().resources.windowBackground.rgb() & 0xffffff;
    if (!qEnvironmentVariableIsEmpty("DRAVEX_RENDER_DIR"))
        during.save(qEnvironmentVariable("DRAVEX_RENDER_DIR") + "/group-drag.png");
    auto ink = [&](QPoint p) { return (during.pixel(p) & 0xffffff) != background; };
    // Each block is drawn at its new place (a selected body is dark) and
    // nothing is left at the old one.
    auto inkShare = [&](const QRect& r) {
        int n = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x) n += ink(QPoint(x, y));
        return static_cast<double>(n) / (r.width() * r.height());
    };
    for (const QRect& r : {aAt, bAt}) {
        EXPECT_GT(inkShare(r.translated(by)), 0.3);
        EXPECT_EQ(inkShare(r), 0.0);
    }
    // Both wires end at the moved connectors and are drawn along their route.
    for (Wart* in : {inPort(b, 1), inPort(c, 1)}) {
        const std::vector<QPoint> pts = view->wirePoints(in);
        ASSERT_GE(pts.size(), 2u);
        EXPECT_EQ(pts.front(), tip(in->source) + QPoint(-1, 0));
        EXPECT_EQ(pts.back(), tip(in) + QPoint(2, 0));
        EXPECT_TRUE(ink(onWire(pts)));
    }
    EXPECT_EQ(ui::blockRect(a).topLeft(), aAt.topLeft() + by);
    release(grab + by);
    EXPECT_EQ(view->gesture(), ui::Gesture::Idle);
    EXPECT_EQ(ui::blockRect(a).topLeft(), aAt.topLeft() + by);
    EXPECT_EQ(ui::blockRect(b).topLeft(), bAt.topLeft() + by);
    // A drag given up with Escape leaves the group where it was.
    press(bodyPoint(b));
    move(bodyPoint(b) + QPoint(30, 30));
    ASSERT_EQ(view->gesture(), ui::Gesture::GroupDrag);
    view->cancelGesture();
    EXPECT_EQ(ui::blockRect(b).topLeft(), bAt.topLeft() + by);
    EXPECT_EQ(ui::blockRect(a).topLeft(), aAt.topLeft() + by);
}

}  // namespace
}  // namespace dvx::test

namespace dvx::test {
namespace {

bool runningForTest = false;
bool runningQuery() { return runningForTest; }

// Del on a selected wire deletes it, as Clear (also Del) deletes selected
// blocks: one step that Undo takes back. It used to do nothing: Clear is
// greyed without selected blocks and the canvas ignored the key. During a
// run the deletion is refused as other edits are.
TEST_F(SelectionTest, DelDeletesTheSelectedWire) {
    Node* a = place("const", {60, 100});
    Node* b = place("gain", {300, 100});
    wireByDrag(a, 1, b, 1);
    startHistory();
    const int from = a->id, to = b->id;
    view->setFocus();
    click(onWire(view->wirePoints(inPort(b, 1))));
    ASSERT_EQ(view->selectedWire(), inPort(b, 1));

    // Refused while a run is active: the wire stays, a beep and the note.
    runningForTest = true;
    setRunActiveQuery(runningQuery);
    const int beeps = testHost().beeps;
    QTest::keyClick(view.get(), Qt::Key_Delete);
    runningForTest = false;
    setRunActiveQuery(runActive);
    EXPECT_EQ(inPort(b, 1)->source, outPort(a, 1));
    EXPECT_EQ(testHost().beeps, beeps + 1);
    ASSERT_FALSE(testHost().notes.empty());
    EXPECT_EQ(testHost().notes.back(), "Stop the simulation before changing the diagram");

    QTest::keyClick(view.get(), Qt::Key_Delete);
    EXPECT_EQ(inPort(b, 1)->source, nullptr);
    EXPECT_EQ(view->selectedWire(), nullptr);
    EXPECT_EQ(blockCount(), 2);
    EXPECT_EQ(undoName(), "Delete Wire");
    ASSERT_TRUE(undoEdit());
    EXPECT_EQ(inPort(blockById(to), 1)->source, outPort(blockById(from), 1));
    ASSERT_TRUE(redoEdit());
    EXPECT_EQ(inPort(blockById(to), 1)->source, nullptr);
    stopHistory();
}

}  // namespace
}  // namespace dvx::test
