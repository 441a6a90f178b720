// Signal resolution through compounds, positioners and vector bundles.
#include "model/names.h"
#include "model/variables.h"
#include "model/vectors.h"
#include "model_fixture.h"

namespace dvx::test {
namespace {

using Resolution = ModelTest;

// Follows signals from a reading input back to the output that drives it, through compounds,
// positioners, variables and vector bundles, then checks the names and captions of blocks. A
// lookup that finds no source returns null, and after a failed bundle lookup
// modelState().vectorDepth must be 0 again. Wires into a compound are made with linkWire, since
// connectWarts refuses to join two inputs. The name tests switch display settings that reach
// beyond one block, and switch them back afterwards.
TEST_F(Resolution, ThroughNestedCompoundsAndAPositioner) {
    Node* source = make("const");
    Node* outer = makeCompound(1, 0);
    Node* inner = makeCompound(1, 0);
    Node* positioner = make("wirePositioner");
    Node* gain = make("gain");
    ASSERT_EQ(connectWarts(out(source, 1), in(outer, 1)), 1);
    linkWire(in(outer, 1), in(inner, 1));
    linkWire(in(inner, 1), in(positioner, 1));
    ASSERT_EQ(connectWarts(out(positioner, 1), in(gain, 1)), 1);
    EXPECT_EQ(getIndirectInputWart(gain, 1), out(source, 1));
    EXPECT_EQ(getIndirectInputNode(gain, 1), source);
    EXPECT_EQ(getOutSigAddress(gain, 1), &source->out);
    // Port 2 is never wired here, and asking for it gives null.
    EXPECT_EQ(getIndirectInputWart(gain, 2), nullptr);
    EXPECT_EQ(wartConnect(in(inner, 1)), out(source, 1));
    // Going forward, the compounds are passed through but the positioner ends the search, whereas
    // the backward lookups above go through it as well.
    EXPECT_EQ(outWart(in(outer, 1)), in(positioner, 1));
    EXPECT_EQ(outputNode(source, 1, 0), positioner);
}

// p is element 1 and q element 2 of a vector that is bundled and unbundled again. The reader stays
// unwired so that each test can pick the output it reads.
class Bundles : public ModelTest {
protected:
    void SetUp() override {
        // Must come first: it resets the core, and the blocks have to be made in the fresh model.
        ModelTest::SetUp();
        p = make("const");
        q = make("const");
        bundle = make("scalarToVec", 2, 1);
        unbundle = make("vecToScalar");
        reader = make("gain");
        ASSERT_EQ(connectWarts(out(p, 1), in(bundle, 1)), 1);
        ASSERT_EQ(connectWarts(out(q, 1), in(bundle, 2)), 1);
        ASSERT_EQ(connectWarts(out(bundle, 1), in(unbundle, 1)), 1);
    }
    Node *p = nullptr, *q = nullptr, *bundle = nullptr, *unbundle = nullptr, *reader = nullptr;
};

TEST_F(Bundles, UnbundledOutputsResolveToTheBundledSources) {
    ASSERT_EQ(connectWarts(out(unbundle, 2), in(reader, 1)), 1);
    EXPECT_EQ(getIndirectInputWart(reader, 1), out(q, 1));
    EXPECT_EQ(getVecConnect(out(unbundle, 1), 1), out(p, 1));
    // On a vector connector the second argument picks the element, so 2 leads to the bundle's
    // second input and q.
    EXPECT_EQ(getVecConnect(in(unbundle, 1), 2), out(q, 1));
    EXPECT_TRUE(hostLog().messages.empty());
}

TEST_F(Bundles, ElementBeyondTheVectorIsReported) {
    // Connecting checks the kind of the wire and not the vector's length, so output 3 is accepted
    // and fails only when it is looked up.
    ASSERT_EQ(connectWarts(out(unbundle, 3), in(reader, 1)), 1);
    EXPECT_EQ(getIndirectInputWart(reader, 1), nullptr);
    EXPECT_EQ(hostLog().lastMessage(), "Attempt to access element 3 of 2 long vector");
    // The mark goes on the bundle, whose two inputs set the length.
    EXPECT_TRUE(bundle->flags & kNodeHighlighted);
    hostLog().clear();
    EXPECT_EQ(getIndirectInputWart(reader, 1), nullptr);
    EXPECT_TRUE(hostLog().messages.empty());   // already highlighted
    EXPECT_EQ(modelState().vectorDepth, 0);
}

TEST_F(Resolution, BundleFedFromItselfReportsALoop) {
    // The bundle's vector output feeds a variable whose reader feeds the
    // bundle's first input again.
    Node* bundle = make("scalarToVec", 1, 1);
    Node* writer = make("variable");
    Node* reader = make("variable");
    setBlockName(writer, "loop");
    setBlockName(reader, "loop");
    ASSERT_EQ(connectWarts(out(bundle, 1), in(writer, 1)), 1);
    linkVariableByName(writer);
    linkVariableByName(reader);
    // The connect is accepted, so the loop shows only on lookup: bundle input 1, reader, record,
    // writer's source, and the bundle's output again.
    ASSERT_EQ(connectWarts(out(reader, 1), in(bundle, 1)), 1);
    EXPECT_EQ(getVecConnect(out(bundle, 1), 1), nullptr);
    EXPECT_TRUE(hostLog().sawMessage("Vector connect loop on input 1"));
    EXPECT_EQ(modelState().vectorDepth, 0);
}

TEST_F(Resolution, PositionerLoopEndsWithoutAnswer) {
    Node* positioner = make("wirePositioner");
    Node* gain = make("gain");
    // The positioner feeds itself, so there is no real source. Both lookups must stop and return
    // null instead of going round forever.
    ASSERT_EQ(connectWarts(out(positioner, 1), in(positioner, 1)), 1);
    ASSERT_EQ(connectWarts(out(positioner, 1), in(gain, 1)), 1);
    EXPECT_EQ(getIndirectInputWart(gain, 1), nullptr);
    EXPECT_EQ(getVecConnect(in(gain, 1), 1), nullptr);
}

using Names = ModelTest;

TEST_F(Names, NodeNameUsesTwoBuffersInTurn) {
    Node* gain = make("gain");
    Node* limit = make("limit");
    const char* first = nodeName(gain);
    // The first pointer is still in use after this call, which therefore must not write over it.
    const char* second = nodeName(limit);
    EXPECT_STREQ(first, "gain");
    EXPECT_STREQ(second, "limit");
    EXPECT_NE(first, second);
    setShowBlockParameters(true);
    EXPECT_STREQ(nodeName(limit), "limit(-100,100)");
    // A block without parameters to show keeps its plain name under the same setting.
    EXPECT_STREQ(nodeName(make("abs")), "abs");
    setShowBlockParameters(false);
    EXPECT_EQ(nameWithId(limit), "limit2");
}

TEST_F(Names, CaptionsByKind) {
    struct Case { const char* type; const char* caption; };
    for (const Case& c : {Case{"integrator", "1/S"}, Case{"unitDelay", "1/Z"}, Case{"timeDelay", "e-sTd"},
                          Case{"sampleHold", "S&H"}, Case{"summingJunction", "+"}, Case{"const", "1"},
                          Case{"gain", "1"}, Case{"display", "1"}, Case{"slider", "0"},
                          Case{"vecToScalar", "V->S"}, Case{"scalarToVec", "S->V"}, Case{"abs", "abs"}})
        EXPECT_EQ(caption(make(c.type)), c.caption) << c.type;
    Node* integrator = make("integrator");
    // Only the part in parentheses reaches the caption; the x before it is dropped.
    setBlockName(integrator, "x(0)");
    EXPECT_EQ(caption(integrator), "1/S(0)");
    Node* gain = make("gain");
    // The caption shows this parameter, at six digits normally and with more in high precision.
    gain->params[1] = 1.0 / 3;
    EXPECT_EQ(caption(gain), "0.333333");
    setHighPrecisionDisplay(true);
    EXPECT_EQ(caption(gain), "0.33333333333333");
    setHighPrecisionDisplay(false);
    Node* comment = make("comment");
    setBlockName(comment, "hello");
    EXPECT_EQ(caption(comment), "hello");
    // The text depends on when the test runs, so only its length is compared.
    EXPECT_EQ(caption(make("date")).size(), 24u);
}

}  // namespace
}  // namespace dvx::test
