// The current-diagram state: derived file names, the title and the status
// field refresh.
#include <deque>

#include "model/blocks.h"
#include "model/catalogue/catalogue.h"
#include "model/compound.h"
#include "model/selection.h"
#include "model/tree.h"
#include "shell_fixture.h"

namespace dvx::test {
namespace {

// Checks what the shell derives from its current-diagram state: file names with another extension,
// the window title, and which status fields are redrawn. The title tests build nested compounds
// through the selection and compare what the view received with what the shell computes. The last
// tests need no diagram: they read the status field table and the time calculation directly.
struct DerivedCase {
    const char* name;
    const char* extension;
    const char* derived;
};

// Just the part after the last dot is replaced, so "a.b.dvx" keeps "a.b". A trailing dot is not
// doubled, and the dot in the folder "run.v2" does not count as an extension.
const DerivedCase kDerivedCases[] = {
    {"model.dvx", ".c", "model.c"},
    {"Diagram1", ".c", "Diagram1.c"},
    {"a.b.dvx", ".dat", "a.b.dat"},
    {"model.", ".c", "model.c"},
    {"/home/user/run.v2/model", ".c", "/home/user/run.v2/model.c"},
    {"/home/user/run.v2/model.dvx", ".m", "/home/user/run.v2/model.m"},
};

class DerivedFileName : public ShellTest, public ::testing::WithParamInterface<DerivedCase> {};

TEST_P(DerivedFileName, ReplacesTheExtensionOrAppendsIt) {
    const DerivedCase& c = GetParam();
    EXPECT_EQ(deriveFileName(c.name, c.extension), c.derived);
    shellState().currentFileName = c.name;
    // The form with one argument works on the current file name and must agree with the explicit
    // form.
    EXPECT_EQ(deriveFileName(c.extension), c.derived);
}

INSTANTIATE_TEST_SUITE_P(Table, DerivedFileName, ::testing::ValuesIn(kDerivedCases));

TEST_F(ShellTest, FreshStateIsAnUnmodifiedDiagram1) {
    EXPECT_EQ(currentFileName(), "Diagram1");
    EXPECT_FALSE(diagramModified());
    setDiagramModified(true);
    EXPECT_TRUE(diagramModified());
    setDiagramModified(false);
    EXPECT_FALSE(diagramModified());
}

TEST_F(ShellTest, TitleShowsTheNameAndTheOpenCompoundPath) {
    // Names each new compound from the list.
    struct NamingView : ScriptedView {
        // Used in order of creation: the first compound becomes valve, the second plant. A third
        // would find the deque empty, so add a name before creating more.
        std::deque<std::string> names{"valve", "plant"};
        bool askCompoundName(Node* compound) override {
            setBlockName(compound, names.front().c_str());
            names.pop_front();
            return true;
        }
    } titleView;
    setView(&titleView);
    updateTitle();
    ASSERT_EQ(titleView.titles.size(), 1u);
    EXPECT_EQ(titleView.titles.back(), "Dravex-Diagram1");
    EXPECT_EQ(currentTitle(), titleView.titles.back());

    selectBlock(createBlockOfType(findBlockType("gain"), 10, 10));
    Node* valve = createCompoundFromSelection();
    // Empties the selection so that plant is built from valve alone, which puts valve inside it.
    deselectAll();
    selectBlock(valve);
    Node* plant = createCompoundFromSelection();
    ASSERT_TRUE(valve && plant);
    shellState().currentFileName = "/tmp/m.dvx";
    // The outer compound is opened first, and the title lists the path in that order: "::" after
    // the file name, then "plant.valve".
    ASSERT_TRUE(openCompound(plant));
    ASSERT_TRUE(openCompound(valve));
    EXPECT_EQ(titleView.titles.back(), "Dravex-/tmp/m.dvx::plant.valve");

    closeAllCompounds();
    // With no file name and no open compound, the title is the bare program name without a dash.
    shellState().currentFileName.clear();
    EXPECT_EQ(titleText(), "Dravex");
}

TEST_F(ShellTest, StatusFieldIsRefreshedOnlyWhileTheBarIsShown) {
    updateStatusField(kStatusTime);
    EXPECT_TRUE(host().invalidatedFields.empty());
    // The bar is hidden in the fresh state, so the earlier call left no trace; setting this bit
    // lets the same call through.
    shellState().viewFlags |= kViewStatusBar;
    updateStatusField(kStatusTime);
    updateStatusField(kStatusBlocks);
    EXPECT_EQ(host().invalidatedFields, (std::vector<int>{kStatusTime, kStatusBlocks}));
}

}  // namespace
}  // namespace dvx::test

#include "app/status_bar.h"

namespace dvx::test {
namespace {

TEST_F(ShellTest, StatusFieldsAreInKindOrderWithTheirSamples) {
    // Each entry's kind equals its index, so a field can be looked up by its kind; a new field has
    // to be inserted at its matching position.
    for (int kind = 0; kind < kStatusFieldCount; ++kind)
        EXPECT_EQ(statusFieldLayout(kind).kind, kind);
    EXPECT_STREQ(statusFieldLayout(kStatusRange).widthSample, "00.0000 : 00.0000 ");
    EXPECT_EQ(statusFieldLayout(kStatusRange).alignment, FieldAlignment::kCentred);
    EXPECT_STREQ(statusFieldLayout(kStatusMethod).label, "");
    EXPECT_STREQ(statusFieldLayout(kStatusTime).label, "Time ");
}

TEST_F(ShellTest, TimeFieldNeverShowsATimeBeforeTheStart) {
    // The arguments act as start, current time and step, and the result is the time less one step,
    // held at the start. So 1.0 with step 0.25 gives 0.75, while 2.05 with step 0.1 would give
    // 1.95 and is raised to 2.0.
    EXPECT_EQ(statusTimeValue(0.0, 0.0, 0.1), 0.0);
    EXPECT_DOUBLE_EQ(statusTimeValue(0.0, 1.0, 0.25), 0.75);
    EXPECT_EQ(statusTimeValue(2.0, 2.05, 0.1), 2.0);
}

}  // namespace
}  // namespace dvx::test
