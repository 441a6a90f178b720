// Wiring gestures: pulling wires from outputs and inputs, unwiring, the
// auto-connect radius, and the routes wires take.
#include <cmath>

#include "canvas_fixture.h"
#include "ui/canvas/canvas_geometry.h"

namespace dvx::test {
namespace {

using WiringTest = CanvasTest;

TEST_F(WiringTest, DragFromOutputToInputConnectsAndMarksModified) {
    Node* c = place("const", {40, 40});
    Node* g = place("gain", {300, 40});
    setDiagramModified(false);
    wireByDrag(c, 1, g, 1);
    EXPECT_EQ(inPort(g, 1)->source, outPort(c, 1));
    EXPECT_EQ(outPort(c, 1)->targets.curSize, 1);
    EXPECT_TRUE(diagramModified());
    EXPECT_EQ(view->gesture(), ui::Gesture::Idle);
}

TEST_F(WiringTest, DragFromInputToOutputConnectsTheOtherWayRound) {
    Node* c = place("const", {40, 40});
    Node* g = place("gain", {300, 40});
    drag(centre(inPort(g, 1)), centre(outPort(c, 1)));
    EXPECT_EQ(inPort(g, 1)->source, outPort(c, 1));
}

TEST_F(WiringTest, DraggingAWireOffAnInputToNothingDeletesIt) {
    Node* c = place("const", {40, 40});
    Node* g = place("gain", {300, 40});
    wireByDrag(c, 1, g, 1);
    ASSERT_EQ(inPort(g, 1)->source, outPort(c, 1));
    int beeps = testHost().beeps;
    drag(centre(inPort(g, 1)), {600, 500});
    EXPECT_EQ(inPort(g, 1)->source, nullptr);
    EXPECT_EQ(outPort(c, 1)->targets.curSize, 0);
    EXPECT_EQ(testHost().beeps, beeps + 1);
}

// A plot's connectors sit beside its frame window: pulling a wire off one
// and across the canvas is followed by the rubber wire all the way, and the
// release away from every input deletes the wire.
TEST_F(WiringTest, AWirePulledOffAPlotInputFollowsThePointer) {
    Node* g = place("gain", {40, 100});
    Node* plot = place("plot", {300, 60});
    windowDrag(centre(outPort(g, 1)), centre(inPort(plot, 1)));
    ASSERT_EQ(inPort(plot, 1)->source, outPort(g, 1));
    const QPoint to(200, 400);
    int magenta = -1;
    windowDrag(centre(inPort(plot, 1)), to, [&] {
        EXPECT_EQ(view->gesture(), ui::Gesture::WireDrag);
        QImage during = view->surface()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        magenta = 0;
        // The wire ends in a horizontal run at the pointer's height.
        for (int x = to.x() - 40; x < to.x() - 3; ++x)
            if (during.pixel(x, to.y()) == qRgb(255, 0, 255)) ++magenta;
    });
    EXPECT_GT(magenta, 30);
    EXPECT_EQ(inPort(plot, 1)->source, nullptr);
    EXPECT_EQ(view->gesture(), ui::Gesture::Idle);
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
}

TEST_F(WiringTest, AWireMovedFromOneInputToAnother) {
    Node* c = place("const", {40, 40});
    Node* g1 = place("gain", {300, 40});
    Node* g2 = place("gain", {300, 200});
    wireByDrag(c, 1, g1, 1);
    drag(centre(inPort(g1, 1)), centre(inPort(g2, 1)));
    EXPECT_EQ(inPort(g1, 1)->source, nullptr);
    EXPECT_EQ(inPort(g2, 1)->source, outPort(c, 1));
}

TEST_F(WiringTest, RefusedConnectionReportsAndLeavesBothEndsAlone) {
    Node* g1 = place("gain", {40, 40});
    Node* g2 = place("gain", {300, 40});
    drag(centre(inPort(g1, 1)), centre(inPort(g2, 1)));
    EXPECT_TRUE(testHost().sawMessage("You must attach an input to an output."));
    EXPECT_EQ(inPort(g1, 1)->source, nullptr);
    EXPECT_EQ(inPort(g2, 1)->source, nullptr);
}

// The auto-connect radius: cxRadius inches at the screen's horizontal
// resolution, measured to the connector tip; only free inputs qualify.
struct RadiusCase {
    const char* name;
    double fraction;  // of the radius, along x from the tip
    bool connects;
};

class AutoConnectTest : public CanvasTest, public ::testing::WithParamInterface<RadiusCase> {};

TEST_P(AutoConnectTest, ReleaseNearAFreeInput) {
    Node* c = place("const", {40, 40});
    Node* g = place("gain", {500, 300});
    int radius = static_cast<int>(0.5 * m.dpiX);
    QPoint t = tip(inPort(g, 1));
    // Approach from the left, where no other connector lies.
    QPoint at(t.x() - static_cast<int>(GetParam().fraction * radius), t.y());
    drag(centre(outPort(c, 1)), at);
    EXPECT_EQ(inPort(g, 1)->source != nullptr, GetParam().connects) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(Radius, AutoConnectTest,
                         ::testing::Values(RadiusCase{"half", 0.5, true}, RadiusCase{"inside", 0.97, true},
                                           RadiusCase{"outside", 1.05, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Any number the settings file holds gives a radius in pixels without
// overflow: nothing reached below zero, the largest radius far beyond one.
TEST(AutoConnectRadius, EveryStoredNumberGivesAUsableRadius) {
    ui::CanvasMetrics m;
    m.dpiX = 96;
    EXPECT_EQ(ui::autoConnectRadius(0.5, m), 48);
    EXPECT_EQ(ui::autoConnectRadius(0.0, m), 0);
    EXPECT_EQ(ui::autoConnectRadius(-1e9, m), 0);
    EXPECT_EQ(ui::autoConnectRadius(std::nan(""), m), 0);
    EXPECT_EQ(ui::autoConnectRadius(1e9, m), 1 << 30);
    EXPECT_EQ(ui::autoConnectRadius(HUGE_VAL, m), 1 << 30);
}

TEST_F(WiringTest, AutoConnectSkipsInputsThatAreTaken) {
    Node* c1 = place("const", {40, 40});
    Node* c2 = place("const", {40, 300});
    Node* g = place("gain", {500, 300});
    wireByDrag(c1, 1, g, 1);
    QPoint t = tip(inPort(g, 1));
    drag(centre(outPort(c2, 1)), t - QPoint(20, 0));
    EXPECT_EQ(inPort(g, 1)->source, outPort(c1, 1));
}

// Edge cases of wiring and routing, as a table.
TEST_F(WiringTest, ReleaseOnTheStartConnectorIsLikeEmptyCanvas) {
    Node* c = place("const", {40, 40});
    int beeps = testHost().beeps;
    press(centre(outPort(c, 1)));
    move(centre(outPort(c, 1)) + QPoint(30, 0));
    move(centre(outPort(c, 1)));
    release(centre(outPort(c, 1)));
    EXPECT_EQ(outPort(c, 1)->targets.curSize, 0);
    EXPECT_EQ(testHost().beeps, beeps + 1);
}

TEST_F(WiringTest, ForwardWireShorterThanTwiceItsOffsetJogsHalfTheDistanceFromTheMiddle) {
    Node* src = place("const", {40, 40});
    Node* g = place("gain", {0, 200});
    // Put the gain so that its input tip lies 4 pixels right of the output tip.
    QPoint s = tip(outPort(src, 1));
    QPoint d0 = tip(inPort(g, 1));
    ui::setBlockRect(g, ui::blockRect(g).translated(s.x() + 4 - d0.x(), 0));
    wireByDrag(src, 1, g, 1);
    ASSERT_EQ(inPort(g, 1)->source, outPort(src, 1));
    QPoint d = tip(inPort(g, 1));
    ASSERT_EQ(d.x() - s.x(), 4);
    // One output, source above: k = 1, offset 3 * dpiStep > half the distance (2).
    int a = 3 * m.dpiStep();
    ASSERT_GT(a, 2);
    int jog = s.x() + 2 + 2;  // middle plus half the distance, on the offset's side
    std::vector<QPoint> pts = view->wirePoints(inPort(g, 1));
    ASSERT_EQ(pts.size(), 5u);
    EXPECT_EQ(pts[0], QPoint(s.x() - 1, s.y()));
    EXPECT_EQ(pts[1], QPoint(jog, s.y()));
    EXPECT_EQ(pts[2], QPoint(jog, d.y()));
    EXPECT_EQ(pts[3], QPoint(d.x(), d.y()));
    EXPECT_EQ(pts[4], QPoint(d.x() + 2, d.y()));
}

TEST_F(WiringTest, BackwardWireAtTheSameHeightIsOneStraightSegmentBack) {
    Node* g = place("gain", {40, 100});
    Node* c = place("const", {400, 100});
    // Line the output up with the input's height.
    QPoint s = tip(outPort(c, 1)), d = tip(inPort(g, 1));
    ui::setBlockRect(c, ui::blockRect(c).translated(0, d.y() - s.y()));
    wireByDrag(c, 1, g, 1);
    ASSERT_EQ(inPort(g, 1)->source, outPort(c, 1));
    s = tip(outPort(c, 1));
    const ui::LevelFrame frame{currentCompound(), surface()->size(), false};
    std::vector<QPoint> pts = ui::plainWireRoute(inPort(g, 1), m, frame, false);
    ASSERT_EQ(pts.size(), 3u);
    for (const QPoint& p : pts) EXPECT_EQ(p.y(), s.y());
    EXPECT_EQ(pts.front().x(), s.x() - 1);
    EXPECT_EQ(pts.back().x(), d.x() + 2);
    // That line would run under both blocks: the wire is drawn around them,
    // between the same ends.
    std::vector<QPoint> drawn = view->wirePoints(inPort(g, 1));
    ASSERT_GE(drawn.size(), 4u);
    EXPECT_EQ(drawn.front(), pts.front());
    EXPECT_EQ(drawn.back(), pts.back());
    for (std::size_t i = 1; i + 1 < drawn.size(); ++i)
        for (Node* b : {g, c}) EXPECT_FALSE(ui::blockRect(b).contains(drawn[i], true)) << i;
}

TEST_F(WiringTest, BackwardWireAtDifferentHeightsDetoursAtMidHeight) {
    Node* g = place("gain", {40, 100});
    Node* c = place("const", {400, 300});
    wireByDrag(c, 1, g, 1);
    QPoint s = tip(outPort(c, 1)), d = tip(inPort(g, 1));
    std::vector<QPoint> pts = view->wirePoints(inPort(g, 1));
    ASSERT_EQ(pts.size(), 6u);
    int a = 3 * m.dpiStep() * 1;  // k = 1 of 1 (source below: k = 1 - 1 + 1)
    int mid = s.y() + (d.y() - s.y()) / 2;
    EXPECT_EQ(pts[1], QPoint(s.x() + a, s.y()));
    EXPECT_EQ(pts[2], QPoint(s.x() + a, mid));
    EXPECT_EQ(pts[3], QPoint(d.x() - a, mid));
    EXPECT_EQ(pts[4], QPoint(d.x() - a, d.y()));
}

TEST_F(WiringTest, WireBetweenConnectorsOfOneBlockIsMadeButNotDrawn) {
    Node* g = place("gain", {200, 100});
    ASSERT_EQ(connectWarts(outPort(g, 1), inPort(g, 1)), 1);
    EXPECT_TRUE(view->wirePoints(inPort(g, 1)).empty());
}

TEST_F(WiringTest, InsideAnOpenedCompoundItsOwnInputToOutputPassIsDrawn) {
    Node* c = place("Compound", {200, 100});
    ASSERT_NE(c, nullptr);
    ASSERT_TRUE(addInputConnector(c));
    ASSERT_TRUE(addOutputConnector(c));
    ASSERT_TRUE(openCompound(c));
    view->reloadLevel();
    // The compound's input acts as a source inside, its output as a sink.
    Wart* in = inPort(c, 1);
    Wart* out = outPort(c, 1);
    drag(centre(in), centre(out));
    ASSERT_EQ(out->source, in);
    std::vector<QPoint> pts = view->wirePoints(out);
    ASSERT_GE(pts.size(), 2u);
    EXPECT_EQ(pts.front().x(), tip(in).x() - 1);
    EXPECT_EQ(pts.back().x(), tip(out).x() + 2);
}

TEST_F(WiringTest, StraightWireModeDrawsOneSegment) {
    Node* c = place("const", {40, 40});
    Node* g = place("gain", {300, 200});
    wireByDrag(c, 1, g, 1);
    view->setStraightWires(true);
    std::vector<QPoint> pts = view->wirePoints(inPort(g, 1));
    ASSERT_EQ(pts.size(), 2u);
    EXPECT_EQ(pts[0], tip(outPort(c, 1)));
    EXPECT_EQ(pts[1], tip(inPort(g, 1)));
}

TEST_F(WiringTest, RightClickOnASummingInputFlipsItsSign) {
    Node* s = place("summingJunction", {200, 100});
    ASSERT_EQ(inPort(s, 2)->label, '+');
    rightClick(centre(inPort(s, 2)));
    EXPECT_EQ(inPort(s, 2)->label, '-');
    EXPECT_EQ(inPort(s, 1)->label, '+');
    rightClick(centre(inPort(s, 2)));
    EXPECT_EQ(inPort(s, 2)->label, '+');
}

}  // namespace
}  // namespace dvx::test
