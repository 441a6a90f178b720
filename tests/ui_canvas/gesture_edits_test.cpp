// Every canvas gesture hands the model one edit object instead of writing
// the diagram itself. Each test drives a gesture through the canvas as a
// user does (press, moves, release, or Escape), then checks the edit it
// produced, the diagram after it, after Undo and after Redo (Undo rebuilds
// the diagram, so blocks are found again by id).
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <functional>

#include "canvas_fixture.h"
#include "model/blocks.h"
#include "model/edits/comment_text.h"
#include "model/edits/connector_edit.h"
#include "model/edits/diagram_edit.h"
#include "model/edits/move_blocks.h"
#include "model/edits/place_edits.h"
#include "model/edits/slider_value.h"
#include "model/edits/wire_edits.h"
#include "engine/run_control.h"
#include "model/history.h"
#include "model/run_guard.h"
#include "ui/canvas/gestures/canvas_gesture.h"
#include "ui/canvas/operator_switch.h"
#include "ui/canvas/slider_bar.h"

namespace dvx::test {
namespace {

class GestureEditTest : public CanvasTest {
protected:
    void SetUp() override {
        CanvasTest::SetUp();
        a = place("const", {60, 100});
        b = place("gain", {300, 100});
        c = place("gain", {300, 300});
        startHistory();
        ASSERT_TRUE(historyRecording());
    }
    void TearDown() override {
        stopHistory();
        CanvasTest::TearDown();
    }
    static Wart* sourceOf(int block, int port) { return inPort(blockById(block), port)->source; }
    static QPoint corner(int block) { return ui::blockRect(blockById(block)).topLeft(); }
    void escape() { QTest::keyClick(view.get(), Qt::Key_Escape); }

    Node* a = nullptr;
    Node* b = nullptr;
    Node* c = nullptr;
};

// A wire dragged from an output to an input: one ConnectWires edit, "Wire".
TEST_F(GestureEditTest, WireDragConnects) {
    wireByDrag(a, 1, b, 1);
    const auto* edit = dynamic_cast<const ConnectWires*>(lastAppliedEdit());
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->a, outPort(a, 1));
    EXPECT_EQ(edit->b, inPort(b, 1));
    EXPECT_EQ(view->gesture(), ui::Gesture::Idle);
    const int from = a->id, to = b->id;
    EXPECT_EQ(sourceOf(to, 1), outPort(blockById(from), 1));
    EXPECT_EQ(undoName(), "Wire");
    ASSERT_TRUE(undoEdit());
    EXPECT_EQ(sourceOf(to, 1), nullptr);
    ASSERT_TRUE(redoEdit());
    EXPECT_EQ(sourceOf(to, 1), outPort(blockById(from), 1));
}

// A wire picked up at its input and dropped on another: the Unwire of the
// press and the ConnectWires of the release are one step.
TEST_F(GestureEditTest, WireMovedToAnotherInputIsOneStep) {
    wireByDrag(a, 1, b, 1);
    const int steps = undoSteps();
    press(centre(inPort(b, 1)));
    EXPECT_NE(dynamic_cast<const Unwire*>(lastAppliedEdit()), nullptr);
    move(centre(inPort(c, 1)) + QPoint(0, -20));
    release(centre(inPort(c, 1)));
    const auto* edit = dynamic_cast<const ConnectWires*>(lastAppliedEdit());
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->a, outPort(a, 1));
    EXPECT_EQ(edit->b, inPort(c, 1));
    const int from = a->id, first = b->id, second = c->id;
    EXPECT_EQ(undoSteps(), steps + 1);
    EXPECT_EQ(sourceOf(first, 1), nullptr);
    EXPECT_EQ(sourceOf(second, 1), outPort(blockById(from), 1));
    ASSERT_TRUE(undoEdit());
    EXPECT_EQ(sourceOf(first, 1), outPort(blockById(from), 1));
    EXPECT_EQ(sourceOf(second, 1), nullptr);
    ASSERT_TRUE(redoEdit());
    EXPECT_EQ(sourceOf(first, 1), nullptr);
    EXPECT_EQ(sourceOf(second, 1), outPort(blockById(from), 1));
}

