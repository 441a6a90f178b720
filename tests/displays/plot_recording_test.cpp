// Plot recording inside real runs: the samples, the skip, ranging of a
// constant signal, over-plotting, XY bounds, and the reset between runs.
#include <cmath>

#include <cstring>

#include "blocks/display_blocks.h"
#include "blocks/meter_record.h"
#include "blocks/plot_axis.h"
#include "blocks/plot_record.h"
#include "display_fixture.h"

namespace dvx::test {
namespace {

// Runs small diagrams through goCommand and reads back what the plot's record holds afterwards:
// the sample lists, the axis bounds, the skip and the over-plot slots. Options and limits are put
// into the record before the run, since the run is what applies them. Unless a case sets its own
// times, a run covers 0 to 1 in steps of 0.1, which is why 11 is the usual sample count. Some
// cases do without a run and call the bounds, caption or redraw functions on a plot prepared by
// hand.
class PlotRecording : public DisplayTest {};

TEST_F(PlotRecording, NewPlotDefaults) {
    Node* plot = make("plot");
    const PlotRecord* r = plotRecord(plot);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->maxPoints, 512);
    EXPECT_EQ(r->markerCount, 10);
    // -1 means that no over-plotted run is held. The first such run moves the slot to 0, and
    // freeing the runs sets it back to -1.
    EXPECT_EQ(r->overplotSlot, -1);
    EXPECT_STREQ(r->xLabel, "Time (sec)");
    EXPECT_TRUE(r->displayFlags & kPlotTickMarks);
    EXPECT_EQ(r->strip, 0);
}

TEST_F(PlotRecording, StripChartDefaultsFollowTheSimulationSettings) {
    // The end time has to be set before the block is made, because the strip chart derives its
    // widths and its point limit from the settings at creation.
    simSettings().endTime = 10;
    Node* strip = make("stripChart");
    const PlotRecord* r = plotRecord(strip);
    ASSERT_NE(r, nullptr);
    // A strip chart shares the plot's kind, so code that must tell the two apart has to look at
    // the strip field.
    EXPECT_EQ(strip->kind, kKindPlot);
    EXPECT_EQ(r->strip, 1);
    EXPECT_DOUBLE_EQ(r->stripFields.totalWidth, 10);
    EXPECT_DOUBLE_EQ(r->stripFields.displayedWidth, 2.5);
    EXPECT_EQ(r->maxPoints, 101);   // 10 / 0.1 + 1.5, truncated
    EXPECT_EQ(r->stripFields.page, 10);
}

TEST_F(PlotRecording, ConstantSignalGivesEqualBoundsAndTheZeroSpanScale) {
    Node* c = makeConst(2.5);
    Node* plot = make("plot");
    wire(c, plot);
    goCommand();
    const PlotRecord* r = plotRecord(plot);
    // Display times 0, 0.1, ..., 1.0.
    EXPECT_EQ(r->traces[0].samples.curSize, 11);
    EXPECT_EQ(r->traces[1].samples.curSize, 0);
    EXPECT_EQ(r->y.lower, 2.5);
    EXPECT_EQ(r->y.upper, 2.5);
    // The usual scale is kPlotUnits divided by the span. A constant signal has span 0, so a fixed
    // large scale stands in for that division.
    EXPECT_EQ(r->y.scale, 1e15);
    EXPECT_EQ(r->traces[0].dataBounds.lower, 2.5);
    EXPECT_DOUBLE_EQ(r->x.lower, 0);
    EXPECT_DOUBLE_EQ(r->x.upper, 1);
    EXPECT_TRUE(r->fullRedrawPending);
}

TEST_F(PlotRecording, MaxPlottedPointsSetsTheSkip) {
    // Row one traced: 10 / 0.01 is 1000 steps, 1001.5 / 101 is 9.9, so the skip is 9 and steps 0,
    // 10, ..., 1000 give 101 samples. A limit of 0 has to be a case of its own, since the formula
    // would turn it into a skip of 1001.
    struct Case {
        double end, step;
        int maxPoints;
        int wantSkip, wantCount;
    } const cases[] = {
        // skip = floor((steps + 1.5) / (N + 1)); one sample every skip + 1 display times.
        {10, 0.01, 100, 9, 101},     // 1001 display times / 10
        {10, 0.01, 0, 0, 1001},      // 0: no decimation
        {1, 0.1, 512, 0, 11},
        {10, 0.01, 1000, 1, 501},    // 1001.5 / 1001 -> 1: every second one
    };
    for (const Case& c : cases) {
        // Each row starts from an empty model, and its times are set after the reset so that the
        // reset can't undo them.
        resetModelForTests();
        simSettings().endTime = c.end;
        simSettings().stepSize = c.step;
        Node* k = makeConst(1);
        Node* plot = make("plot");
        plotRecord(plot)->maxPoints = c.maxPoints;
        wire(k, plot);
        goCommand();
        const PlotRecord* r = plotRecord(plot);
        EXPECT_EQ(r->skip, c.wantSkip) << c.maxPoints;
        EXPECT_EQ(r->traces[0].samples.curSize, c.wantCount) << c.maxPoints;
    }
}

TEST_F(PlotRecording, RampRangesToCoverItsValues) {
    Node* ramp = make("ramp");
    Node* plot = make("plot");
    wire(ramp, plot);
    goCommand();
    const PlotRecord* r = plotRecord(plot);
    const DList& s = r->traces[0].samples;
    ASSERT_EQ(s.curSize, 11);
    EXPECT_NEAR(s.items[10], 1.0, 1e-12);
    // Automatic ranging may round outward, so the test asks for bounds that cover 0 to 1 without
    // going past 2, not for exact values.
    EXPECT_LE(r->y.lower, 0);
    EXPECT_GE(r->y.upper, 1.0);
    EXPECT_LE(r->y.upper, 2.0);
    EXPECT_DOUBLE_EQ(r->y.scale, kPlotUnits / (r->y.upper - r->y.lower));
}

TEST_F(PlotRecording, FixedBoundsAreKept) {
    Node* ramp = make("ramp");
    Node* plot = make("plot");
    PlotRecord* r = plotRecord(plot);
    r->options |= kPlotFixedBounds;
    // The fields are lower, upper and scale. The ramp covers just 0 to 1, so automatic ranging
    // would show up as bounds other than -5 and 5.
    r->y = {-5, 5, 2048};
    wire(ramp, plot);
    goCommand();
    EXPECT_EQ(r->y.lower, -5);
    EXPECT_EQ(r->y.upper, 5);
    EXPECT_EQ(r->traces[0].samples.curSize, 11);
}

TEST_F(PlotRecording, OverPlotCountThreeOverwritesTheFirstRunOnTheFourth) {
    Node* c = makeConst(1);
    Node* plot = make("plot");
    PlotRecord* r = plotRecord(plot);
    r->options |= kPlotOverPlot;
    r->plotCount = 3;
    wire(c, plot);
    for (int run = 1; run <= 4; ++run) {
        // The constant equals the run number, so the values in a slot tell which run filled it.
        // The slots go 0, 1, 2 and back to 0, which leaves 4, 2, 3.
        storeSetValue(c, 0, run);
        goCommand();
        EXPECT_EQ(r->overplotSlot, (run - 1) % 3);
    }
    ASSERT_EQ(keptRuns(*r), 3);
    const double want[3] = {4, 2, 3};
    for (int slot = 0; slot < 3; ++slot) {
        const DList& s = runSamples(*r, 0, slot);
        ASSERT_EQ(s.curSize, 11) << slot;
        EXPECT_EQ(s.items[0], want[slot]) << slot;
        EXPECT_EQ(s.items[10], want[slot]) << slot;
    }
    // Bounds are kept across over-plotted runs: 1 .. 4 all inside.
    EXPECT_LE(r->y.lower, 1);
    EXPECT_GE(r->y.upper, 4);
    // Unticking over plot keeps the first run as the trace's list.
    r->options &= static_cast<std::uint8_t>(~kPlotOverPlot);
    freeOverplotBuffers(*r);
    EXPECT_EQ(r->overplotSlot, -1);
    EXPECT_EQ(r->traces[0].samples.curSize, 11);
    // What is kept is slot 0, not the oldest run: run 4 had replaced run 1 there, hence 4 and not
    // 1.
    EXPECT_EQ(r->traces[0].samples.items[0], 4);
}

// Unticking Over Plot after a run in a later slot: every trace (not only
// the first, whose table the freeing starts with) gets its first run back.
TEST_F(PlotRecording, FreeingTheRunsFromALaterSlotKeepsEveryTracesFirstRun) {
    Node* a = makeConst(1);
    Node* b = makeConst(10);
    Node* plot = make("plot");
    PlotRecord* r = plotRecord(plot);
    r->options |= kPlotOverPlot;
    r->plotCount = 3;
    wire(a, plot, 1);
    wire(b, plot, 2);
    for (int run = 1; run <= 2; ++run) {
        storeSetValue(a, 0, run);
        storeSetValue(b, 0, 10 * run);
        goCommand();
    }
    ASSERT_EQ(r->overplotSlot, 1);
    // The complement is computed as an int, so the cast narrows the mask back to a byte before it
    // is applied.
    r->options &= static_cast<std::uint8_t>(~kPlotOverPlot);
    freeOverplotBuffers(*r);
    EXPECT_EQ(r->overplot[1], nullptr);
    for (int t = 0; t < 2; ++t) {
        ASSERT_EQ(r->traces[t].samples.curSize, 11) << t;
        // Run 2 recorded 2 and 20, so finding 1 and 10 shows that both lists come from slot 0
        // although slot 1 was current.
        EXPECT_EQ(r->traces[t].samples.items[10], t == 0 ? 1 : 10) << t;
    }
}

TEST_F(PlotRecording, XYModeRangesXFromTheXTrace) {
    Node* ramp = make("ramp");
    Node* c = makeConst(3);
    Node* plot = make("plot");
    PlotRecord* r = plotRecord(plot);
    r->options |= kPlotXY;
    // Trace indexes count from 0 and input ports from 1, so trace 1 is the ramp on port 2.
    r->xTrace = 1;
    wire(c, plot, 1);
    wire(ramp, plot, 2);
    goCommand();
    EXPECT_LE(r->x.lower, 0);
    EXPECT_GE(r->x.upper, 1);
    EXPECT_EQ(r->y.lower, 3);
    EXPECT_EQ(r->y.upper, 3);
    // The time axis went to the other X bounds.
    EXPECT_DOUBLE_EQ(r->otherX.upper, 1);

    Bounds x, y;
    // With the data bounds zeroed, the 3 expected for X below can come from nowhere but the
    // recorded samples.
    r->traces[0].dataBounds = {};
    r->traces[1].dataBounds = {};
    computeXYPlotBounds(plot, 0, false, &x, &y);
    EXPECT_EQ(x.lower, 3);   // trace 0 as X now: the constant
    EXPECT_EQ(x.upper, 3);
    EXPECT_LE(y.lower, 0);
    EXPECT_GE(y.upper, 1);
    // The third argument was false, so the results went to x and y alone. The call below passes 1
    // instead, and the record then takes the swapped axes.
    EXPECT_EQ(r->y.lower, 3);   // not stored
    _SETXYPLOTBOUNDS(reinterpret_cast<DvxNode*>(plot), 0, 1);
    EXPECT_EQ(r->x.lower, 3);
    EXPECT_EQ(r->y.lower, y.lower);
}

TEST_F(PlotRecording, LogYStoreTurnsAZeroLowerIntoAThousandthOfTheUpper) {
    Node* plot = make("plot");
    PlotRecord* r = plotRecord(plot);
    r->displayFlags |= kPlotLogY;
    appendDList(&r->traces[0].samples, 1);
    appendDList(&r->traces[1].samples, 50);
    // The list holds just the value 50, so the lower bound of 0 comes from these data bounds. Zero
    // has no logarithm, so the stored lower becomes 100 / 1000 = 0.1.
    r->traces[1].dataBounds = {0, 50, 0};
    computeXYPlotBounds(plot, 0, true, nullptr, nullptr);
    // (0, 50) rounds out to (0, 100) on a log axis; the stored lower is 0.1.
    EXPECT_DOUBLE_EQ(r->y.upper, 100);
    EXPECT_DOUBLE_EQ(r->y.lower, 0.1);
    EXPECT_EQ(r->x.lower, 1);
}

TEST_F(PlotRecording, FrameCaptionIsTheTitleOrTheMetersName) {
    Node* plot = make("plot");
    EXPECT_EQ(displayCaption(plot), nullptr);
    std::strcpy(plotRecord(plot)->title, "Response");
    EXPECT_STREQ(displayCaption(plot), "Response");
    Node* meter = make("meter");
    EXPECT_STREQ(displayCaption(meter), "Meter");
    setBlockName(meter, "Speed");
    EXPECT_STREQ(displayCaption(meter), "Speed");
    EXPECT_EQ(displayCaption(make("gain")), nullptr);
    // Both flags are cleared first, because a new block may already have them set and the check
    // would then prove nothing.
    plotRecord(plot)->fullRedrawPending = false;
    meterRecord(meter)->fullRedrawPending = false;
    redrawAllDisplays();
    EXPECT_TRUE(plotRecord(plot)->fullRedrawPending);
    EXPECT_TRUE(meterRecord(meter)->fullRedrawPending);
}

TEST_F(PlotRecording, MakePlotNodeCreatesAPlotWithoutConnectors) {
    Node* plot = reinterpret_cast<Node*>(_MAKEPLOTNODE(40, 50));
    ASSERT_NE(plot, nullptr);
    EXPECT_EQ(plot->inputs.curSize, 0);
    EXPECT_NE(plotRecord(plot), nullptr);
    EXPECT_EQ(plot->rect.left, 40);
}

TEST_F(PlotRecording, BatchRunsRecordWithoutAnyWindow) {
    // The test host is a batch host: nothing draws, the samples are there.
    ASSERT_TRUE(host().isBatch());
    Node* c = makeConst(7);
    Node* plot = make("plot");
    Node* meter = make("meter");
    wire(c, plot);
    wire(c, meter);
    goCommand();
    EXPECT_EQ(plotRecord(plot)->traces[0].samples.curSize, 11);
    // The meter is checked by its current value, whereas the plot is checked by the length of its
    // sample list.
    EXPECT_EQ(meterRecord(meter)->meters[0].value, 7);
}

}  // namespace
}  // namespace dvx::test
