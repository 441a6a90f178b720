// Which blocks have a view: exactly the members of the level shown. The
// core repaints a display or light block during a run only when it has one.
#include "canvas_fixture.h"
#include "app/command_table.h"
#include "model/util/command_numbers.h"
#include "engine/sim_settings.h"
#include "files/diagram_reader.h"
#include "model/compound.h"

namespace dvx::test {
namespace {

using ViewsTest = CanvasTest;

bool allConnectorsMarked(const Node* b, bool shown) {
    bool ok = true;
    auto one = [&](const Wart* w) { ok = ok && ((w->window != 0) == shown); };
    if (b->control) one(b->control);
    for (int i = 1; i <= b->inputs.curSize; ++i) one(inPort(const_cast<Node*>(b), i));
    for (int i = 1; i <= b->outputs.curSize; ++i) one(outPort(const_cast<Node*>(b), i));
    return ok;
}

TEST_F(ViewsTest, OnlyMembersOfTheShownLevelHaveViews) {
    std::string path = std::string(DRAVEX_SOURCE_DIR) + "/examples/compound_model.dvx";
    ASSERT_EQ(loadDiagram(path.c_str(), false), 1);
    view->reloadLevel();
    Node* compound = nullptr;
    for (int i = 0; i < memberCount(); ++i) {
        Node* b = static_cast<Node*>(currentMemberList()->items[i]);
        if (b->kind == kKindCompound) compound = b;
    }
    ASSERT_NE(compound, nullptr);
    const List& all = globalNodes();
    auto check = [&](const Node* level, const char* when) {
        for (int i = 0; i < all.curSize; ++i) {
            const Node* b = static_cast<const Node*>(all.items[i]);
            bool shown = b->parent == level;
            EXPECT_EQ(b->window != 0, shown) << when << ": block " << b->id;
            EXPECT_TRUE(allConnectorsMarked(b, shown || (b == level && b != rootCompound()))) << when << ": block " << b->id;
        }
    };
    check(rootCompound(), "top level");
    doubleClick(bodyPoint(compound));
    ASSERT_EQ(currentCompound(), compound);
    check(compound, "compound open");
    rightClick(QPoint(view->surface()->width() / 2, view->surface()->height() - 30));
    ASSERT_EQ(currentCompound(), rootCompound());
    check(rootCompound(), "back at the top");
}

TEST_F(ViewsTest, ADisplayBlockIsRepaintedDuringARunAsItsInputChanges) {
    Node* ramp = place("ramp", QPoint(40, 40));
    Node* shown = place("display", QPoint(300, 40));
    wireByDrag(ramp, 1, shown, 1);
    ASSERT_EQ(inPort(shown, 1)->source, outPort(ramp, 1));
    EXPECT_NE(shown->window, 0);
    simSettings().startTime = 0;
    simSettings().endTime = 0.5;
    simSettings().stepSize = 0.1;
    testHost().blockInvalidations = 0;
    dispatchCommand(kCmdGo);
    // A ramp changes at every step: the display is repainted at least once
    // per step, and ends showing the ramp's last value.
    EXPECT_GE(testHost().blockInvalidations, 5);
    ASSERT_NE(shown->params, nullptr);
    EXPECT_NEAR(shown->params[0], 0.5, 1e-9);
}

}  // namespace
}  // namespace dvx::test
