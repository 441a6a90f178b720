// Making compounds from the selection and dissolving them: the wiring seen
// through the compound's pass-through connectors must stay the same.
#include "model/compound.h"
#include "tree/edit_fixture.h"

namespace dvx::test {
namespace {

// Each test gets a fresh chain of four blocks, so a test may delete or regroup them freely.
class CompoundTest : public EditTest {
protected:
    // C -> A -> B -> P, with A and B to go into the compound.
    void SetUp() override {
        EditTest::SetUp();
        c = make("const", 0, 0);
        a = make("gain", 50, 40);
        b = make("gain", 100, 20);
        p = make("plot", 150, 0);
        wire(c, 1, a, 1);
        wire(a, 1, b, 1);
        wire(b, 1, p, 1);
    }
    Node *c = nullptr, *a = nullptr, *b = nullptr, *p = nullptr;
};

TEST_F(CompoundTest, WiresPassThroughNewConnectorsToTheSameSources) {
    Node* compound = compoundOf({a, b}, "inner");
    ASSERT_NE(compound, nullptr);
    expectSound("after create");
    EXPECT_EQ(compound->inputs.curSize, 1);
    EXPECT_EQ(compound->outputs.curSize, 1);
    Wart* cin = inputWart(compound, 1);
    Wart* cout = outputWart(compound, 1);
    EXPECT_TRUE(cin->flags & kWartPassThrough);
    // The wire from C to A is split in two at the boundary: C feeds the connector, and the
    // connector feeds A.
    EXPECT_EQ(cin->source, outputWart(c, 1));
    EXPECT_EQ(inputWart(a, 1)->source, cin);
    EXPECT_EQ(cout->source, outputWart(b, 1));
    EXPECT_EQ(inputWart(p, 1)->source, cout);
    EXPECT_EQ(inputWart(b, 1)->source, outputWart(a, 1)) << "inner wire untouched";
    // feeder looks through pass-through connectors to the block that really produces the value, so
    // it gives C although the direct source of A is now the connector.
    EXPECT_EQ(feeder(a, 1), c);
    EXPECT_EQ(feeder(p, 1), b);
    EXPECT_EQ(a->parent, compound);
    EXPECT_TRUE(a->flags & kNodeMember);
    EXPECT_FALSE(a->flags & kNodeSelected);
    EXPECT_EQ(selectionSize(), 0);
    EXPECT_TRUE(inList(compoundMembers(compound), a));
    // A block is listed at one level only: joining the compound takes it off the current level,
    // where the compound appears in its place.
    EXPECT_FALSE(inList(currentMemberList(), a));
    EXPECT_TRUE(inList(currentMemberList(), compound));
}

TEST_F(CompoundTest, UnconnectedInputAndUnusedOutputGetConnectors) {
    Node* lone = make("gain", 10, 200);
    Node* compound = compoundOf({lone});
    ASSERT_NE(compound, nullptr);
    EXPECT_EQ(compound->inputs.curSize, 1);
    EXPECT_EQ(compound->outputs.curSize, 1);
    // An input without a wire still gets a connector, so that it can be wired from outside later.
    // The connector has no source, hence the null feeder.
    EXPECT_EQ(inputWart(lone, 1)->source, inputWart(compound, 1));
    EXPECT_EQ(feeder(lone, 1), nullptr);
}

TEST_F(CompoundTest, VariableWithoutWiresGetsNoConnectors) {
    Node* v = makeVariable("free", 300);
    Node* compound = compoundOf({v});
    ASSERT_NE(compound, nullptr);
    // Unlike the lone gain above, an unwired variable exchanges its value by name and needs no
    // connectors.
    EXPECT_EQ(compound->inputs.curSize, 0);
    EXPECT_EQ(compound->outputs.curSize, 0);
}

TEST_F(CompoundTest, InputsAreOrderedByTheTopOfTheBlockTheyFeed) {
    Node* low = make("gain", 10, 300);
    Node* high = make("gain", 10, 100);
    // Both gains are fed by the same output of C, yet the compound gets two inputs: there is one
    // connector for each input fed, not one for each source.
    wire(c, 1, low, 1);
    wire(c, 1, high, 1);
    Node* compound = compoundOf({low, high});   // `low` picked first
    ASSERT_NE(compound, nullptr);
    ASSERT_EQ(compound->inputs.curSize, 2);
    // The tops are 100 and 300, so the higher block comes first although it was picked second.
    EXPECT_EQ(static_cast<Wart*>(inputWart(compound, 1)->targets.items[0])->owner, high);
    EXPECT_EQ(static_cast<Wart*>(inputWart(compound, 2)->targets.items[0])->owner, low);
    // Port numbers follow the sorted order, not the order in which the connectors were made.
    EXPECT_EQ(inputWart(compound, 2)->port, 2);
    ASSERT_EQ(compound->outputs.curSize, 2);
    EXPECT_EQ(outputWart(compound, 1)->source->owner, high);
}

TEST_F(CompoundTest, CancelledNameLeavesTheDiagramAsItWas) {
    const int before = blockCount();
    select({a, b});
    // Queued before the call because the name is asked for through the host; without it the
    // default answer would be used.
    testHost().answer(DVX_IDCANCEL);
    EXPECT_EQ(createCompoundFromSelection(), nullptr);
    // No half-made compound may stay behind, and the selection is kept as well, so the command can
    // simply be repeated.
    EXPECT_EQ(blockCount(), before);
    EXPECT_EQ(selectionSize(), 2);
    EXPECT_EQ(inputWart(a, 1)->source, outputWart(c, 1));
    EXPECT_TRUE(testHost().sawMessage("Compound &Name"));
}

TEST_F(CompoundTest, EmptySelectionIsRefused) {
    deselectAll();
    EXPECT_EQ(createCompoundFromSelection(), nullptr);
    EXPECT_TRUE(testHost().sawMessage("No nodes in group"));
}

TEST_F(CompoundTest, DissolveRestoresTheWiring) {
    Node* compound = compoundOf({a, b});
    ASSERT_NE(compound, nullptr);
    // Taken with the compound in place: 4 blocks and the compound make 5, and dissolving removes
    // just the compound, leaving 4.
    const int withCompound = blockCount();
    ASSERT_TRUE(dissolveCompound(compound));
    expectSound("after dissolve");
    EXPECT_EQ(blockCount(), withCompound - 1);
    EXPECT_EQ(inputWart(a, 1)->source, outputWart(c, 1));
    EXPECT_EQ(inputWart(b, 1)->source, outputWart(a, 1));
    EXPECT_EQ(inputWart(p, 1)->source, outputWart(b, 1));
    EXPECT_EQ(a->parent, rootCompound());
    EXPECT_TRUE(inList(currentMemberList(), a));
    EXPECT_TRUE(inList(currentMemberList(), b));

    // Deleting A afterwards leaves no link to it anywhere.
    deleteOneBlock(a);
    expectSound("after deleting A");
    // A wire is recorded at both ends, so the target list of C has to be cleared as well as the
    // source of B.
    EXPECT_EQ(outputWart(c, 1)->targets.curSize, 0);
    EXPECT_EQ(inputWart(b, 1)->source, nullptr);
}

TEST_F(CompoundTest, DissolvingSomethingElseBeeps) {
    // The beeps are compared as a difference, so that any made while the chain was built do not
    // count.
    const int beeps = testHost().beeps;
    EXPECT_FALSE(dissolveCompound(a));
    EXPECT_FALSE(dissolveCompound(rootCompound()));
    EXPECT_EQ(testHost().beeps, beeps + 2);
}

TEST_F(CompoundTest, DeletingACompoundDeletesItsMembers) {
    Node* compound = compoundOf({a, b});
    ASSERT_NE(compound, nullptr);
    deleteOneBlock(compound);
    expectSound("after delete");
    // Of the 5 blocks the compound, A and B are gone, which leaves C and P.
    EXPECT_EQ(blockCount(), 2);
    EXPECT_EQ(inputWart(p, 1)->source, nullptr);
    EXPECT_EQ(outputWart(c, 1)->targets.curSize, 0);
}

}  // namespace
}  // namespace dvx::test