// The gestures that move or size blocks share a shape: the edit names the
// blocks and where they go; Undo puts them back, Redo there again.
struct MoveCase {
    const char* what;
    // Drives the gesture on the fixture's blocks; returns the ids of the
    // blocks it moves or sizes.
    std::function<std::vector<int>(GestureEditTest&, Node* a, Node* b, Node* c)> drive;
    const char* step;
};

class MovingGesture : public GestureEditTest, public ::testing::WithParamInterface<MoveCase> {
public:
    using GestureEditTest::bodyPoint;
    using GestureEditTest::drag;
    using GestureEditTest::place;
    using GestureEditTest::view;
};

const MoveCase kMoves[] = {
    {"block_drag", [](GestureEditTest& t, Node*, Node* b, Node*) {
         auto& m = static_cast<MovingGesture&>(t);
         const QPoint at = m.bodyPoint(b);
         m.drag(at, at + QPoint(40, 130));
         return std::vector<int>{b->id};
     }, "Move"},
    {"group_drag", [](GestureEditTest& t, Node*, Node* b, Node* c) {
         auto& m = static_cast<MovingGesture&>(t);
         selectBlock(b);
         selectBlock(c);
         const QPoint at = m.bodyPoint(c);
         m.drag(at, at + QPoint(120, 30));
         return std::vector<int>{b->id, c->id};
     }, "Move"},
};

TEST_P(MovingGesture, ProducesAMoveThatUndoAndRedoTakeBackAndDoAgain) {
    std::vector<QPoint> before;
    for (Node* n : {a, b, c}) before.push_back(ui::blockRect(n).topLeft());
    const std::vector<int> moved = GetParam().drive(*this, a, b, c);
    EXPECT_EQ(view->gesture(), ui::Gesture::Idle);
    const auto* edit = dynamic_cast<const MoveBlocks*>(lastAppliedEdit());
    ASSERT_NE(edit, nullptr);
    ASSERT_EQ(edit->places.size(), moved.size());
    std::vector<QPoint> after;
    for (int id : {a->id, b->id, c->id}) after.push_back(corner(id));
    for (std::size_t i = 0; i < moved.size(); ++i) {
        EXPECT_EQ(edit->places[i].block->id, moved[i]);
        EXPECT_EQ(QPoint(edit->places[i].x, edit->places[i].y), corner(moved[i]));
        EXPECT_NE(corner(moved[i]), before[static_cast<std::size_t>(moved[i] - a->id)]);
    }
    EXPECT_EQ(undoName(), GetParam().step);
    const int ids[] = {a->id, b->id, c->id};
    ASSERT_TRUE(undoEdit());
    for (int i = 0; i < 3; ++i) EXPECT_EQ(corner(ids[i]), before[static_cast<std::size_t>(i)]) << i;
    ASSERT_TRUE(redoEdit());
    for (int i = 0; i < 3; ++i) EXPECT_EQ(corner(ids[i]), after[static_cast<std::size_t>(i)]) << i;
}

INSTANTIATE_TEST_SUITE_P(Gestures, MovingGesture, ::testing::ValuesIn(kMoves),
                         [](const auto& info) { return std::string(info.param.what); });

// A comment's sizing corner: one ResizeBlock edit with the new size.
TEST_F(GestureEditTest, CommentSizingResizes) {
    Node* note = place("comment", {500, 400});
    commitEdit("Place");
    const QRect start = ui::blockRect(note);
    const QPoint at = start.topLeft() + QPoint(start.width() - 3, start.height() - 3);
    windowDrag(at, at + QPoint(60, 40));
    const auto* edit = dynamic_cast<const ResizeBlock*>(lastAppliedEdit());
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->block, note);
    EXPECT_EQ(QSize(edit->width, edit->height), start.size() + QSize(60, 40));
    const int id = note->id;
    EXPECT_EQ(ui::blockRect(note), QRect(start.topLeft(), start.size() + QSize(60, 40)));
    EXPECT_EQ(undoName(), "Resize");
    ASSERT_TRUE(undoEdit());
    EXPECT_EQ(ui::blockRect(blockById(id)).size(), start.size());
    ASSERT_TRUE(redoEdit());
    EXPECT_EQ(ui::blockRect(blockById(id)).size(), start.size() + QSize(60, 40));
}

