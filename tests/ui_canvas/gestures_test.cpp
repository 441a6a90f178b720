// Block gestures: placing, dragging with and without the grid, the rubber
// band, group drags, tools, compounds, the operator switch and zoom.
#include <QImage>
#include <set>
#include <tuple>

#include "canvas_fixture.h"
#include "model/names.h"
#include "model/clipboard.h"
#include "model/compound.h"
#include "model/edit.h"
#include "model/undo.h"
#include "ui/canvas/operator_switch.h"

namespace dvx::test {
namespace {

using GestureTest = CanvasTest;

// The C++ remainder takes the sign of v, so this rounds toward zero for negative values too: with
// a step of 8, 123 becomes 120 and -31 becomes -24, not -32. The step must not be zero.
int snapDown(int v, int step) { return v - v % step; }

// beginPlacing creates the block at once, before any click, and sends its type's description as
// the single status message so far. The closing click has to send an empty string, so that the
// hint does not outlast the placement.
TEST_F(GestureTest, BlocksMenuBlockFollowsThePointerUntilTheClick) {
    QStringList said;
    QObject::connect(view.get(), &ui::LevelView::statusMessage, [&](const QString& s) { said << s; });
    Node* g = view->beginPlacing(findBlockType("gain"));
    ASSERT_EQ(said.size(), 1);
    EXPECT_EQ(said[0].toStdString(), findBlockType("gain")->description);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(view->gesture(), ui::Gesture::Placing);
    EXPECT_EQ(memberCount(), 1);
    move({123, 77});
    click({123, 77});
    EXPECT_EQ(view->gesture(), ui::Gesture::Idle);
    // A placed block has no grab offset: its top left corner lands on the clicked point itself.
    EXPECT_EQ(g->rect.left, 123);
    EXPECT_EQ(g->rect.top, 77);
    EXPECT_EQ(said.back().toStdString(), "");
}

TEST_F(GestureTest, PlacingWithSnapToGridSnapsToTheCell) {
    ui::viewSettings().set(ui::kPrefSnapToGrid, true);
    Node* g = place("gain", {123, 77});
    // Columns are one character wide but rows are half a character high, so the two axes snap by
    // different steps. With a width of 8, 123 would land on 120; with a half height of 8, 77 would
    // land on 72.
    EXPECT_EQ(g->rect.left, snapDown(123, m.charWidth));
    EXPECT_EQ(g->rect.top, snapDown(77, m.charHeight / 2));
}

// One drag of a gain block placed at (200, 200). The grab is relative to the block's corner, while
// releaseAt is a canvas position and may lie outside the canvas.
struct DragCase {
    const char* name;
    bool snap;
    QPoint grab;      // offset of the press inside the block
    QPoint releaseAt;
};

// WithParamInterface is mixed in because CanvasTest already brings the googletest Test base;
// TestWithParam would bring a second one.
class BlockDragTest : public CanvasTest, public ::testing::WithParamInterface<DragCase> {};

TEST_P(BlockDragTest, BlockLandsAtPointerLessGrabOffset) {
    const DragCase& c = GetParam();
    ui::viewSettings().set(ui::kPrefSnapToGrid, c.snap);
    Node* g = place("gain", {200, 200});
    QRect r = ui::blockRect(g);
    QPoint pressAt = r.topLeft() + c.grab;
    // The press has to hit the body and miss every connector, otherwise the drag would start a
    // wire instead of moving the block.
    ASSERT_EQ(view->blockAt(pressAt), g);
    ASSERT_EQ(view->connectorAt(pressAt), nullptr);
    drag(pressAt, c.releaseAt);
    // The pointer is clamped to the canvas first; snapping uses the
    // remainder, so negative positions move toward zero.
    QPoint p(std::max(0, c.releaseAt.x()), std::max(0, c.releaseAt.y()));
    // In the free case 401 - 30 gives 371 and 333 - 5 gives 328. In negative_free the release at
    // (-3, -4) is clamped to (0, 0) first, so the block ends at (-31, -7) and not at (-34, -11).
    int x = p.x() - c.grab.x(), y = p.y() - c.grab.y();
    if (c.snap) {
        x = snapDown(x, m.charWidth);
        y = snapDown(y, m.charHeight / 2);
    }
    EXPECT_EQ(g->rect.left, x) << c.name;
    EXPECT_EQ(g->rect.top, y) << c.name;
    // The stored rectangle's width is right minus left, without the extra one that QRect::right()
    // would call for. The comparison shows that the drag moved both edges together.
    EXPECT_EQ(g->rect.right - g->rect.left, r.width());
    EXPECT_EQ(view->gesture(), ui::Gesture::Idle);
}

INSTANTIATE_TEST_SUITE_P(
    Drags, BlockDragTest,
    ::testing::Values(DragCase{"free", false, {30, 5}, {401, 333}},
                      DragCase{"snapped", true, {30, 5}, {401, 333}},
                      DragCase{"negative_snapped", true, {31, 7}, {-20, -20}},
                      DragCase{"negative_free", false, {31, 7}, {-3, -4}}),
    [](const auto& info) { return std::string(info.param.name); });

// The wire is made by a gesture, then its sink is moved. Both the connection in the model and the
// route drawn for it are checked, since the route has to be worked out again from the block's new
// place.
TEST_F(GestureTest, DraggingABlockKeepsItsWires) {
    Node* c = place("const", {40, 40});
    Node* g = place("gain", {300, 40});
    wireByDrag(c, 1, g, 1);
    drag(bodyPoint(g), bodyPoint(g) + QPoint(50, 120));
    EXPECT_EQ(inPort(g, 1)->source, outPort(c, 1));
    std::vector<QPoint> pts = view->wirePoints(inPort(g, 1));
    ASSERT_FALSE(pts.empty());
    // The route's last point lies two pixels right of the input's tip as it is after the drag; a
    // route left over from the old position would end elsewhere.
    EXPECT_EQ(pts.back(), tip(inPort(g, 1)) + QPoint(2, 0));
}

// The help says a click selects a block, and a plain click used only to
// start a drag that went nowhere. A click without movement now makes the
// block the selection; a drag still moves the block it grabbed.
TEST_F(GestureTest, PlainClickSelectsTheBlockAndDragStillMovesIt) {
    Node* a = place("gain", {40, 40});
    Node* b = place("gain", {300, 300});
    Node* c = place("const", {500, 100});
    struct Step {
        const char* what;
        Node* block;
        QPoint by;                 // pointer movement between press and release
        Qt::KeyboardModifiers mods;
        std::vector<Node*> selected;
        bool moves;
    };
    // The steps build on each other: each starts with the selection and positions the one before
    // left behind, so reordering them changes the expected results. For example, the drag of a
    // expects b to be selected still from the click before it.
    const Step steps[] = {
        {"click a", a, {0, 0}, Qt::NoModifier, {a}, false},
        {"click b: a is deselected", b, {0, 0}, Qt::NoModifier, {b}, false},
        {"shift-click c adds it", c, {0, 0}, Qt::ShiftModifier, {b, c}, false},
        {"click b among the selected: b alone", b, {0, 0}, Qt::NoModifier, {b}, false},
        {"drag a, not selected: it moves, selection kept", a, {60, 80}, Qt::NoModifier, {b}, true},
        {"drag b, selected: it moves", b, {-40, 32}, Qt::NoModifier, {b}, true},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        // Position and press point are read again in every step, because the last two steps move
        // blocks. The snap is left off here, so a drag has to shift the block by the exact pointer
        // movement.
        const QPoint before = ui::blockRect(s.block).topLeft();
        const QPoint at = bodyPoint(s.block);
        if (s.by.isNull()) {
            click(at, s.mods);
        } else {
            drag(at, at + s.by, s.mods);
        }
        EXPECT_EQ(ui::blockRect(s.block).topLeft() != before, s.moves);
        if (s.moves) {
            EXPECT_EQ(ui::blockRect(s.block).topLeft(), before + s.by);
        }
        // The count together with the membership checks below proves the selection equal to the
        // expected set; membership alone would miss an extra selected block.
        EXPECT_EQ(selectionSize(), static_cast<int>(s.selected.size()));
        for (Node* n : s.selected) EXPECT_TRUE(isSelected(n)) << nameWithId(n);
        EXPECT_EQ(view->gesture(), ui::Gesture::Idle);
    }
}

// Corners of the band, from the block's rectangle (right and bottom are
// left + width and top + height).
struct BandCase {
    const char* name;
    // The corners are functions of the rectangle because the block's size is not known until the
    // test has placed it. The lambdas in the table capture nothing, so they convert to these plain
    // function pointers.
    QPoint (*from)(QRect);
    QPoint (*to)(QRect);
    bool selects;
};

// QRect::right() is left + width - 1, one pixel short of the edge the selection test uses, so the
// edge is computed from the width. The point lies 5 pixels below the top to stay beside the block.
QPoint rightEdge(QRect r) { return QPoint(r.left() + r.width(), r.top() + 5); }

class RubberBandTest : public CanvasTest, public ::testing::WithParamInterface<BandCase> {};

// Each case draws one band around, against or just beside a lone block, so the selection size must
// be exactly one or zero.
TEST_P(RubberBandTest, BandMeetingTheBlockSelectsIt) {
    Node* g = place("gain", {300, 200});
    QRect r = ui::blockRect(g);
    const BandCase& c = GetParam();
    drag(c.from(r), c.to(r));
    EXPECT_EQ(isSelected(g), c.selects) << c.name;
    EXPECT_EQ(selectionSize(), c.selects ? 1 : 0);
}

// Edges count as part of the block. With its left edge at 300, a band ending at x = 300 selects it
// and one ending at 299 does not; on the right, a band starting one pixel past left + width misses
// it. The backwards case starts at the lower right, so the band's corners may come in either
// order.
INSTANTIATE_TEST_SUITE_P(
    Bands, RubberBandTest,
    ::testing::Values(
        BandCase{"around", [](QRect r) { return r.topLeft() - QPoint(20, 20); },
                 [](QRect r) { return rightEdge(r) + QPoint(20, 40); }, true},
        BandCase{"touching_left_edge", [](QRect r) { return r.topLeft() - QPoint(40, 10); },
                 [](QRect r) { return r.topLeft() + QPoint(0, 5); }, true},
        BandCase{"touching_right_edge_drawn_backwards", [](QRect r) { return rightEdge(r) + QPoint(40, 30); },
                 [](QRect r) { return rightEdge(r); }, true},
        BandCase{"touching_top_edge", [](QRect r) { return r.topLeft() + QPoint(5, -30); },
                 [](QRect r) { return r.topLeft() + QPoint(8, 0); }, true},
        BandCase{"one_pixel_left", [](QRect r) { return r.topLeft() - QPoint(40, 10); },
                 [](QRect r) { return r.topLeft() + QPoint(-1, 5); }, false},
        BandCase{"one_pixel_right", [](QRect r) { return rightEdge(r) + QPoint(1, 0); },
                 [](QRect r) { return rightEdge(r) + QPoint(30, 30); }, false}),
    [](const auto& info) { return std::string(info.param.name); });

// The band covers b alone and stays far from a, so a can lose its mark through nothing but the
// start of a new selection.
TEST_F(GestureTest, RubberBandClearsTheOldSelection) {
    Node* a = place("gain", {40, 40});
    Node* b = place("gain", {300, 300});
    selectBlock(a);
    drag({280, 280}, {500, 400});
    EXPECT_FALSE(isSelected(a));
    EXPECT_TRUE(isSelected(b));
}

// Shift on the empty canvas inverts the whole selection rather than clearing it: starting with a
// selected and b not, it must end with b selected and a not.
TEST_F(GestureTest, ShiftClickTogglesOneBlockAndShiftOnTheCanvasTogglesAll) {
    Node* a = place("gain", {40, 40});
    Node* b = place("gain", {300, 300});
    click(bodyPoint(a), Qt::ShiftModifier);
    EXPECT_TRUE(isSelected(a));
    EXPECT_FALSE(isSelected(b));
    click({600, 500}, Qt::ShiftModifier);
    EXPECT_FALSE(isSelected(a));
    EXPECT_TRUE(isSelected(b));
}

// Every selected block is snapped from its own start plus the pointer delta. An unselected block
// stays put, and the wire inside the group survives.
TEST_F(GestureTest, GroupDragMovesEverySelectedBlockByThePointerDelta) {
    ui::viewSettings().set(ui::kPrefSnapToGrid, true);
    Node* a = place("gain", {40, 40});
    Node* b = place("const", {200, 100});
    Node* c = place("gain", {500, 400});
    wireByDrag(b, 1, a, 1);
    selectBlock(a);
    selectBlock(b);
    // The rectangles are read after placing, since the snap may already have moved the blocks away
    // from the requested positions.
    QRect ra = ui::blockRect(a), rb = ui::blockRect(b), rc = ui::blockRect(c);
    QPoint from = bodyPoint(a);
    press(from);
    // Pressing a block that is already selected starts the group drag at once, before the pointer
    // moves.
    EXPECT_EQ(view->gesture(), ui::Gesture::GroupDrag);
    move(from + QPoint(37, 51));
    release(from + QPoint(37, 51));
    QPoint d(37, 51);
    EXPECT_EQ(a->rect.left, snapDown(ra.left() + d.x(), m.charWidth));
    EXPECT_EQ(a->rect.top, snapDown(ra.top() + d.y(), m.charHeight / 2));
    EXPECT_EQ(b->rect.left, snapDown(rb.left() + d.x(), m.charWidth));
    EXPECT_EQ(b->rect.top, snapDown(rb.top() + d.y(), m.charHeight / 2));
    EXPECT_EQ(ui::blockRect(c), rc);
    EXPECT_EQ(inPort(a, 1)->source, outPort(b, 1));
}

// Runs the band, the group drag, the cut, the paste and the undo on one selection, each step
// relying on the state the previous one left.
TEST_F(GestureTest, RubberBandGroupDragCutPasteAndUndo) {
    Node* a = place("gain", {40, 40});
    Node* b = place("const", {200, 40});
    place("gain", {500, 400});
    wireByDrag(b, 1, a, 1);
    drag({20, 20}, {330, 120});
    ASSERT_EQ(selectionSize(), 2);
    drag(bodyPoint(a), bodyPoint(a) + QPoint(0, 100));
    EXPECT_EQ(a->rect.top, 140);
    cutSelection();
    // The cut works on the model directly, so the canvas has to reload before it is used again;
    // the same holds after the undo below.
    view->reloadLevel();
    EXPECT_EQ(memberCount(), 1);
    view->beginPaste();
    EXPECT_EQ(view->gesture(), ui::Gesture::Placing);
    move({300, 300});
    click({300, 300});
    // The paste adds both cut blocks to the one that stayed, 1 + 2 = 3.
    EXPECT_EQ(memberCount(), 3);
    // The pasted pair keeps its wire.
    int wires = 0;
    // Counts the inputs that have a source over the whole level. inPort numbers ports from 1 while
    // the loop runs from 0, hence j + 1.
    for (int i = 0; i < currentMemberList()->curSize; ++i) {
        Node* n = static_cast<Node*>(currentMemberList()->items[i]);
        for (int j = 0; j < n->inputs.curSize; ++j) wires += inPort(n, j + 1)->source ? 1 : 0;
    }
    EXPECT_EQ(wires, 1);
    // One undo takes back the paste of both blocks and stops there: the count returns to 1, the
    // state after the cut.
    undoLastCommand();
    view->reloadLevel();
    EXPECT_EQ(memberCount(), 1);
}

// A display frame lies over its block, connector column included: a new
// block's outline follows the pointer there too, and the click on the frame
// places the block.
TEST_F(GestureTest, PlacingFollowsThePointerOverADisplayFrame) {
    Node* plot = place("plot", {300, 60});
    QRect r = ui::blockRect(plot);
    // In the connector column, between the first two inputs.
    QPoint over(r.left() + 3, (centre(inPort(plot, 1)).y() + centre(inPort(plot, 2)).y()) / 2);
    QWidget* frame = widgetAt(over);
    // Were no frame above this point, the events below would go to the surface itself and the test
    // would prove nothing about frames.
    ASSERT_NE(frame, surface());
    Node* g = view->beginPlacing(findBlockType("gain"));
    ASSERT_NE(g, nullptr);
    // The event goes to the frame, in the frame's own coordinates, as it would for a real pointer
    // there. The canvas has to translate it back to surface coordinates to draw the outline in the
    // right place.
    QTest::mouseMove(frame, frame->mapFrom(surface(), over));
    // The outline's top edge starts at the pointer (on a real X server the
    // move arrives through the server, so its repaint may come a little later).
    const auto outlinePixel = [&] {
        // Grabbing the surface draws its child widgets too, so the picture shows whether the
        // outline is visible over the frame. RGB32 makes each pixel opaque and so comparable with
        // qRgb.
        const QImage shot = view->surface()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        return shot.pixel(over + QPoint(4, 0));
    };
    (void)QTest::qWaitFor([&] { return outlinePixel() == qRgb(255, 0, 255); }, 2000);
    // The result of the wait is dropped because this check repeats the comparison and reports both
    // colours when it fails.
    EXPECT_EQ(outlinePixel(), qRgb(255, 0, 255));
    QTest::mouseClick(frame, Qt::LeftButton, {}, frame->mapFrom(surface(), over));
    EXPECT_EQ(view->gesture(), ui::Gesture::Idle);
    EXPECT_EQ(QPoint(g->rect.left, g->rect.top), over);
}

// The new block joins the level when placing begins, so cancelling has to remove it again and not
// merely forget the gesture.
TEST_F(GestureTest, PlacingCancelledRemovesTheNewBlock) {
    view->beginPlacing(findBlockType("gain"));
    EXPECT_EQ(memberCount(), 1);
    view->cancelGesture();
    EXPECT_EQ(memberCount(), 0);
    EXPECT_EQ(view->gesture(), ui::Gesture::Idle);
}

// The release ends the press but not the placement: the copy stays with the pointer until a
// separate click. The copy is appended to the level's list, which is why it is found at index 1.
TEST_F(GestureTest, CtrlShiftPressDuplicatesTheBlockForPlacing) {
    Node* g = place("gain", {40, 40});
    press(bodyPoint(g), Qt::ControlModifier | Qt::ShiftModifier);
    release(bodyPoint(g), Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(view->gesture(), ui::Gesture::Placing);
    move({400, 300});
    click({400, 300});
    ASSERT_EQ(memberCount(), 2);
    Node* copy = static_cast<Node*>(currentMemberList()->items[1]);
    EXPECT_EQ(copy->blockType, g->blockType);
    EXPECT_EQ(copy->rect.left, 400);
    EXPECT_EQ(g->rect.left, 40);
}

// The wires inside a compound as (source member, port) -> (member, port),
// members by their index in the compound's list and -1 for the compound's
// own connectors; outputs of the compound are fed from inside.
using InnerWire = std::tuple<int, int, int, int>;
// Describes wiring by index and port instead of by pointer, so an original and its copy can be
// compared directly. A const feeding a member from outside would show up with source index -2 and
// break the comparison.
std::set<InnerWire> innerWires(Node* compound) {
    List* members = compoundMembers(compound);
    auto indexOf = [&](const Node* n) {
        if (n == compound) return -1;
        for (int i = 0; i < members->curSize; ++i)
            if (members->items[i] == n) return i;
        return -2;  // fed from outside the compound
    };
    std::set<InnerWire> wires;
    for (int i = 0; i < members->curSize; ++i) {
        Node* member = static_cast<Node*>(members->items[i]);
        for (int p = 1; p <= member->inputs.curSize; ++p) {
            Wart* in = inPort(member, p);
            if (in->source) wires.emplace(indexOf(in->source->owner), in->source->port, i, p);
        }
    }
    // The compound's outputs are not inputs of any member, so the loop above misses them. An
    // output fed by port 1 of member 0 is recorded as (0, 1, -1, 1).
    for (int p = 1; p <= compound->outputs.curSize; ++p) {
        Wart* out = outPort(compound, p);
        if (out->source) wires.emplace(indexOf(out->source->owner), out->source->port, -1, p);
    }
    return wires;
}

TEST_F(GestureTest, CtrlShiftCopyOfACompoundKeepsItsInsideWired) {
    Node* c = place("const", {40, 40});
    Node* g1 = place("gain", {200, 40});
    Node* g2 = place("gain", {360, 40});
    Node* g3 = place("gain", {520, 40});
    // The wires are made in the model, where a result of 1 means connected; a failure here stops
    // the test before the copy is judged.
    ASSERT_EQ(connectWarts(outPort(c, 1), inPort(g1, 1)), 1);
    ASSERT_EQ(connectWarts(outPort(g1, 1), inPort(g2, 1)), 1);
    ASSERT_EQ(connectWarts(outPort(g2, 1), inPort(g3, 1)), 1);
    deselectAll();
    selectBlock(g1);
    selectBlock(g2);
    Node* compound = createCompoundFromSelection();
    ASSERT_NE(compound, nullptr);
    view->reloadLevel();
    List* members = compoundMembers(compound);
    ASSERT_EQ(members->curSize, 2);
    // The order of the members inside the compound is not assumed. With exactly two members, the
    // other index is 1 minus the first.
    const int i1 = members->items[0] == g1 ? 0 : 1;
    const int i2 = 1 - i1;
    // The compound's input feeds g1, g1 feeds g2, g2 feeds the compound's output.
    const std::set<InnerWire> expected{{-1, 1, i1, 1}, {i1, 1, i2, 1}, {i2, 1, -1, 1}};
    // The original is checked before copying, so a later mismatch points at the copy and not at
    // the way the compound was made.
    ASSERT_EQ(innerWires(compound), expected);

    press(bodyPoint(compound), Qt::ControlModifier | Qt::ShiftModifier);
    release(bodyPoint(compound), Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_EQ(view->gesture(), ui::Gesture::Placing);
    move({400, 400});
    click({400, 400});
    // The copy is the last entry of the level's list. The check that follows stops the test if the
    // list still ends with the original, which would otherwise be compared with itself.
    Node* copy = static_cast<Node*>(currentMemberList()->items[currentMemberList()->curSize - 1]);
    ASSERT_NE(copy, compound);
    ASSERT_NE(compoundMembers(copy), nullptr);
    // The same index set fits the copy because its members must come in the same order as the
    // original's.
    EXPECT_EQ(innerWires(copy), expected);
    // Nothing outside feeds the copy or is fed by it; the original keeps its wires.
    EXPECT_EQ(inPort(copy, 1)->source, nullptr);
    EXPECT_EQ(outPort(copy, 1)->targets.curSize, 0);
    EXPECT_EQ(inPort(compound, 1)->source, outPort(c, 1));
    EXPECT_EQ(inPort(g3, 1)->source, outPort(compound, 1));
    // Checked again after the copy, to show that the copy has wires of its own and did not take
    // over the original's.
    EXPECT_EQ(innerWires(compound), expected);
}

// Tools: a refused change leaves the tool armed; a click beside every block
// beeps and ends it.
TEST_F(GestureTest, AddInputToolAddsAndResizesThenStaysArmed) {
    Node* s = place("summingJunction", {200, 100});
    int h0 = s->rect.bottom - s->rect.top;
    view->setTool(ui::Tool::AddInput);
    click(bodyPoint(s));
    EXPECT_EQ(s->inputs.curSize, 3);
    // The height follows the number of inputs, one character row each, so the third input makes it
    // exactly three rows. The press point is worked out again for the second click because the
    // block has grown.
    EXPECT_EQ(s->rect.bottom - s->rect.top, 3 * m.charHeight);
    EXPECT_GT(s->rect.bottom - s->rect.top, h0);
    EXPECT_EQ(view->gesture(), ui::Gesture::ToolPick);
    click(bodyPoint(s));
    EXPECT_EQ(s->inputs.curSize, 4);
}

// Tells two beeps apart: a refused click on a block leaves the tool armed and sends no toolEnded,
// while a click on empty canvas sends it once and returns to the pointer.
TEST_F(GestureTest, RefusedToolClickKeepsTheToolAndAClickBesideEndsIt) {
    Node* c = place("const", {200, 100});
    int inputs = c->inputs.curSize;
    int ended = 0;
    QObject::connect(view.get(), &ui::LevelView::toolEnded, [&] { ++ended; });
    view->setTool(ui::Tool::RemoveInput);
    int beeps = testHost().beeps;
    click(bodyPoint(c));
    EXPECT_EQ(c->inputs.curSize, inputs);
    EXPECT_GT(testHost().beeps, beeps);
    EXPECT_EQ(view->gesture(), ui::Gesture::ToolPick);
    EXPECT_EQ(ended, 0);
    // The baseline is taken again, since the refused click may beep more than once while the click
    // beside must beep exactly once.
    beeps = testHost().beeps;
    click({700, 500});
    EXPECT_EQ(testHost().beeps, beeps + 1);
    EXPECT_EQ(view->gesture(), ui::Gesture::Idle);
    EXPECT_EQ(view->tool(), ui::Tool::Pointer);
    EXPECT_EQ(ended, 1);
}

// The result is judged by the member count alone; the pointer to the deleted block must not be
// read after the click.
TEST_F(GestureTest, DeleteOneBlockToolRemovesTheClickedBlock) {
    Node* a = place("gain", {40, 40});
    place("gain", {300, 300});
    view->setTool(ui::Tool::DeleteOneBlock);
    click(bodyPoint(a));
    EXPECT_EQ(memberCount(), 1);
}

TEST_F(GestureTest, RotateMovesConnectorsToTheOtherSides) {
    Node* g = place("gain", {200, 100});
    QRect r = ui::blockRect(g);
    EXPECT_EQ(view->connectorRect(inPort(g, 1)).left(), r.left());
    selectBlock(g);
    rotateSelection();
    // The connector column is two characters wide, so on the right it starts that far inside the
    // edge. With a block at 200, 60 wide, and characters 8 wide, that is 200 + 60 - 16 = 244.
    EXPECT_EQ(view->connectorRect(inPort(g, 1)).left(), r.left() + r.width() - 2 * m.charWidth);
    EXPECT_EQ(view->connectorRect(outPort(g, 1)).left(), r.left());
    // A rotated input opens to the right.
    EXPECT_EQ(tip(inPort(g, 1)).x(), r.left() + r.width() + 1);
}

TEST_F(GestureTest, DoubleClickOpensACompoundAndRightClickOnTheCanvasLeavesIt) {
    Node* a = place("gain", {40, 40});
    Node* b = place("gain", {200, 40});
    selectBlock(a);
    selectBlock(b);
    Node* c = createCompoundFromSelection();
    ASSERT_NE(c, nullptr);
    view->reloadLevel();
    ASSERT_EQ(memberCount(), 1);
    int levels = 0;
    // Connected after the reload above, so that exactly two changes are counted: entering the
    // compound and leaving it.
    QObject::connect(view.get(), &ui::LevelView::levelChanged, [&] { ++levels; });
    doubleClick(bodyPoint(c));
    EXPECT_EQ(currentCompound(), c);
    EXPECT_EQ(memberCount(), 2);
    EXPECT_EQ(view->blockAt(bodyPoint(a)), a);
    rightClick({700, 500});
    EXPECT_EQ(currentCompound(), rootCompound());
    EXPECT_EQ(memberCount(), 1);
    EXPECT_EQ(levels, 2);
}

TEST_F(GestureTest, DoubleClickAskesForTheParameterDialogOfAnOrdinaryBlock) {
    Node* g = place("gain", {40, 40});
    Node* asked = nullptr;
    // Starts as true so that the false expected below must have come with the signal.
    bool ctrl = true;
    QObject::connect(view.get(), &ui::LevelView::blockDialogRequested, [&](Node* b, bool c) {
        asked = b;
        ctrl = c;
    });
    doubleClick(bodyPoint(g));
    EXPECT_EQ(asked, g);
    EXPECT_FALSE(ctrl);
}

// A highlighted block uses up the first right click to clear its mark, and the dialog is asked for
// by the second.
TEST_F(GestureTest, RightClickOnAHighlightedBlockClearsTheMarkFirst) {
    Node* g = place("gain", {40, 40});
    g->flags |= kNodeHighlighted;
    Node* asked = nullptr;
    QObject::connect(view.get(), &ui::LevelView::blockDialogRequested, [&](Node* b, bool) { asked = b; });
    rightClick(bodyPoint(g));
    EXPECT_FALSE(g->flags & kNodeHighlighted);
    EXPECT_EQ(asked, nullptr);
    rightClick(bodyPoint(g));
    EXPECT_EQ(asked, g);
}

struct OperatorCase {
    const char* name;
    const char* chosen;
    bool changes;
};

class OperatorSwitchTest : public CanvasTest, public ::testing::WithParamInterface<OperatorCase> {};

TEST_P(OperatorSwitchTest, RightClickOnABooleanBlockOffersTheGroup) {
    Node* b = place("and", {100, 100});
    const OperatorCase& c = GetParam();
    // Stands in for the user's choice, so no menu has to be driven. It refers to locals of this
    // test and is therefore removed right after the click.
    ui::setOperatorChooser([&](Node*, QPoint) { return findBlockType(c.chosen); });
    int beeps = testHost().beeps;
    rightClick(bodyPoint(b));
    ui::setOperatorChooser(nullptr);
    EXPECT_EQ(std::string(b->blockType->name), c.changes ? c.chosen : "and") << c.name;
    // The kind is stored in the block beside its type, so a change of operator has to update both,
    // and a refused one neither. A refusal beeps once; a change is silent.
    EXPECT_EQ(b->kind, findBlockType(c.changes ? c.chosen : "and")->kind);
    EXPECT_EQ(testHost().beeps, beeps + (c.changes ? 0 : 1));
}

INSTANTIATE_TEST_SUITE_P(Operators, OperatorSwitchTest,
                         ::testing::Values(OperatorCase{"to_or", "or", true},
                                           OperatorCase{"to_comparison", ">=", true},
                                           OperatorCase{"not_refused", "not", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The zoom runs from 0.25 to 4. A step past either end returns false and beeps, leaving factor and
// font size alone. Both beep checks use one baseline, so setting the factor to 4 must itself be
// silent.
TEST_F(GestureTest, ZoomOutAtTheSmallestZoomBeeps) {
    ASSERT_TRUE(view->setZoomFactor(0.25));
    const int size = diagramFont().sizeValue;
    int beeps = testHost().beeps;
    EXPECT_FALSE(view->zoomOut());
    EXPECT_EQ(testHost().beeps, beeps + 1);
    EXPECT_DOUBLE_EQ(view->zoomFactor(), 0.25);
    EXPECT_EQ(diagramFont().sizeValue, size);
    ASSERT_TRUE(view->setZoomFactor(4));
    EXPECT_FALSE(view->zoomIn());
    EXPECT_EQ(testHost().beeps, beeps + 2);
}

// Scrolling rewrites the blocks' own coordinates instead of shifting the view: scrolling right by
// some distance lowers left by the same amount. Scrolling far back stops at (0, 0) and so restores
// 300 exactly.
TEST_F(GestureTest, ScrollingMovesEveryBlockOfTheLevel) {
    Node* g = place("gain", {300, 200});
    view->scrollBy(m.scrollLineX(), m.scrollLineY());
    EXPECT_EQ(g->rect.left, 300 - m.scrollLineX());
    EXPECT_EQ(g->rect.top, 200 - m.scrollLineY());
    EXPECT_EQ(view->scrollPosition(), QPoint(m.scrollLineX(), m.scrollLineY()));
    view->scrollBy(-10000, -10000);  // clamped at the minimum
    EXPECT_EQ(g->rect.left, 300);
    EXPECT_EQ(view->scrollPosition(), QPoint(0, 0));
}

}  // namespace
}  // namespace dvx::test

namespace dvx::test {
namespace {

// The linearization pick tool takes the nearest connector (inputs first)
// within the radius, and ends with a beep when there is none.
TEST_F(GestureTest, PickToolHandsTheNearestConnectorOnAndEndsOnNothing) {
    Node* g = place("gain", {300, 200});
    Wart* picked = nullptr;
    QObject::connect(view.get(), &ui::LevelView::connectorPicked, [&](Wart* w) { picked = w; });
    view->setTool(ui::Tool::LinearizationPick);
    // The clicks land beside the connectors, 10 pixels outside the tips, so the nearest one must
    // be found by distance and not by a direct hit.
    click(tip(outPort(g, 1)) + QPoint(10, 3));
    EXPECT_EQ(picked, outPort(g, 1));
    EXPECT_EQ(view->gesture(), ui::Gesture::ToolPick);
    click(tip(inPort(g, 1)) - QPoint(10, 0));
    EXPECT_EQ(picked, inPort(g, 1));
    int beeps = testHost().beeps;
    // Cleared first, since the input picked before would otherwise still be there and look like a
    // new pick.
    picked = nullptr;
    click({800, 600});
    EXPECT_EQ(picked, nullptr);
    EXPECT_EQ(testHost().beeps, beeps + 1);
    EXPECT_EQ(view->tool(), ui::Tool::Pointer);
}

// Unlike the tool that adds inputs, this one returns to the pointer after a single successful
// click.
TEST_F(GestureTest, RenameToolEndsAfterOneBlock) {
    Node* g = place("gain", {300, 200});
    Node* asked = nullptr;
    QObject::connect(view.get(), &ui::LevelView::renameRequested, [&](Node* b) { asked = b; });
    view->setTool(ui::Tool::Rename);
    click(bodyPoint(g));
    EXPECT_EQ(asked, g);
    EXPECT_EQ(view->tool(), ui::Tool::Pointer);
}

}  // namespace
}  // namespace dvx::test

namespace dvx::test {
namespace {

// Commands that change the level behind the canvas's back (the Edit menu's
// Go Up, Open Compound) are followed after the command.
TEST_F(GestureTest, AfterACommandTheCanvasShowsTheCurrentLevel) {
    Node* c = place("Compound", {200, 100});
    ASSERT_TRUE(openCompound(c));
    view->afterCommand();
    // The point lies inside the compound block placed at (200, 100). It would still be hit if the
    // canvas went on showing the outer level.
    EXPECT_EQ(view->blockAt(QPoint(205, 105)), nullptr);
    ASSERT_TRUE(goUp());
    view->afterCommand();
    EXPECT_EQ(view->blockAt(bodyPoint(c)), c);
    view->scrollBy(50, 40);
    // Sets the recorded position to zero without shifting the blocks back, unlike scrolling by the
    // opposite amount: the 50 already scrolled stay in the coordinates, 200 - 50 = 150.
    view->resetScroll();
    EXPECT_EQ(view->scrollPosition(), QPoint(0, 0));
    EXPECT_EQ(c->rect.left, 150);  // resetting does not move blocks
}

}  // namespace
}  // namespace dvx::test

namespace dvx::test {
namespace {

// One key ends both kinds of unfinished work: a placement, whose block is removed again, and an
// armed tool, which gives way to the pointer.
TEST_F(GestureTest, EscapeAbandonsAPlacementAndATool) {
    view->beginPlacing(findBlockType("gain"));
    QTest::keyClick(view.get(), Qt::Key_Escape);
    EXPECT_EQ(memberCount(), 0);
    EXPECT_EQ(view->gesture(), ui::Gesture::Idle);
    view->setTool(ui::Tool::AddInput);
    QTest::keyClick(view.get(), Qt::Key_Escape);
    EXPECT_EQ(view->tool(), ui::Tool::Pointer);
    EXPECT_EQ(view->gesture(), ui::Gesture::Idle);
}

}  // namespace
}  // namespace dvx::test

namespace dvx::test {
namespace {

// The Fonts dialog's new size reaches the canvas through applyAppearance:
// with Snap to Grid on, positions follow the new grid as for a zoom.
TEST_F(GestureTest, NewDiagramFontWithSnapConvertsPositions) {
    ui::viewSettings().set(ui::kPrefSnapToGrid, true);
    Node* g = place("gain", {205, 131});
    // Read back after placing, because the snap has already moved the block off (205, 131) to a
    // corner of the old grid.
    QRect r = ui::blockRect(g);
    ui::CanvasMetrics old = view->metrics();
    setDiagramFont(-16, diagramFont().face);
    view->applyAppearance();
    ui::CanvasMetrics now = view->metrics();
    // With an unchanged character height the checks below would hold even if nothing were
    // converted.
    ASSERT_NE(now.charHeight, old.charHeight);
    // The block keeps its grid cell, not its pixel position. If the width went from 8 to 10, a
    // left of 200 would be column 25 and become 250.
    EXPECT_EQ(g->rect.left, (r.left() / old.charWidth) * now.charWidth);
    // Rows are half a character high and the halves are whole numbers, so each height is halved
    // before the row is worked out: a height of 15 gives rows of 7.
    EXPECT_EQ(g->rect.top, (r.top() / (old.charHeight / 2)) * (now.charHeight / 2));
    // Applying again with the same font moves nothing.
    QRect after = ui::blockRect(g);
    view->applyAppearance();
    EXPECT_EQ(ui::blockRect(g), after);
}

}  // namespace
}  // namespace dvx::test