namespace dvx::test {
namespace {

// A local writer moved into a new compound used to leave its old group's
// record pointing at the wire it took along, so the ":a" readers left at
// the outer level went on reading a value from inside the compound.
TEST_F(CompoundTest, LocalWriterMovedInsideNoLongerFeedsTheOuterLevel) {
    Node* writer = makeVariable(":a", 300);
    Node* reader = makeVariable(":a", 350);
    Node* g = make("gain", 60, 400);
    wire(c, 1, writer, 1);
    wire(reader, 1, g, 1);
    // The path runs from g to the reader, through the signal record it shares with the writer, and
    // on along the writer's wire to C.
    ASSERT_EQ(feeder(g, 1), c);
    Node* compound = compoundOf({writer});
    ASSERT_NE(compound, nullptr);
    expectSound("after create");
    // The leading colon makes the name local to its level, so the writer inside and the reader
    // outside no longer share a record.
    EXPECT_NE(signalRecord(writer), signalRecord(reader));
    EXPECT_EQ(signalRecord(reader)->source, nullptr);
    EXPECT_EQ(feeder(g, 1), nullptr) << "the outer :a has no writer any more";
    EXPECT_TRUE(reader->flags & kNodeHighlighted);
    // The writer keeps its wire from C, which now enters through the compound's input connector.
    EXPECT_EQ(signalRecord(writer)->source, inputWart(compound, 1));
}

}  // namespace
}  // namespace dvx::test
