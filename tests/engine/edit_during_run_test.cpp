// While a run is active the step loop holds the addresses of every block's
// inputs and outputs: commands that would delete blocks, connectors or
// signal storage arrive through the message pump between steps and must
// be refused, or the next step would read freed memory.
#include "app/command_numbers.h"
#include "app/command_table.h"
#include "app/diagram_commands.h"
#include "model/connect.h"
#include "model/edit.h"
#include "model/edit_menu.h"
#include "model/selection.h"
#include "model/undo.h"
#include "engine_fixture.h"

namespace dvx::test {
namespace {

class EditDuringRunTest : public EngineTest {};

TEST_F(EditDuringRunTest, DestructiveEditsAreRefusedUntilTheRunEnds) {
    registerEditCommands();
    registerDiagramCommands();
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

}  // namespace
}  // namespace dvx::test
