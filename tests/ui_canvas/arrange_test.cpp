// Align and distribute: nothing lined blocks up before, so diagrams were
// tidied a pixel at a time by hand. The selected blocks line up on the
// selection's edge or centre line, or are spaced evenly between the two
// outermost; blocks outside the selection stay.
#include "canvas_fixture.h"
#include "model/history.h"
#include "model/names.h"

namespace dvx::test {
namespace {

class ArrangeTest : public CanvasTest {
protected:
    void SetUp() override {
        CanvasTest::SetUp();
        // Four blocks of three widths and two heights, not in line.
        blocks = {place("gain", {300, 60}), place("summingJunction", {90, 210}), place("const", {520, 150}),
                  place("transferFunction", {200, 330})};
        other = place("gain", {700, 500});
        for (Node* b : blocks) selectBlock(b);
        for (Node* b : blocks) before.push_back(ui::blockRect(b));
        otherAt = ui::blockRect(other);
    }
    std::vector<Node*> blocks;
    std::vector<QRect> before;
    Node* other = nullptr;
    QRect otherAt;
};

struct AlignCase {
    const char* name;
    ui::Align how;
};

class AlignTest : public ArrangeTest, public ::testing::WithParamInterface<AlignCase> {};

TEST_P(AlignTest, SelectedBlocksLineUpAndKeepTheirOtherCoordinate) {
    const AlignCase& c = GetParam();
    // The selection's box, from the rectangles before (right and bottom
    // exclusive).
    int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
    for (const QRect& r : before) {
        left = std::min(left, r.left());
        top = std::min(top, r.top());
        right = std::max(right, r.left() + r.width());
        bottom = std::max(bottom, r.top() + r.height());
    }
    ASSERT_TRUE(view->alignSelection(c.how));
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        SCOPED_TRACE(nameWithId(blocks[i]));
        const QRect r = ui::blockRect(blocks[i]), was = before[i];
        EXPECT_EQ(r.size(), was.size());
        switch (c.how) {
        case ui::Align::Left: EXPECT_EQ(r.left(), left); break;
        case ui::Align::Right: EXPECT_EQ(r.left() + r.width(), right); break;
        case ui::Align::Centre: EXPECT_LE(std::abs(2 * r.left() + r.width() - (left + right)), 1); break;
        case ui::Align::Top: EXPECT_EQ(r.top(), top); break;
        case ui::Align::Bottom: EXPECT_EQ(r.top() + r.height(), bottom); break;
        case ui::Align::Middle: EXPECT_LE(std::abs(2 * r.top() + r.height() - (top + bottom)), 1); break;
        }
        const bool horizontal = c.how == ui::Align::Left || c.how == ui::Align::Centre || c.how == ui::Align::Right;
        if (horizontal) EXPECT_EQ(r.top(), was.top());
        else EXPECT_EQ(r.left(), was.left());
    }
    EXPECT_EQ(ui::blockRect(other), otherAt);
    EXPECT_TRUE(diagramModified());
    if (const QByteArray dir = qgetenv("DRAVEX_RENDER_DIR"); !dir.isEmpty())
        view->grab().save(QString::fromLocal8Bit(dir) + "/align-" + c.name + ".png");
}

INSTANTIATE_TEST_SUITE_P(Edges, AlignTest,
                         ::testing::Values(AlignCase{"left", ui::Align::Left}, AlignCase{"centre", ui::Align::Centre},
                                           AlignCase{"right", ui::Align::Right}, AlignCase{"top", ui::Align::Top},
                                           AlignCase{"middle", ui::Align::Middle},
                                           AlignCase{"bottom", ui::Align::Bottom}),
                         [](const auto& info) { return std::string(info.param.name); });

// Even spacing: the outermost two stay, the spaces between neighbours
// differ by at most a pixel, the order along the axis is kept.
TEST_F(ArrangeTest, DistributeSpacesTheSelectionEvenly) {
    for (Qt::Orientation along : {Qt::Horizontal, Qt::Vertical}) {
        SCOPED_TRACE(along == Qt::Horizontal ? "horizontal" : "vertical");
        const bool h = along == Qt::Horizontal;
        auto lead = [h](const QRect& r) { return h ? r.left() : r.top(); };
        auto size = [h](const QRect& r) { return h ? r.width() : r.height(); };
        std::vector<std::pair<QRect, Node*>> was;
        for (Node* b : blocks) was.emplace_back(ui::blockRect(b), b);
        std::sort(was.begin(), was.end(), [&](const auto& a, const auto& b) { return lead(a.first) < lead(b.first); });
        ASSERT_TRUE(view->distributeSelection(along));
        std::vector<int> spaces;
        for (std::size_t i = 0; i < was.size(); ++i) {
            const QRect r = ui::blockRect(was[i].second);
            EXPECT_EQ(r.size(), was[i].first.size());
            // The other coordinate stays.
            EXPECT_EQ(h ? r.top() : r.left(), h ? was[i].first.top() : was[i].first.left());
            if (i == 0 || i + 1 == was.size()) {
                EXPECT_EQ(r.topLeft(), was[i].first.topLeft());
            }
            if (i > 0) {
                const QRect p = ui::blockRect(was[i - 1].second);
                spaces.push_back(lead(r) - (lead(p) + size(p)));
            }
        }
        const auto [lo, hi] = std::minmax_element(spaces.begin(), spaces.end());
        EXPECT_LE(*hi - *lo, 1);
        EXPECT_EQ(ui::blockRect(other), otherAt);
    }
}

// Too few blocks for the command: a beep, nothing moves.
TEST_F(ArrangeTest, TooFewSelectedBlocksBeep) {
    deselectAll();
    selectBlock(blocks[0]);
    int beeps = testHost().beeps;
    EXPECT_FALSE(view->alignSelection(ui::Align::Left));
    selectBlock(blocks[1]);
    EXPECT_FALSE(view->distributeSelection(Qt::Horizontal));
    EXPECT_EQ(testHost().beeps, beeps + 2);
    for (std::size_t i = 0; i < blocks.size(); ++i) EXPECT_EQ(ui::blockRect(blocks[i]), before[i]);
}

}  // namespace
}  // namespace dvx::test

namespace dvx::test {
namespace {

// Align and the end of a group drag go through one placing step, which is
// one step of the edit history: Undo puts every aligned block back, Redo
// lines them up again, and the step is named after the command.
TEST_F(ArrangeTest, AlignIsOneStepThatUndoAndRedoTakeBackAndRedo) {
    startHistory();
    if (!historyRecording()) GTEST_SKIP() << "no history hooks in this program";
    ASSERT_TRUE(view->alignSelection(ui::Align::Top));
    std::vector<QRect> aligned;
    for (Node* b : blocks) aligned.push_back(ui::blockRect(b));
    EXPECT_EQ(undoName(), "Align");
    ASSERT_TRUE(undoEdit());
    for (std::size_t i = 0; i < blocks.size(); ++i) EXPECT_EQ(ui::blockRect(blocks[i]), before[i]) << i;
    EXPECT_EQ(ui::blockRect(other), otherAt);
    ASSERT_TRUE(redoEdit());
    for (std::size_t i = 0; i < blocks.size(); ++i) EXPECT_EQ(ui::blockRect(blocks[i]), aligned[i]) << i;
    stopHistory();
}

}  // namespace
}  // namespace dvx::test
