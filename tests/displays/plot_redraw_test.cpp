// What recording asks of the window: a full drawing when an axis changed
// or on a run's first sample of a plot not yet drawn, otherwise only the new
// samples; and what a copy of a plot takes along.
#include <cstring>
#include <deque>

#include "blocks/plot_record.h"
#include "display_fixture.h"
#include "model/clone.h"

namespace dvx::test {
namespace {

class PlotRedraw : public DisplayTest {
protected:
    // Points input `port` of `b` at a signal element holding `v`.
    SigElem& feed(Node* b, int port) {
        while (b->inSignals.curSize < port) _ADDLISTMEMBER(&b->inSignals, nullptr);
        SigElem& e = elems_.emplace_back();
        e.type = kSigDouble;
        b->inSignals.items[port - 1] = &e;
        return e;
    }
    std::deque<SigElem> elems_;
};

TEST_F(PlotRedraw, AxisGrowthAsksForAFullDrawingAndValuesInsideDoNot) {
    Node* plot = make("plot");
    SigElem& in = feed(plot, 1);
    resetPlot(plot);
    PlotRecord* r = plotRecord(plot);
    struct Step {
        double value;
        bool full;
    } const steps[] = {
        {1.0, true},    // first sample of the run, not drawn yet (and the axis takes it)
        {0.5, true},    // below: the axis grows
        {0.75, false},  // inside
        {3.0, true},    // above
        {2.0, false},
    };
    for (const Step& s : steps) {
        r->fullRedrawPending = false;
        r->displayFlags |= kPlotDrawn;   // the window drew after each step
        in.v.d = s.value;
        recordPlotSample(plot);
        EXPECT_EQ(r->fullRedrawPending, s.full) << s.value;
    }
    EXPECT_EQ(r->traces[0].samples.curSize, 5);
}

TEST_F(PlotRedraw, SkipRecordsEveryOtherStep) {
    Node* plot = make("plot");
    SigElem& in = feed(plot, 1);
    resetPlot(plot);
    PlotRecord* r = plotRecord(plot);
    r->skip = 1;
    for (int i = 0; i < 7; ++i) {
        in.v.d = i;
        recordPlotSample(plot);
    }
    ASSERT_EQ(r->traces[0].samples.curSize, 4);
    EXPECT_EQ(r->traces[0].samples.items[3], 6);
}

TEST_F(PlotRedraw, ACopyTakesTheSettingsButNotTheSamples) {
    Node* c = makeConst(2);
    Node* plot = make("plot");
    wire(c, plot);
    PlotRecord* r = plotRecord(plot);
    r->options |= kPlotOverPlot;
    r->plotCount = 2;
    std::strcpy(r->title, "kept");
    goCommand();
    ASSERT_EQ(r->traces[0].samples.curSize, 11);
    Node* copy = cloneBlock(plot);
    ASSERT_NE(copy, nullptr);
    const PlotRecord* k = plotRecord(copy);
    ASSERT_NE(k, r);
    EXPECT_STREQ(k->title, "kept");
    EXPECT_EQ(k->plotCount, 2);
    EXPECT_EQ(k->traces[0].samples.curSize, 0);
    EXPECT_EQ(k->overplot[0], nullptr);
    EXPECT_EQ(k->overplotSlot, -1);
}

}  // namespace
}  // namespace dvx::test