// A block from the Blocks menu: CreateBlock, then the click's PlaceBlock;
// the whole placement is one step.
TEST_F(GestureEditTest, PlacingPlacesTheNewBlock) {
    const int blocks = blockCount();
    Node* made = view->beginPlacing(findBlockType("abs"));
    ASSERT_NE(made, nullptr);
    EXPECT_NE(dynamic_cast<const CreateBlock*>(lastAppliedEdit()), nullptr);
    move({520, 220});
    click({520, 220});
    const auto* edit = dynamic_cast<const PlaceBlock*>(lastAppliedEdit());
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->block, made);
    const QPoint at(edit->x, edit->y);
    EXPECT_EQ(at, ui::blockRect(made).topLeft());
    EXPECT_EQ(blockCount(), blocks + 1);
    EXPECT_EQ(undoName(), "Place");
    ASSERT_TRUE(undoEdit());
    EXPECT_EQ(blockCount(), blocks);
    ASSERT_TRUE(redoEdit());
    EXPECT_EQ(blockCount(), blocks + 1);
    EXPECT_EQ(ui::blockRect(blockById(blocks + 1)).topLeft(), at);
}

// CTRL+SHIFT on a block: a CloneAndWire copy that the click places, one
// "Place" step.
TEST_F(GestureEditTest, CtrlShiftCopyIsCloneAndPlace) {
    const int blocks = blockCount();
    press(bodyPoint(b), Qt::ControlModifier | Qt::ShiftModifier);
    release(bodyPoint(b), Qt::ControlModifier | Qt::ShiftModifier);
    const auto* clone = dynamic_cast<const CloneAndWire*>(lastAppliedEdit());
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->original, b);
    ASSERT_NE(clone->made, nullptr);
    EXPECT_EQ(view->gesture(), ui::Gesture::Placing);
    move({600, 450});
    click({600, 450});
    EXPECT_NE(dynamic_cast<const PlaceBlock*>(lastAppliedEdit()), nullptr);
    EXPECT_EQ(blockCount(), blocks + 1);
    EXPECT_EQ(undoName(), "Place");
    ASSERT_TRUE(undoEdit());
    EXPECT_EQ(blockCount(), blocks);
    ASSERT_TRUE(redoEdit());
    EXPECT_EQ(blockCount(), blocks + 1);
}

// The rubber band and a plot's zoom change no diagram: no edit, no step.
TEST_F(GestureEditTest, RubberBandAndPlotZoomMakeNoEdit) {
    Node* plot = place("plot", {520, 60});
    commitEdit("Place");
    const DiagramEdit* last = lastAppliedEdit();
    const int steps = undoSteps();
    drag({20, 20}, ui::blockRect(b).bottomRight() + QPoint(5, 5));
    EXPECT_TRUE(isSelected(a));
    EXPECT_TRUE(isSelected(b));
    EXPECT_FALSE(isSelected(c));
    press(bodyPoint(plot), Qt::ControlModifier);
    release(bodyPoint(plot), Qt::ControlModifier);
    EXPECT_EQ(view->gesture(), ui::Gesture::PlotZoom);
    click({700, 500});
    EXPECT_EQ(view->gesture(), ui::Gesture::Idle);
    EXPECT_EQ(lastAppliedEdit(), last);
    commitEdit();
    EXPECT_EQ(undoSteps(), steps);
}

