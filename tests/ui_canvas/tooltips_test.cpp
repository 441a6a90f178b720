// Tooltips over the canvas: a block tells its type, name and parameters; a
// connector or a wire tells which it is, and once a run has gone its
// signal's last value, here a constant times a gain worked out by hand.
#include <QHelpEvent>
#include <QToolTip>

#include "canvas_fixture.h"
#include "app/command_table.h"
#include "model/util/command_numbers.h"
#include "engine/sim_settings.h"
#include "model/blocks.h"
#include "model/catalogue/block_params.h"
#include "ui/canvas/canvas_tooltips.h"

namespace dvx::test {
namespace {

// Each test places blocks, then compares the text a real hover event brings up with an exact
// string. The two helpers supply the hover itself and a point that lies on a wire rather than on a
// connector.
class TooltipsTest : public CanvasTest {
protected:
    // The tooltip the canvas shows for a hover at p.
    QString hover(QPoint p) {
        // The event carries the same point in widget and in screen coordinates. sendEvent returns
        // only once the event is handled, so the tooltip can be read straight after it.
        QHelpEvent e(QEvent::ToolTip, p, surface()->mapToGlobal(p));
        QApplication::sendEvent(surface(), &e);
        // With no tooltip up the result is an empty string, so a missing tooltip fails the
        // comparison with any expected text.
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    }
    // A point on the wire ending at `input`, half way along its longest leg.
    QPoint onWire(const Wart* input) const {
        const std::vector<QPoint> route = view->wirePoints(input);
        EXPECT_GE(route.size(), 2u);
        // A leg is named by the index of its end point, so leg 1 runs from point 0 to point 1. On
        // equal lengths the earlier leg stays.
        std::size_t best = 1;
        for (std::size_t i = 1; i < route.size(); ++i)
            if ((route[i] - route[i - 1]).manhattanLength() > (route[best] - route[best - 1]).manhattanLength())
                best = i;
        // A leg from (10,20) to (50,20) gives (30,20), well clear of its corners.
        return (route[best] + route[best - 1]) / 2;
    }
};

TEST_F(TooltipsTest, BlockShowsTypeNameAndParameters) {
    Node* limit = place("limit", QPoint(60, 60));
    ASSERT_TRUE(storeSetValue(limit, 0, -2.5));
    ASSERT_TRUE(storeSetValue(limit, 1, 7));
    Node* sine = place("sinusoid", QPoint(60, 160));
    // Only this block is given a name, so only its text has a Name line.
    setBlockName(sine, "drive");
    Node* plus = place("summingJunction", QPoint(260, 60));
    struct Case {
        Node* block;
        const char* text;
    } cases[] = {
        {limit, "Type: limit\nLower Bound: -2.5\nUpper Bound: 7"},
        {sine, "Type: sinusoid\nName: drive\nTime Delay(sec): 0\nFrequency (rad/sec): 1\nAmplitude: 1"},
        {plus, "Type: summingJunction"},
    };
    // The text is checked directly and then through a hover; if only the second fails, look at
    // event handling or at which block is found under the point.
    for (const Case& c : cases) {
        EXPECT_EQ(ui::blockToolTip(c.block).toStdString(), c.text);
        EXPECT_EQ(hover(bodyPoint(c.block)).toStdString(), c.text);
    }
    EXPECT_EQ(ui::canvasToolTip(*view, QPoint(surface()->width() - 5, surface()->height() - 5)), QString());
}

TEST_F(TooltipsTest, ConnectorsAndWiresShowTheirSignalAfterARun) {
    Node* value = place("const", QPoint(40, 60));
    Node* gain = place("gain", QPoint(220, 60));
    Node* shown = place("display", QPoint(420, 60));
    ASSERT_TRUE(storeSetValue(value, 0, 2));
    ASSERT_TRUE(storeSetValue(gain, 0, 3));
    wireByDrag(value, 1, gain, 1);
    wireByDrag(gain, 1, shown, 1);
    ASSERT_EQ(inPort(gain, 1)->source, outPort(value, 1));
    ASSERT_EQ(inPort(shown, 1)->source, outPort(gain, 1));

    const Wart* gainIn = inPort(gain, 1);
    const Wart* gainOut = outPort(gain, 1);
    const Wart* shownIn = inPort(shown, 1);
    struct Where {
        QPoint at;
        const char* before;
        const char* after;
    };
    // The constant 2 reaches the gain's input and 2 * 3 = 6 leaves it. A wire shows the value of
    // the output it starts from.
    const Where places[] = {
        {centre(gainIn), "Input 1 of gain", "Input 1 of gain\nValue: 2"},
        {centre(gainOut), "Output 1 of gain", "Output 1 of gain\nValue: 6"},
        {onWire(gainIn), "Wire from output 1 of const to input 1 of gain",
         "Wire from output 1 of const to input 1 of gain\nValue: 2"},
        {onWire(shownIn), "Wire from output 1 of gain to input 1 of display",
         "Wire from output 1 of gain to input 1 of display\nValue: 6"},
    };
    // This pass must come before the run, while there is no Value line yet.
    for (const Where& w : places) EXPECT_EQ(hover(w.at).toStdString(), w.before);

    // Both signals are constant, so the expected values do not depend on the number of steps.
    simSettings().startTime = 0;
    simSettings().endTime = 0.3;
    simSettings().stepSize = 0.1;
    dispatchCommand(kCmdGo);
    ASSERT_TRUE(ui::signalsHoldRunValues());
    for (const Where& w : places) EXPECT_EQ(hover(w.at).toStdString(), w.after);
}

}  // namespace
}  // namespace dvx::test
