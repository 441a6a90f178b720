// Wrapping blocks in a compound block, or dissolving it again, changes
// nothing a run computes: the compound's pass-through connectors resolve to
// the same sources, so the same values reach every block at every step.
#include <vector>

#include "model/compound.h"
#include "model/selection.h"
#include "engine_fixture.h"

namespace dvx::test {
namespace {

class CompoundRunTest : public EngineTest {
protected:
    // sinusoid -> sum(+ input, - feedback) -> gain 3 -> integrator -> abs
    // (the probe, recording its input) -> plot, with the integrator fed back
    // into the sum: a first-order lag whose output is sampled every step.
    void build() {
        probe("abs", [this](Node* b) { samples.push_back(sigValue(static_cast<SigElem*>(b->inSignals.items[0]))); });
        Node* source = make("sinusoid");
        sum = make("summingJunction");
        static_cast<Wart*>(sum->inputs.items[1])->label = '-';
        gain = make("gain");
        setParam(gain, 0, 3.0);
        state = make("integrator");
        Node* sampled = make("abs");
        wire(source, sum, 1);
        wire(sum, gain);
        wire(gain, state);
        wire(state, sum, 2);
        wire(state, sampled);
        wire(sampled, make("plot"));
    }
    std::vector<double> run() {
        samples.clear();
        setRange(0, 2, 0.01, kMethodRK4);
        goCommand();
        return samples;
    }
    Node* sum = nullptr;
    Node* gain = nullptr;
    Node* state = nullptr;
    std::vector<double> samples;
};

TEST_F(CompoundRunTest, ACompoundAndItsDissolutionRunLikeTheFlatDiagram) {
    build();
    const std::vector<double> flat = run();
    ASSERT_EQ(flat.size(), 4u * 201u);   // RK4 evaluates the diagram four times a step

    // The loop's inner part (sum and gain) goes into a compound; the wires
    // from the sinusoid, to the integrator and back cross its boundary.
    deselectAll();
    selectBlock(sum);
    selectBlock(gain);
    testHost().answer(DVX_IDOK);
    Node* compound = createCompoundFromSelection();
    ASSERT_NE(compound, nullptr);
    EXPECT_EQ(compound->inputs.curSize, 2);
    EXPECT_EQ(compound->outputs.curSize, 1);
    EXPECT_EQ(run(), flat);

    ASSERT_TRUE(dissolveCompound(compound));
    EXPECT_EQ(run(), flat);
}

}  // namespace
}  // namespace dvx::test