// Escape stops a gesture without an edit: a wire drag leaves no wire, a
// group drag puts the blocks back, a placement takes its block away.
TEST_F(GestureEditTest, EscapeEndsAGestureWithoutAnEdit) {
    const DiagramEdit* last = lastAppliedEdit();
    const int steps = undoSteps();
    const int blocks = blockCount();
    view->setFocus();
    press(centre(outPort(a, 1)));
    move(centre(inPort(b, 1)));
    EXPECT_EQ(view->gesture(), ui::Gesture::WireDrag);
    escape();
    release(centre(inPort(b, 1)));
    EXPECT_EQ(view->gesture(), ui::Gesture::Idle);
    EXPECT_EQ(inPort(b, 1)->source, nullptr);

    selectBlock(b);
    selectBlock(c);
    const QPoint bAt = ui::blockRect(b).topLeft(), cAt = ui::blockRect(c).topLeft();
    press(bodyPoint(b));
    move(bodyPoint(b) + QPoint(90, 60));
    EXPECT_EQ(view->gesture(), ui::Gesture::GroupDrag);
    EXPECT_NE(ui::blockRect(b).topLeft(), bAt);
    escape();
    release(bodyPoint(b) + QPoint(90, 60));
    EXPECT_EQ(ui::blockRect(b).topLeft(), bAt);
    EXPECT_EQ(ui::blockRect(c).topLeft(), cAt);

    ASSERT_NE(view->beginPlacing(findBlockType("abs")), nullptr);
    escape();
    EXPECT_EQ(view->gesture(), ui::Gesture::Idle);
    EXPECT_EQ(blockCount(), blocks);
    EXPECT_TRUE(lastAppliedEdit() == last || dynamic_cast<const CreateBlock*>(lastAppliedEdit()));
    commitEdit();
    EXPECT_EQ(undoSteps(), steps);
}

// Right clicks that change a block: a summing input's sign (SignFlip) and
// a boolean block's operator (OperatorChange), each one step.
TEST_F(GestureEditTest, SignAndOperatorChangesAreEdits) {
    Node* sum = place("summingJunction", {520, 100});
    Node* logic = place("and", {520, 300});
    commitEdit("Place");
    const int sumId = sum->id, logicId = logic->id;
    rightClick(centre(inPort(sum, 2)));
    const auto* flip = dynamic_cast<const SignFlip*>(lastAppliedEdit());
    ASSERT_NE(flip, nullptr);
    EXPECT_EQ(flip->input, inPort(sum, 2));
    EXPECT_EQ(inPort(sum, 2)->label, '-');
    EXPECT_EQ(undoName(), "Change Sign");
    ASSERT_TRUE(undoEdit());
    EXPECT_EQ(inPort(blockById(sumId), 2)->label, '+');
    ASSERT_TRUE(redoEdit());
    EXPECT_EQ(inPort(blockById(sumId), 2)->label, '-');

    logic = blockById(logicId);
    view->reloadLevel();
    ui::setOperatorChooser([](Node*, QPoint) { return findBlockType("or"); });
    rightClick(bodyPoint(logic));
    ui::setOperatorChooser(nullptr);
    const auto* change = dynamic_cast<const ui::OperatorChange*>(lastAppliedEdit());
    ASSERT_NE(change, nullptr);
    EXPECT_EQ(change->block, logic);
    EXPECT_EQ(change->type, findBlockType("or"));
    EXPECT_EQ(std::string(logic->blockType->name), "or");
    EXPECT_EQ(undoName(), "Change Operator");
    ASSERT_TRUE(undoEdit());
    EXPECT_EQ(std::string(blockById(logicId)->blockType->name), "and");
    ASSERT_TRUE(redoEdit());
    EXPECT_EQ(std::string(blockById(logicId)->blockType->name), "or");
}

bool runningNow = false;
bool runningQuery() { return runningNow; }

// A drag during a run goes through as it always did: its wire and its move
// are edits that say so (they take no block, connector or signal storage
// away); the placement a run would refuse is refused at its command.
TEST_F(GestureEditTest, DragsAreNotRefusedDuringARun) {
    runningNow = true;
    setRunActiveQuery(runningQuery);
    const int beeps = testHost().beeps;
    wireByDrag(a, 1, b, 1);
    const bool wired = inPort(b, 1)->source == outPort(a, 1);
    const QPoint before = ui::blockRect(c).topLeft();
    const QPoint at = bodyPoint(c);
    drag(at, at + QPoint(60, 40));
    const QPoint moved = ui::blockRect(c).topLeft();
    runningNow = false;
    setRunActiveQuery(runActive);
    EXPECT_TRUE(wired);
    EXPECT_NE(moved, before);
    EXPECT_EQ(undoName(), "Move");
    EXPECT_EQ(testHost().beeps, beeps);
    EXPECT_FALSE(lastEditRefused());
}

