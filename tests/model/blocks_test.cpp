// Block creation, registration, ids, deletion and the connector rules.
#include <cstring>
#include <vector>

#include "model/extensions.h"
#include "model/names.h"
#include "model/shell_state.h"
#include "model/signal_record.h"
#include "model/util/list.h"
#include "model/util/pool.h"
#include "model_fixture.h"

namespace dvx::test {
namespace {

using BlockCreation = ModelTest;

// The params array holds each parameter twice: limit's two parameters fill slots 0-1 and again
// slots 2-3, and button's single one fills slots 0 and 1. The second half therefore starts at the
// parameter count, not at a fixed index.
TEST_F(BlockCreation, ParametersStartAtTheDefaultsInBothHalves) {
    Node* limit = make("limit");
    ASSERT_NE(limit, nullptr);
    EXPECT_EQ(limit->params[0], -100);
    EXPECT_EQ(limit->params[1], 100);
    EXPECT_EQ(limit->params[2], -100);
    EXPECT_EQ(limit->params[3], 100);
    Node* button = make("button");
    EXPECT_EQ(button->params[0], 0);
    EXPECT_EQ(button->params[1], 0);
    // A type without parameters gets a null array rather than an empty one, so code that reads
    // params must test for null first.
    EXPECT_EQ(make("abs")->params, nullptr);
}

// The type code is held twice, on the block and on its built-in output value, and the two must
// agree. The cases cover comparison, logic and file-based blocks, with gain as the ordinary
// double.
TEST_F(BlockCreation, ValueTypeFollowsTheKind) {
    struct Case { const char* type; std::uint8_t sigType; };
    for (const Case& c : {Case{">", kSigInteger}, Case{"and", kSigInteger}, Case{"pulseTrain", kSigInteger},
                          Case{"button", kSigInteger}, Case{"crossDetect", kSigInteger},
                          Case{"import", kSigDataFile}, Case{"map", kSigDataFile}, Case{"gain", kSigDouble}}) {
        Node* b = make(c.type);
        ASSERT_NE(b, nullptr) << c.type;
        EXPECT_EQ(b->sigType, c.sigType) << c.type;
        EXPECT_EQ(b->out.type, c.sigType) << c.type;
    }
}

// Each character of the string is the label of one port, starting at port 1, and a zero byte means
// no label. For resetIntegrator, port 1 is bare, port 2 is 'b' and port 3 is 'r'.
TEST_F(BlockCreation, InputLabelsFollowTheType) {
    struct Case { const char* type; const char* labels; };
    for (const Case& c : {Case{"resetIntegrator", "\0br"}, Case{"limitedIntegrator", "\0ul"},
                          Case{">", "lr"}, Case{"/", "lr"}, Case{"unitDelay", "bx"},
                          Case{"sampleHold", "bx"}, Case{"timeDelay", "tx"}, Case{"merge", "btf"},
                          Case{"summingJunction", "++"}, Case{"gain", "\0"}}) {
        Node* b = make(c.type);
        ASSERT_NE(b, nullptr);
        // The block's own input count bounds the loop, so a case string needs at least that many
        // characters. A type given more inputs in the catalogue needs a longer string here, or the
        // index runs past its end.
        for (int port = 1; port <= b->inputs.curSize; ++port)
            EXPECT_EQ(in(b, port)->label, static_cast<std::uint8_t>(c.labels[port - 1])) << c.type << port;
    }
}

// The vector and scalar marks are two separate bits. Masking with both and comparing with one
// proves that the other is clear, which a plain bit test would not.
TEST_F(BlockCreation, ConnectorMarksByKind) {
    Node* gain = make("gain");
    EXPECT_TRUE(in(gain, 1)->flags & kWartScalar);
    EXPECT_FALSE(in(gain, 1)->flags & kWartVector);
    Node* unbundle = make("vecToScalar");
    EXPECT_EQ(in(unbundle, 1)->flags & (kWartVector | kWartScalar), kWartVector);
    EXPECT_EQ(out(unbundle, 2)->flags & (kWartVector | kWartScalar), kWartScalar);
    Node* bundle = make("scalarToVec");
    EXPECT_EQ(out(bundle, 1)->flags & (kWartVector | kWartScalar), kWartVector);
    Node* vconst = make("vConst");
    EXPECT_TRUE(out(vconst, 1)->flags & kWartVector);
    // These blocks take whatever is wired to them, so neither mark may be set on either side. A
    // zero result after masking checks both bits at once.
    for (Node* adaptive : {make("wirePositioner"), make("variable"), makeCompound(1, 1)}) {
        EXPECT_EQ(in(adaptive, 1)->flags & (kWartVector | kWartScalar), 0);
        EXPECT_EQ(out(adaptive, 1)->flags & (kWartVector | kWartScalar), 0);
    }
    Node* compound = makeCompound(1, 1);
    EXPECT_TRUE(in(compound, 1)->flags & kWartPassThrough);
    EXPECT_TRUE(compound->flags & kNodeCompound);
    // The member list exists as soon as the compound is created, even though nothing has been put
    // in it yet.
    EXPECT_NE(compoundMembers(compound), nullptr);
    EXPECT_TRUE(in(make("plot"), 4)->flags & kWartPortColour);
}

// A block with a signal record keeps one element per output there, and port p is found at elems[p
// - 1]. A block without one uses the single value inside the block itself, so outSigAddrFromWart
// must pick the right place for both.
TEST_F(BlockCreation, SignalRecordForMultiOutputAndListedKinds) {
    Node* import = make("import");
    ASSERT_TRUE(import->flags2 & kNodeHasSignalRecord);
    EXPECT_EQ(signalRecord(import)->elemCount, 3);
    EXPECT_EQ(outSigAddrFromWart(out(import, 2)), &signalRecord(import)->elems[1]);
    EXPECT_EQ(signalRecord(import)->elems[2].type, kSigDataFile);
    Node* gain = make("gain");
    EXPECT_FALSE(gain->flags2 & kNodeHasSignalRecord);
    EXPECT_EQ(outSigAddrFromWart(out(gain, 1)), &gain->out);
    // These types have a record whatever their output count, while a compound has none even with
    // two outputs. Gain normally has none, but gets one when it is created with two outputs.
    EXPECT_TRUE(make("variable")->flags2 & kNodeHasSignalRecord);
    EXPECT_TRUE(make("transferFunction")->flags2 & kNodeHasSignalRecord);
    EXPECT_FALSE(makeCompound(0, 2)->flags2 & kNodeHasSignalRecord);
    EXPECT_TRUE(make("gain", 1, 2)->flags2 & kNodeHasSignalRecord);
}

TEST_F(BlockCreation, DataFileBlocksNamedAfterTheDiagram) {
    EXPECT_STREQ(make("import")->name, deriveFileName(".dat").c_str());
    EXPECT_STREQ(make("export")->name, deriveFileName(".dat").c_str());
    EXPECT_STREQ(make("map")->name, deriveFileName(".map").c_str());
}

// The kind on the block and the kind on its catalogue entry differ here. Code that has to tell a
// strip chart from a plot must look at blockType->kind, because the block's own kind says plot for
// both.
TEST_F(BlockCreation, StripChartBecomesAPlot) {
    Node* chart = make("stripChart");
    EXPECT_EQ(chart->kind, kKindPlot);
    EXPECT_EQ(chart->blockType->kind, kKindStripChart);
}

TEST_F(BlockCreation, MarksTheDiagramModified) {
    // Cleared first so that the flag seen afterwards can only come from creating the block.
    setDiagramModified(false);
    make("gain");
    EXPECT_TRUE(diagramModified());
}

// A fresh model already owns its system variables, but they stay out of the block table: the count
// is 0 and each has id 0. Registered blocks are numbered from 1, so 0 marks an unregistered one.
TEST_F(BlockCreation, SystemVariablesExistUnregistered) {
    EXPECT_EQ(blockCount(), 0);
    for (int i = 0; i < kSystemVariableCount; ++i) {
        Node* system = modelState().systemVariables[i];
        ASSERT_NE(system, nullptr);
        EXPECT_STREQ(system->name, kSystemVariableNames[i]);
        EXPECT_EQ(system->outputs.curSize, 1);
        EXPECT_EQ(system->id, 0);
    }
    ASSERT_NE(modelState().zeroConst, nullptr);
    EXPECT_EQ(modelState().zeroConst->params[1], 0);
    EXPECT_EQ(currentCompound(), rootCompound());
}

using Registration = ModelTest;

// Ids are positions in the block table counted from 1 and have no gaps. Removing id 3 moves 4 to 3
// and 5 to 4, so an id kept across a deletion may name another block; a pointer to a surviving
// block stays good.
TEST_F(Registration, DeletingBlock3Of5RenumbersTheRest) {
    Node* blocks[5];
    for (Node*& b : blocks) b = make("gain");
    for (int i = 0; i < 5; ++i) EXPECT_EQ(blocks[i]->id, i + 1);
    ASSERT_TRUE(deleteBlock(blocks[2], true));
    EXPECT_EQ(blockCount(), 4);
    EXPECT_EQ(blocks[3]->id, 3);
    EXPECT_EQ(blocks[4]->id, 4);
    EXPECT_EQ(blockById(3), blocks[3]);
    EXPECT_EQ(currentMemberList()->curSize, 4);
    EXPECT_EQ(checkModelInvariants(), "");
}

TEST_F(Registration, OutputBlocksHoldBlocksWithoutOutputs) {
    Node* plot = make("plot");
    Node* gain = make("gain");
    Node* comment = make("comment");
    Node* compound = makeCompound(1, 0);
    // Held by reference, so the later checks through the lambda see the list as it changes.
    const List& list = outputBlocks();
    auto listed = [&](Node* b) {
        for (int i = 0; i < list.curSize; ++i)
            if (list.items[i] == b) return true;
        return false;
    };
    EXPECT_TRUE(listed(plot));
    EXPECT_FALSE(listed(gain));
    EXPECT_FALSE(listed(comment));
    // Having no outputs is not enough to be listed: this compound was created with none and is
    // still left out.
    EXPECT_FALSE(listed(compound));
    // Membership is not settled at creation. Removing import's last output puts it in the list,
    // and adding one takes it out again.
    Node* import = make("import");
    while (import->outputs.curSize > 0) ASSERT_TRUE(removeOutputConnector(import));
    EXPECT_TRUE(listed(import));
    ASSERT_TRUE(addOutputConnector(import));
    EXPECT_FALSE(listed(import));
}

// Ids were 16 bits: the 32,768th block was refused ("Too many blocks").
TEST_F(Registration, TheTableHoldsMoreThan32767Blocks) {
    // The lookup by name is done once, outside the loop that creates 40,000 blocks.
    const BlockType* constType = type("const");
    std::vector<Node*> made;
    for (int i = 0; i < 40000; ++i) made.push_back(createBlock(constType, 0, 0, 0, 1));
    ASSERT_EQ(blockCount(), 40000);
    EXPECT_FALSE(hostLog().sawMessage("Too many blocks"));
    // Indexes 32766 and 32767 have ids 32767 and 32768, the two sides of the signed 16-bit limit;
    // the others are the ends of the table.
    for (int i : {0, 32766, 32767, 39999}) {
        EXPECT_EQ(made[i]->id, i + 1);
        EXPECT_EQ(blockById(i + 1), made[i]);
    }
    // Deleting the first block renumbers every block after it.
    ASSERT_TRUE(deleteBlock(made[0], true));
    // This block had id 32769 before the deletion, so the renumbering is checked just above the
    // 16-bit limit as well as at the end of the table.
    EXPECT_EQ(made[32768]->id, 32768);
    EXPECT_EQ(made[39999]->id, 39999);
    EXPECT_TRUE(isRegisteredBlock(made[39999]));
}

// Id 2 belongs to b, so trusting the id alone would remove the wrong block. The mismatch is
// reported, a is the one taken out, and b moves down to id 1.
TEST_F(Registration, MismatchedIdIsReportedAndStillRemoved) {
    Node* a = make("gain");
    Node* b = make("gain");
    a->id = 2;   // corrupt on purpose
    unregisterBlock(a);
    EXPECT_TRUE(hostLog().sawMessage("RmGlbNd: id=2"));
    EXPECT_TRUE(hostLog().sawMessage("n2 == n"));
    EXPECT_EQ(blockCount(), 1);
    EXPECT_EQ(b->id, 1);
    // Unregistering only takes the block out of the table; it still has to be destroyed
    // separately.
    destroyBlock(a);
}

TEST_F(Registration, CreateDeleteCyclesReleaseEverything) {
    std::size_t before = 0;
    int recordsBefore = 0;
    // The first cycle lets the model's lists reach their capacity; every
    // later cycle must give back all it takes.
    for (int cycle = 0; cycle < 20; ++cycle) {
        // The baseline is taken at the start of the second cycle, when all blocks of the first
        // have been deleted. A leak in any later cycle then shows in the totals after the loop.
        if (cycle == 1) {
            before = poolStats().blocksInUse;
            recordsBefore = liveSignalRecords();
        }
        Node* import = make("import");
        Node* gain = make("gain");
        Node* plot = make("plot");
        Node* variable = make("variable");
        setBlockName(variable, "v");
        Node* compound = makeCompound(1, 1);
        addControlConnector(gain);
        ASSERT_EQ(connectWarts(out(import, 1), in(gain, 1)), 1);
        // The input is passed first here and the output second, unlike the other calls;
        // connectWarts accepts both orders.
        ASSERT_EQ(connectWarts(in(plot, 1), out(gain, 1)), 1);
        ASSERT_EQ(connectWarts(out(gain, 1), in(variable, 1)), 1);
        ASSERT_EQ(connectWarts(out(import, 2), in(compound, 1)), 1);
        EXPECT_EQ(checkModelInvariants(), "");
        // Gain goes first while it is wired on both sides, so deletion has to detach live wires
        // from blocks that remain.
        for (Node* b : {gain, import, compound, variable, plot}) ASSERT_TRUE(deleteBlock(b, true));
    }
    EXPECT_EQ(blockCount(), 0);
    EXPECT_EQ(liveSignalRecords(), recordsBefore);
    EXPECT_EQ(poolStats().blocksInUse, before);
}

// Both ways of deleting must refuse an exploded compound, each with its own message. The window's
// version also turns down a null block with a message instead of using it.
TEST_F(Registration, ExplodedCompoundIsNotDeleted) {
    Node* compound = makeCompound(0, 0);
    compound->flags |= kNodeExploded;
    EXPECT_FALSE(deleteBlock(compound, true));
    EXPECT_TRUE(hostLog().sawMessage("Cannot delete exploded block"));
    EXPECT_FALSE(deleteBlockFromWindow(compound));
    EXPECT_TRUE(hostLog().sawMessage("Can't destroy exploded nodes"));
    EXPECT_FALSE(deleteBlockFromWindow(nullptr));
    EXPECT_TRUE(hostLog().sawMessage("Not a node!"));
    // The cast is needed because ~ promotes the flag to int. Clearing it lets teardown meet an
    // ordinary compound.
    compound->flags &= static_cast<std::uint8_t>(~kNodeExploded);
}

// Blocks are created in the current level, so the gain and the plot become members of the
// compound. Members count in the same table as their compound, which gives 3, and one deletion
// must remove them all.
TEST_F(Registration, DeletingACompoundDeletesItsMembers) {
    Node* compound = makeCompound(0, 0);
    setCurrentLevel(compound);
    make("gain");
    make("plot");
    setCurrentLevel(nullptr);
    EXPECT_EQ(blockCount(), 3);
    ASSERT_TRUE(deleteBlock(compound, true));
    EXPECT_EQ(blockCount(), 0);
}

TEST_F(Registration, DeletedBlockLeavesTheSelection) {
    Node* gain = make("gain");
    // The flag and the group list together make up the selection, so both are set by hand. A
    // deleted block left in the list would be a dangling pointer.
    gain->flags |= kNodeSelected;
    _ADDLISTMEMBER(&candidateGroup(), gain);
    ASSERT_TRUE(deleteBlock(gain, true));
    EXPECT_EQ(candidateGroup().curSize, 0);
}

using ConnectorLookup = ModelTest;

// Input ports count from 1, and port 0 stands for the control connector, so it gives null until
// one is added. Outputs have no port 0: asking for it gives null and a message.
TEST_F(ConnectorLookup, PortsAndControl) {
    Node* merge = make("merge");
    EXPECT_EQ(getWart(merge, 3, CON_INPUT)->port, 3);
    EXPECT_EQ(getWart(merge, 5, CON_INPUT), nullptr);
    EXPECT_EQ(getWart(merge, 0, CON_INPUT), nullptr);
    Wart* control = addControlConnector(merge);
    EXPECT_EQ(getWart(merge, 0, CON_INPUT), control);
    EXPECT_EQ(control->port, 0);
    EXPECT_TRUE(control->flags & kWartIsControl);
    EXPECT_EQ(getWart(merge, 0, CON_OUTPUT), nullptr);
    EXPECT_TRUE(hostLog().sawMessage("port == 0 && connectType == CON_INPUT"));
}

// Seen from inside an exploded compound, its input connectors feed the members and its outputs
// receive from them, so the answer flips with the flag.
TEST_F(ConnectorLookup, IsInputInvertsInsideAnExplodedCompound) {
    Node* compound = makeCompound(1, 1);
    EXPECT_TRUE(isInputWart(in(compound, 1)));
    EXPECT_FALSE(isInputWart(out(compound, 1)));
    compound->flags |= kNodeExploded;
    EXPECT_FALSE(isInputWart(in(compound, 1)));
    EXPECT_TRUE(isInputWart(out(compound, 1)));
    compound->flags &= static_cast<std::uint8_t>(~kNodeExploded);
}

using ConnectorRules = ModelTest;

enum class Op { addIn, addOut, removeIn, removeOut };

struct RuleCase {
    const char* type;
    Op op;
    int times;          // how often the operation is applied
    int allowed;        // how many of them succeed
    const char* message;  // message on the first refusal, or null (beep only)
};

// Each case repeats one operation on a new block and counts the successes. Import starts with 3
// outputs, so 13 of 14 additions succeed, reaching 16, and the last is refused.
TEST_F(ConnectorRules, FollowTheTable) {
    const RuleCase cases[] = {
        {"plot", Op::addIn, 1, 0, "Cannot add input connector to plot"},
        {"meter", Op::addIn, 4, 3, "Cannot add input connector to meter"},
        {"export", Op::addIn, 14, 13, "Cannot add input connector"},
        {"and", Op::addIn, 3, 3, nullptr},
        {"xor", Op::addIn, 1, 0, "Cannot add input connector to xor"},
        {"not", Op::addIn, 1, 0, "Cannot add input connector"},
        {"pow", Op::addIn, 2, 1, "Cannot add input connector"},
        {"summingJunction", Op::addIn, 5, 5, nullptr},
        {"gain", Op::addIn, 1, 0, "Cannot add input connector to gain"},
        {"import", Op::addOut, 14, 13, nullptr},
        {"display", Op::addOut, 2, 1, "Cannot add output connector to display"},
        {"neuralNet", Op::addOut, 3, 3, nullptr},
        {"gain", Op::addOut, 1, 0, "Cannot add output connector to gain"},
        {"summingJunction", Op::removeIn, 1, 0, nullptr},
        {"plot", Op::removeIn, 4, 3, nullptr},
        {"not", Op::removeIn, 1, 0, nullptr},
        {"/", Op::removeIn, 1, 0, nullptr},
        {"atan2", Op::removeIn, 1, 0, nullptr},
        {"gain", Op::removeIn, 1, 0, nullptr},
        {"userFunction", Op::removeIn, 2, 1, nullptr},
        {"import", Op::removeOut, 4, 3, nullptr},
        {"map", Op::removeOut, 1, 0, nullptr},
        {"gain", Op::removeOut, 1, 0, nullptr},
        {"vecToScalar", Op::removeOut, 4, 3, nullptr},
    };
    for (const RuleCase& c : cases) {
        Node* b = make(c.type);
        ASSERT_NE(b, nullptr) << c.type;
        // Clears beeps and messages left by creation and by earlier cases, since the counts below
        // are exact.
        hostLog().clear();
        int succeeded = 0;
        for (int i = 0; i < c.times; ++i) {
            bool ok = false;
            switch (c.op) {
            case Op::addIn: ok = addInputConnector(b); break;
            case Op::addOut: ok = addOutputConnector(b); break;
            case Op::removeIn: ok = removeInputConnector(b); break;
            case Op::removeOut: ok = removeOutputConnector(b); break;
            }
            succeeded += ok;
        }
        EXPECT_EQ(succeeded, c.allowed) << c.type;
        // Every refusal beeps exactly once and a success never does: the meter's 4 tries with 3
        // allowed give one beep. A null message in the table also demands that nothing was shown.
        EXPECT_EQ(hostLog().beeps, c.times - c.allowed) << c.type;
        if (c.message)
            EXPECT_TRUE(hostLog().sawMessage(c.message)) << c.type;
        else
            EXPECT_TRUE(hostLog().messages.empty()) << c.type << ": " << hostLog().lastMessage();
    }
}

// The record's element count has to follow the outputs from 3 to 4 and back, because each output's
// value is stored there.
TEST_F(ConnectorRules, ConnectorChangesRebuildTheSignalRecord) {
    Node* import = make("import");
    ASSERT_TRUE(addOutputConnector(import));
    EXPECT_EQ(signalRecord(import)->elemCount, 4);
    EXPECT_EQ(out(import, 4)->port, 4);
    ASSERT_TRUE(removeOutputConnector(import));
    EXPECT_EQ(signalRecord(import)->elemCount, 3);
}

// The junction starts with two inputs, so the added one is port 3, and removal takes that last
// port. The source must lose its target too, or it would keep pointing at a connector that is
// gone.
TEST_F(ConnectorRules, RemovingAWiredInputRemovesTheWire) {
    Node* source = make("const");
    Node* sum = make("summingJunction");
    ASSERT_TRUE(addInputConnector(sum));
    ASSERT_EQ(connectWarts(out(source, 1), in(sum, 3)), 1);
    ASSERT_TRUE(removeInputConnector(sum));
    EXPECT_EQ(out(source, 1)->targets.curSize, 0);
}

// The first toggle adds the control connector and the second removes it, together with the wire
// attached in between.
TEST_F(ConnectorRules, ControlConnectorToggles) {
    Node* gain = make("gain");
    Node* source = make("const");
    toggleControlConnector(gain);
    ASSERT_NE(gain->control, nullptr);
    ASSERT_EQ(connectWarts(out(source, 1), gain->control), 1);
    toggleControlConnector(gain);
    EXPECT_EQ(gain->control, nullptr);
    EXPECT_EQ(out(source, 1)->targets.curSize, 0);
}

}  // namespace
}  // namespace dvx::test
