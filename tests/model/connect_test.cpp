// Wires: either click order, every refusal, vector marks.
#include "model/signal_record.h"
#include "model/variables.h"
#include "model_fixture.h"

namespace dvx::test {
namespace {

using Connect = ModelTest;

// Builds small models, joins them with connectWarts and checks both ends of each wire: the input's
// source and the output's targets list. An accepted connect returns 1; a refused one returns 0 and
// leaves its reason as the last message in the host log. Taking wires away through
// disconnectInput, disconnectAll or deleteBlock must clear both ends again. Where a test makes or
// breaks a link by hand, it puts the model right before it ends, because the fixture's TearDown
// runs the invariant check once more.
TEST_F(Connect, EitherClickOrderMakesTheSameWire) {
    for (bool outputFirst : {true, false}) {
        Node* source = make("const");
        Node* gain = make("gain");
        Wart* o = out(source, 1);
        Wart* i = in(gain, 1);
        ASSERT_EQ(outputFirst ? connectWarts(o, i) : connectWarts(i, o), 1);
        EXPECT_EQ(i->source, o);
        ASSERT_EQ(o->targets.curSize, 1);
        EXPECT_EQ(o->targets.items[0], i);
        EXPECT_EQ(checkModelInvariants(), "");
    }
}

struct Refusal {
    const char* name;
    const char* message;
};

TEST_F(Connect, RefusalsChangeNothing) {
    Node* a = make("const");
    Node* b = make("const");
    Node* gain = make("gain");
    Node* other = make("gain");
    ASSERT_EQ(connectWarts(out(a, 1), in(gain, 1)), 1);
    Node* writer = make("variable");
    Node* reader = make("variable");
    setBlockName(writer, "x");
    setBlockName(reader, "x");
    // Gives x a source through the writer. The fifth case is refused for that reason alone, since
    // the reader's own input is still free.
    ASSERT_EQ(connectWarts(out(a, 1), in(writer, 1)), 1);
    linkVariableByName(writer);
    linkVariableByName(reader);
    Node* bundle = make("scalarToVec");

    struct Case { Wart* first; Wart* second; const char* message; };
    // b's output is unwired, so it serves wherever a free output is needed. The occupied input is
    // tried in both click orders. In the last case both ends are free, which leaves only the
    // vector kind to refuse it.
    const Case cases[] = {
        {out(a, 1), out(b, 1), "You must attach an input to an output."},
        {in(gain, 1), in(other, 1), "You must attach an input to an output."},
        {out(b, 1), in(gain, 1), "Sorry, there is already a connection on that input"},
        {in(gain, 1), out(b, 1), "Sorry, there is already a connection on that input"},
        {out(b, 1), in(reader, 1), "Sorry, this variable already has an input"},
        {out(bundle, 1), in(other, 1), "Can't connect a vector to a scalar"},
    };
    for (const Case& c : cases) {
        // Without this, a case that logged nothing could pass on the message of the case before
        // it.
        hostLog().clear();
        const int targetsBefore = out(b, 1)->targets.curSize;
        EXPECT_EQ(connectWarts(c.first, c.second), 0) << c.message;
        EXPECT_EQ(hostLog().lastMessage(), c.message);
        EXPECT_EQ(out(b, 1)->targets.curSize, targetsBefore);
    }
    EXPECT_EQ(in(gain, 1)->source, out(a, 1));
    // The reader is fed through the record it shares with the writer, so its own source stays
    // null.
    EXPECT_EQ(in(reader, 1)->source, nullptr);
    EXPECT_EQ(in(other, 1)->source, nullptr);
}

TEST_F(Connect, VectorWireMarksANeutralCompoundConnectorUntilRemoved) {
    Node* bundle = make("scalarToVec");
    // Nothing is wired inside the compound, so its connector has no kind until the bundle is
    // attached.
    Node* compound = makeCompound(1, 0);
    Wart* c = in(compound, 1);
    ASSERT_EQ(connectWarts(out(bundle, 1), c), 1);
    EXPECT_TRUE(c->flags & kWartVector);
    disconnectInput(c);
    EXPECT_FALSE(c->flags & kWartVector);
    EXPECT_EQ(out(bundle, 1)->targets.curSize, 0);
}

TEST_F(Connect, PositionerAdoptsTheWireKindAndDropsItWhenFree) {
    Node* bundle = make("scalarToVec");
    Node* positioner = make("wirePositioner");
    Node* gain = make("gain");
    ASSERT_EQ(connectWarts(out(bundle, 1), in(positioner, 1)), 1);
    // Masking with both bits and comparing with one also proves that the other bit is clear.
    EXPECT_EQ(in(positioner, 1)->flags & (kWartVector | kWartScalar), kWartVector);
    EXPECT_EQ(out(positioner, 1)->flags & (kWartVector | kWartScalar), kWartVector);
    EXPECT_EQ(connectWarts(out(positioner, 1), in(gain, 1)), 0);
    EXPECT_EQ(hostLog().lastMessage(), "Can't connect a vector to a scalar");
    disconnectInput(in(positioner, 1));
    // Only the input wire was removed, yet the output loses its mark too, because no wire is left
    // on either side to fix the kind.
    EXPECT_EQ(out(positioner, 1)->flags & (kWartVector | kWartScalar), 0);
    // Free again: a scalar wire now makes it scalar.
    ASSERT_EQ(connectWarts(out(positioner, 1), in(gain, 1)), 1);
    // Here the kind travels backwards: the wire is on the output, and the input takes the scalar
    // mark from it.
    EXPECT_EQ(in(positioner, 1)->flags & (kWartVector | kWartScalar), kWartScalar);
    EXPECT_EQ(connectWarts(out(bundle, 1), in(positioner, 1)), 0);
    EXPECT_EQ(hostLog().lastMessage(), "Can't connect a vector to a scalar");
    disconnectInput(in(gain, 1));
    EXPECT_EQ(in(positioner, 1)->flags & (kWartVector | kWartScalar), 0);
}

TEST_F(Connect, VectorCheckLooksThroughCompoundConnectors) {
    Node* bundle = make("scalarToVec");
    Node* compound = makeCompound(1, 0);
    Node* gain = make("gain");
    // Inside the compound its input feeds the gain.
    linkWire(in(compound, 1), in(gain, 1));
    // An empty compound accepts this same wire, so the refusal comes from the gain's scalar input
    // behind the connector.
    EXPECT_EQ(connectWarts(out(bundle, 1), in(compound, 1)), 0);
    EXPECT_EQ(hostLog().lastMessage(), "Can't connect a vector to a scalar");
    unlinkWire(in(gain, 1));
}

TEST_F(Connect, WriterVariableSetsTheSharedSource) {
    Node* source = make("const");
    Node* writer = make("variable");
    setBlockName(writer, "x");
    // The variable is linked before it has a wire, so connectWarts itself must update the record,
    // and disconnectInput must clear it.
    linkVariableByName(writer);
    ASSERT_EQ(connectWarts(out(source, 1), in(writer, 1)), 1);
    EXPECT_EQ(signalRecord(writer)->source, out(source, 1));
    disconnectInput(in(writer, 1));
    EXPECT_EQ(signalRecord(writer)->source, nullptr);
}

TEST_F(Connect, DisconnectAllOnAnOutputRemovesEveryTarget) {
    Node* source = make("const");
    Node* g1 = make("gain");
    Node* g2 = make("gain");
    ASSERT_EQ(connectWarts(out(source, 1), in(g1, 1)), 1);
    ASSERT_EQ(connectWarts(out(source, 1), in(g2, 1)), 1);
    // Two targets matter here: a loop stepping forward while wires leave the list would skip the
    // second one.
    disconnectAll(out(source, 1));
    EXPECT_EQ(out(source, 1)->targets.curSize, 0);
    EXPECT_EQ(in(g1, 1)->source, nullptr);
    EXPECT_EQ(in(g2, 1)->source, nullptr);
}

TEST_F(Connect, DeletingASourceLeavesNoDanglingTarget) {
    Node* source = make("const");
    Node* gain = make("gain");
    ASSERT_EQ(connectWarts(out(source, 1), in(gain, 1)), 1);
    ASSERT_TRUE(deleteBlock(source, true));
    // The gain outlives its source, so a pointer left here would refer to a deleted block.
    EXPECT_EQ(in(gain, 1)->source, nullptr);
    EXPECT_EQ(checkModelInvariants(), "");
}

TEST_F(Connect, InvariantCheckCatchesABrokenLink) {
    Node* source = make("const");
    Node* gain = make("gain");
    ASSERT_EQ(connectWarts(out(source, 1), in(gain, 1)), 1);
    in(gain, 1)->source = nullptr;   // break the mirror on purpose
    // Only one side was changed: the output still lists the gain as a target while the gain names
    // no source.
    EXPECT_NE(checkModelInvariants(), "");
    // Restores the link, otherwise TearDown would report the same break.
    in(gain, 1)->source = out(source, 1);
    EXPECT_EQ(checkModelInvariants(), "");
}

}  // namespace
}  // namespace dvx::test
