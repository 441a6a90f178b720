// How often a userFunction block's function is called: at every
// evaluation of the diagram, intermediate stages of the integration method
// included (for a block on an integrator's input), and how a library with state tells the step's own evaluation
// (once per step, accepted states) from the stages. Counts are worked out
// by hand: 10 steps from 0 to 1 make 11 own evaluations (the end time
// included); RK2 adds one stage evaluation to each, RK4 three.
#include "addon_fixture.h"

namespace dvx::test {
namespace {

struct AddonStagesState {
    int calls;
    int ownCalls;
    double sum;
};

class EvaluationStagesTest : public AddonTest {
protected:
    void SetUp() override {
        AddonTest::SetUp();
        fs::copy_file(fs::path(DRAVEX_ADDON_TEST_LIBS) / "addonstages.so", userFolder_ / "addonstages.so");
    }
    AddonStagesState* stages() const {
        return libraryState<AddonStagesState>(userFolder_ / "addonstages.so", "addonstagesState");
    }
};

TEST_F(EvaluationStagesTest, EveryEvaluationCallsTheFunctionAndOnlyTheStepsOwnAreOutsideAStage) {
    const struct {
        int method;
        int calls;
    } table[] = {
        {kMethodEuler, 11},
        {kMethodRK2, 22},
        {kMethodRK4, 44},
    };
    for (const auto& c : table) {
        SCOPED_TRACE(c.method);
        resetCoreForTests();
        // The block feeds an integrator, so the stages evaluate it too.
        Node* b = userBlock("addonstages.STAGES", 1, 1);
        Node* integrator = make("integrator");
        wire(constant(2.0), b);
        wire(b, integrator);
        observe(integrator);
        setRange(0.0, 1.0, 0.1);
        simSettings().method = c.method;
        ASSERT_EQ(go(), 0) << testHost().lastMessage();
        AddonStagesState* s = stages();
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->calls, c.calls);
        EXPECT_EQ(s->ownCalls, 11);
        EXPECT_EQ(s->sum, 22.0) << "the state moved once per step";
        EXPECT_EQ(output(b, 1), 22.0);
    }
    EXPECT_EQ(_INTERMEDIATESTAGE(), 0) << "outside a run";
}

}  // namespace
}  // namespace dvx::test
