// The one apply path of edit objects. What it pins: an edit is refused
// during a run in one place (a beep, "Stop the simulation before changing
// the diagram", nothing changed, no history step), an edit a gesture makes
// during a run (a move, a wire) goes through when it says so, and an edit
// applied after the run is one step that Undo and Redo take back and do
// again.
#include <functional>
#include <memory>
#include <string>

#include "files/diagram_writer.h"
#include "model/edits/connector_edit.h"
#include "model/edits/diagram_edit.h"
#include "model/edits/move_blocks.h"
#include "model/edits/removal_edits.h"
#include "model/edits/wire_edits.h"
#include "model/history.h"
#include "engine/run_control.h"
#include "model/run_guard.h"
#include "model/shell_state.h"
#include "tree/edit_fixture.h"

namespace dvx::test {
namespace {

Node* blockOf(const char* type, int x, int y) {
    const BlockType* entry = findBlockType(type);
    return createBlock(entry, x, y, entry->inputCount, entry->outputCount);
}

bool runActiveNow = false;
bool runQuery() { return runActiveNow; }

class ApplyEditTest : public EditTest {
protected:
    void SetUp() override {
        EditTest::SetUp();
        setRunActiveQuery(runQuery);
        runActiveNow = false;
        source = make("const", 10, 10);
        gain = make("gain", 200, 10);
        wire(source, 1, gain, 1);
        startHistory();
        setDiagramModified(false);
    }
    void TearDown() override {
        runActiveNow = false;
        setRunActiveQuery(runActive);
        stopHistory();
        EditTest::TearDown();
    }
    static std::string text() { return diagramFileText(true); }

    Node* source = nullptr;
    Node* gain = nullptr;
};

// Each case: the edit made from the test's two wired blocks, and its name
// in the Undo item once committed.
struct EditCase {
    const char* what;
    std::function<std::shared_ptr<DiagramEdit>(Node* source, Node* gain)> make;
    const char* step;
};

const EditCase kEdits[] = {
    {"move", [](Node*, Node* g) {
         return std::make_shared<MoveBlocks>(std::vector<MoveBlocks::Place>{{g, 260, 90}});
     }, "Move"},
    {"resize", [](Node*, Node*) {
         Node* note = blockOf("comment", 300, 200);
         commitEdit();
         return std::make_shared<ResizeBlock>(note, 140, 60);
     }, "Resize"},
    {"delete wire", [](Node*, Node* g) { return std::make_shared<DeleteWire>(inputWart(g, 1)); }, "Delete Wire"},
    {"connect", [](Node* s, Node* g) {
         disconnectInput(inputWart(g, 1));
         commitEdit();
         return std::make_shared<ConnectWires>(inputWart(g, 1), outputWart(s, 1));
     }, "Wire"},
    {"clear", [](Node*, Node* g) {
         deselectAll();
         selectBlock(g);
         auto e = std::make_shared<RemoveSelection>(false);
         e->record = DiagramEdit::Record::commit;
         return e;
     }, "Clear"},
    {"add input", [](Node*, Node*) {
         Node* sum = blockOf("summingJunction", 300, 100);
         commitEdit();
         auto e = std::make_shared<ConnectorChange>(sum, ConnectorChange::addInput);
         e->record = DiagramEdit::Record::commit;
         return e;
     }, "Add Input"},
};

class EveryEdit : public ApplyEditTest, public ::testing::WithParamInterface<EditCase> {};

TEST_P(EveryEdit, IsRefusedDuringARunInTheApplyPath) {
    const auto edit = GetParam().make(source, gain);
    setDiagramModified(false);
    const std::string before = text();
    const int steps = undoSteps();
    const int beeps = testHost().beeps;
    runActiveNow = true;
    EXPECT_FALSE(applyEdit(edit));
    EXPECT_EQ(testHost().beeps, beeps + 1);
    ASSERT_FALSE(testHost().notes.empty());
    EXPECT_EQ(testHost().notes.back(), "Stop the simulation before changing the diagram");
    EXPECT_TRUE(lastEditRefused());
    EXPECT_EQ(lastAppliedEdit(), edit.get());
    EXPECT_EQ(text(), before);
    EXPECT_FALSE(diagramModified());
    runActiveNow = false;
    commitEdit();
    EXPECT_EQ(undoSteps(), steps);
}

TEST_P(EveryEdit, AfterTheRunIsOneStepThatUndoAndRedoTakeBackAndDoAgain) {
    const auto edit = GetParam().make(source, gain);
    const std::string before = text();
    const int steps = undoSteps();
    ASSERT_TRUE(applyEdit(edit));
    EXPECT_FALSE(lastEditRefused());
    const std::string after = text();
    EXPECT_NE(after, before);
    EXPECT_TRUE(diagramModified());
    EXPECT_EQ(undoSteps(), steps + 1);
    EXPECT_EQ(undoName(), GetParam().step);
    ASSERT_TRUE(undoEdit());
    EXPECT_EQ(text(), before);
    ASSERT_TRUE(redoEdit());
    EXPECT_EQ(text(), after);
}

INSTANTIATE_TEST_SUITE_P(Edits, EveryEdit, ::testing::ValuesIn(kEdits), [](const auto& info) {
    std::string n = info.param.what;
    for (char& c : n)
        if (c == ' ') c = '_';
    return n;
});

// A drag's move and wire are not refused during a run (the run reads
// neither a block's place nor, until it starts again, a new wire).
TEST_F(ApplyEditTest, AGesturesEditGoesThroughDuringARunWhenItSaysSo) {
    auto move = std::make_shared<MoveBlocks>(std::vector<MoveBlocks::Place>{{gain, 300, 120}});
    move->refusedDuringRun = false;
    const int beeps = testHost().beeps;
    runActiveNow = true;
    EXPECT_TRUE(applyEdit(move));
    EXPECT_EQ(gain->rect.left, 300);
    EXPECT_EQ(gain->rect.top, 120);
    EXPECT_EQ(testHost().beeps, beeps);
    EXPECT_FALSE(lastEditRefused());
}

// An edit applied while another is being applied belongs to it: it is
// neither refused nor recorded on its own.
TEST_F(ApplyEditTest, AnEditInsideAnotherIsPartOfIt) {
    struct Outer : DiagramEdit {
        Node* gain;
        explicit Outer(Node* g) : gain(g) {}
        const char* name() const override { return "Outer"; }
        bool apply() override {
            applyNew<DeleteWire>(inputWart(gain, 1));
            return applyNew<MoveBlocks>(std::vector<MoveBlocks::Place>{{gain, 400, 200}});
        }
        std::vector<BlockShift> shifts() const override { return {}; }
    };
    const std::string before = text();
    ASSERT_TRUE(applyNew<Outer>(gain));
    EXPECT_EQ(undoSteps(), 1);
    EXPECT_EQ(undoName(), "Outer");
    EXPECT_EQ(inputWart(gain, 1)->source, nullptr);
    ASSERT_TRUE(undoEdit());
    EXPECT_EQ(text(), before);
}

}  // namespace
}  // namespace dvx::test
