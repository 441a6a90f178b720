// While a run is active the step loop holds the addresses of every block's
// inputs and outputs: commands that would delete blocks, connectors or
// signal storage arrive through the message pump between steps and must
// be refused, or the next step would read freed memory.
#include "app/command_table.h"
#include "app/diagram_commands.h"
#include "engine_fixture.h"
#include "model/blocks.h"
#include "model/compound.h"
#include "model/connect.h"
#include "model/edit.h"
#include "model/edit_menu.h"
#include "model/history.h"
#include "model/invariants.h"
#include "model/selection.h"
#include "model/shell_state.h"
#include "model/undo.h"
#include "model/util/command_numbers.h"
#include "model/util/view.h"

namespace dvx::test {
namespace {

class EditDuringRunTest : public EngineTest {};

TEST_F(EditDuringRunTest, DestructiveEditsAreRefusedUntilTheRunEnds) {
    Node* source = make("sinusoid");
    Node* gain = make("gain");
    Node* sampled = make("abs");
    wire(source, gain);
    wire(gain, sampled);
    wire(sampled, make("plot"));
    const int blocks = blockCount();
    int steps = 0;
    probe("abs", [&](Node*) {
        if (steps++ != 3) return;
        // What a user could do from the Edit and File menus mid-run.
        deselectAll();
        selectBlock(gain);
        dispatchCommand(kCmdClear);
        dispatchCommand(kCmdCut);
        dispatchCommand(kCmdNew);
        deleteOneBlock(source);
        addInputConnector(gain);
        removeInputConnector(sampled);
    });
    setRange(0, 1, 0.1);
    goCommand();
    EXPECT_EQ(steps, 11);
    EXPECT_EQ(blockCount(), blocks);
    EXPECT_EQ(gain->inputs.curSize, 1);
    EXPECT_EQ(sampled->inputs.curSize, 1);
    EXPECT_GE(hostLog().beeps, 6);
    ASSERT_FALSE(hostLog().notes.empty());
    EXPECT_EQ(hostLog().notes.back(), "Stop the simulation before changing the diagram");

    // Once the run has ended the same edit goes through.
    deselectAll();
    selectBlock(gain);
    dispatchCommand(kCmdClear);
    EXPECT_EQ(blockCount(), blocks - 1);
}

// Every model entry point that deletes or moves blocks, connectors or
// signal storage refuses a running simulation itself, whoever calls it (a
// canvas gesture, a value-exchange request), and then changes nothing.
struct EntryCase {
    const char* name;
    void (*edit)(Node* gain, Node* compound);
};

const EntryCase kEntryCases[] = {
    {"cutSelection", [](Node*, Node*) { cutSelection(); }},
    {"clearSelection", [](Node*, Node*) { clearSelection(); }},
    {"undoLastCommand", [](Node*, Node*) { undoLastCommand(); }},
    {"undoEdit", [](Node*, Node*) { undoEdit(); }},
    {"redoEdit", [](Node*, Node*) { redoEdit(); }},
    {"createCompoundFromSelection", [](Node*, Node*) { createCompoundFromSelection(); }},
    {"dissolveCompound", [](Node*, Node* compound) { dissolveCompound(compound); }},
    {"deleteOneBlock", [](Node* gain, Node*) { deleteOneBlock(gain); }},
    {"deleteBlockFromWindow", [](Node* gain, Node*) { deleteBlockFromWindow(gain); }},
    {"clearDiagram", [](Node*, Node*) { clearDiagram(); }},
    {"addInputConnector", [](Node* gain, Node*) { addInputConnector(gain); }},
    {"removeOutputConnector", [](Node* gain, Node*) { removeOutputConnector(gain); }},
    {"toggleControlConnector", [](Node* gain, Node*) { toggleControlConnector(gain); }},
};

class ModelEntryDuringRun : public EngineTest, public ::testing::WithParamInterface<EntryCase> {};

TEST_P(ModelEntryDuringRun, RefusesAndChangesNothing) {
    // New compounds are named without a question.
    struct NamingView : HeadlessView {
        bool askCompoundName(Node* compound) override {
            setBlockName(compound, "made");
            return true;
        }
    } naming;
    setView(&naming);
    // A step to undo and a step to redo in the edit history.
    startHistory();
    make("const");
    commitEdit("Place");
    make("const");
    commitEdit("Place");
    ASSERT_TRUE(undoEdit());
    Node* source = make("sinusoid");
    Node* gain = make("gain");
    Node* sampled = make("abs");
    wire(source, gain);
    wire(gain, sampled);
    wire(sampled, make("plot"));
    // Something to undo (a cut block) and a closed compound to dissolve.
    Node* spare = make("gain");
    selectBlock(spare);
    cutSelection();
    selectBlock(make("const"));
    Node* compound = createCompoundFromSelection();
    ASSERT_NE(compound, nullptr);
    deselectAll();
    selectBlock(gain);
    setDiagramModified(false);

    const int blocks = blockCount();
    const UndoState undo = undoState();
    const int undoable = undoSteps(), redoable = redoSteps();
    ASSERT_EQ(undoable, 1);
    ASSERT_EQ(redoable, 1);
    int steps = 0;
    bool changed = true;
    probe("abs", [&](Node*) {
        if (steps++ != 3) return;
        GetParam().edit(gain, compound);
        changed = blockCount() != blocks || selectionSize() != 1 || !isSelected(gain) ||
                  gain->inputs.curSize != 1 || gain->outputs.curSize != 1 || gain->control != nullptr ||
                  compound->parent != rootCompound() || undoState().lastCommand != undo.lastCommand ||
                  undoState().undone != undo.undone || diagramModified() || undoSteps() != undoable ||
                  redoSteps() != redoable;
    });
    setRange(0, 1, 0.1);
    goCommand();
    EXPECT_EQ(steps, 11) << "the run went on to its end";
    EXPECT_FALSE(changed);
    EXPECT_EQ(checkModelInvariants(), "");
    EXPECT_GE(hostLog().beeps, 1);
    ASSERT_FALSE(hostLog().notes.empty());
    EXPECT_EQ(hostLog().notes.back(), "Stop the simulation before changing the diagram");
}

INSTANTIATE_TEST_SUITE_P(EveryEntry, ModelEntryDuringRun, ::testing::ValuesIn(kEntryCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace dvx::test