// Typing in a comment once wrote the block's name from the editor itself.
// Each change of the text is a CommentText edit; the typing from entering
// edit mode to leaving it is one "Edit Comment" step, undone to the text
// before and redone to the text typed.
TEST_F(GestureEditTest, CommentTypingIsOneEditCommentStep) {
    Node* note = place("comment", {100, 400});
    commitEdit("Place");
    const int id = note->id;
    const std::string before = note->name ? note->name : "";
    QPlainTextEdit* editor = view->surface()->findChild<QPlainTextEdit*>();
    ASSERT_NE(editor, nullptr);
    const int steps = undoSteps();
    rightClick(bodyPoint(note));
    QTest::keyClicks(editor, "Tank");
    const auto* edit = dynamic_cast<const CommentText*>(lastAppliedEdit());
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->block, note);
    EXPECT_EQ(edit->text, "Tank");
    rightClick(bodyPoint(note));
    EXPECT_STREQ(note->name, "Tank");
    EXPECT_EQ(undoSteps(), steps + 1);
    EXPECT_EQ(undoName(), "Edit Comment");
    ASSERT_TRUE(undoEdit());
    Node* undone = blockById(id);
    EXPECT_EQ(std::string(undone->name ? undone->name : ""), before);
    ASSERT_TRUE(redoEdit());
    EXPECT_STREQ(blockById(id)->name, "Tank");
}

// Moving a slider once wrote its parameters from the scroll bar. Each
// position is a SliderValue edit; a drag of the thumb is one "Slider" step
// when it is let go, a single move one step at once. Undo gives back the
// value and the kept value before each step (0 between -100 and 100 at
// first); Redo the position's value (-100 + 750 * 200 / 1000 = 50).
TEST_F(GestureEditTest, SliderMovesAreSliderSteps) {
    Node* slider = place("slider", {100, 400});
    commitEdit("Place");
    const int id = slider->id;
    const double value = slider->params[0], kept = slider->params[3];
    ui::SliderBar* bar = view->surface()->findChild<ui::SliderBar*>();
    ASSERT_NE(bar, nullptr);
    const int steps = undoSteps();
    bar->setSliderDown(true);
    bar->setValue(600);
    bar->setValue(750);
    const auto* edit = dynamic_cast<const SliderValue*>(lastAppliedEdit());
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->block, slider);
    EXPECT_EQ(edit->value, 50.0);
    EXPECT_EQ(undoSteps(), steps);   // still dragging
    bar->setSliderDown(false);
    EXPECT_EQ(undoSteps(), steps + 1);
    EXPECT_EQ(undoName(), "Slider");
    EXPECT_EQ(slider->params[0], 50.0);
    EXPECT_EQ(slider->params[3], 50.0);
    // A single move (a click beside the thumb) is a step of its own.
    bar->setValue(1000);
    EXPECT_EQ(undoSteps(), steps + 2);
    EXPECT_EQ(slider->params[0], 100.0);
    ASSERT_TRUE(undoEdit());
    EXPECT_EQ(blockById(id)->params[0], 50.0);
    EXPECT_EQ(blockById(id)->params[3], 50.0);
    ASSERT_TRUE(undoEdit());
    EXPECT_EQ(blockById(id)->params[0], value);
    EXPECT_EQ(blockById(id)->params[3], kept);
    ASSERT_TRUE(redoEdit());
    EXPECT_EQ(blockById(id)->params[0], 50.0);
    EXPECT_EQ(blockById(id)->params[3], 50.0);
}

}  // namespace
}  // namespace dvx::test
