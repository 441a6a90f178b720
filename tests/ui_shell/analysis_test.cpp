// The linear-analysis library: a small test library loaded with dlopen at
// start-up adds its menu as the fifth menu, follows the menu rule, is
// offered the commands nothing else handles, opens the analysis dialogs
// through the program's export, and receives the connectors the pick tool
// (command 234) finds and the discarded selections.
#include <dlfcn.h>

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "model/util/command_numbers.h"
#include "dravex_analysis.h"
#include "engine/execution_lists.h"
#include "engine/walktree/order.h"
#include "model/selection.h"
#include "model/wart_lookup.h"
#include "ui/canvas/level_view.h"
#include "ui/shell/analysis_library.h"
#include "ui/shell/diagram_area.h"
#include "window_fixture.h"

namespace dvx::test {
namespace {

// Runs the window with the probe library attached and compares what the program did with what the
// probe recorded. The fixture loads the library through the program's own loader, then looks up
// two functions in that same loaded copy, so the tests read the very statics the program's calls
// change. Data goes both ways: menu items and canvas presses reach the probe as commands and
// callbacks, and the probe's dialogs write the user's answers back into its data block. Counters
// are compared with a value taken earlier in the test, not with zero. The last test uses the plain
// window fixture to show the behaviour with no library.
class AnalysisTest : public WindowTest {
protected:
    void beforeShow() override {
        setenv("DRAVEX_ANALYSIS_LIBRARY", ANALYSIS_PROBE_PATH, 1);
        ASSERT_TRUE(ui::loadAnalysisLibrary(*window));
        // RTLD_NOLOAD yields a handle only when the library is already in memory, so null here
        // means the loader above did not map this path. The handle adds a reference, which the
        // dlclose below gives back; the program's own reference keeps the looked-up addresses
        // valid.
        void* self = ::dlopen(ANALYSIS_PROBE_PATH, RTLD_NOW | RTLD_NOLOAD);
        ASSERT_NE(self, nullptr);
        count_ = reinterpret_cast<int (*)(const char*)>(::dlsym(self, "ProbeCount"));
        data_ = reinterpret_cast<const DvxAnalyzeDialogData* (*)()>(::dlsym(self, "ProbeDialogData"));
        ::dlclose(self);
        ASSERT_NE(count_, nullptr);
    }
    void TearDown() override {
        // count_ and data_ point into the library, so neither may be called after this.
        ui::unloadAnalysisLibrary();
        WindowTest::TearDown();
    }
    int count(const char* what) const { return count_(what); }
    const DvxAnalyzeDialogData& data() const { return *data_(); }
    // Finds an item by the object name "command" plus its number, for example "command206", and
    // gives null when the menu has no such item.
    QAction* analysisItem(int command) const {
        for (QAction* a : window->analysisMenu()->actions())
            if (a->objectName() == QString("command%1").arg(command)) return a;
        return nullptr;
    }

private:
    // Set in beforeShow and valid until TearDown unloads the library.
    int (*count_)(const char*) = nullptr;
    const DvxAnalyzeDialogData* (*data_)() = nullptr;
};

TEST_F(AnalysisTest, MenuIsTheFifthWithItsHelpTexts) {
    QStringList titles;
    for (QAction* a : window->menuBar()->actions()) titles << a->text();
    EXPECT_EQ(titles, QStringList({"&File", "&Edit", "&Simulate", "&Blocks", "&Analyze", "&View", "&Help"}));
    EXPECT_TRUE(analysisMenuAdded());
    ASSERT_NE(analysisItem(206), nullptr);
    // The probe passes just a text and a number for each item, so this help text has to come from
    // the program.
    EXPECT_EQ(analysisItem(206)->statusTip(),
              QString("Generate an ABCD state-space linearization of the selected system"));
    EXPECT_EQ(analysisItem(246)->statusTip(), QString("Set round-off limits"));
}

// Enabled only while the diagram is ordered, no run is active and a block
// is selected.
TEST_F(AnalysisTest, MenuRule) {
    struct Case {
        bool ordered, selected, running, enabled;
    };
    // Columns are ordered, selected, running, enabled. The fourth row meets all three conditions;
    // the fifth differs from it by the active run alone and must grey the menu.
    const Case cases[] = {{false, false, false, false}, {true, false, false, false}, {false, true, false, false},
                          {true, true, false, true},    {true, true, true, false}};
    ASSERT_TRUE(openDiagramFile(example("tank.dvx")));
    Node* first = static_cast<Node*>(globalNodes().items[0]);
    for (const Case& c : cases) {
        if (c.ordered) order(false);
        else clearExecutionLists();
        if (c.selected) selectBlock(first);
        else deselectAll();
        // The flag is set directly, without a simulation, so the menus have to be refreshed by
        // hand before the check.
        runState().active = c.running;
        window->refreshMenus();
        EXPECT_EQ(window->analysisMenu()->menuAction()->isEnabled(), c.enabled)
            << c.ordered << c.selected << c.running;
    }
    // The last row leaves the run marked active; this clears it before teardown.
    runState().active = false;
}

// The rule as a user meets it: a rubber band over a block after a run
// enables the menu, a click on empty canvas (the selection goes) greys it.
TEST_F(AnalysisTest, MenuFollowsTheSelectionOnTheCanvas) {
    ASSERT_TRUE(openDiagramFile(example("tank.dvx")));
    window->commandDone();
    // Ordering the diagram stands in for the run, leaving the selection as the one condition still
    // unmet.
    order(false);
    deselectAll();
    window->refreshMenus();
    ASSERT_FALSE(window->analysisMenu()->menuAction()->isEnabled());
    ui::LevelView* view = window->diagramArea()->levelView();
    QWidget* surface = view->surface();
    const Node* first = static_cast<Node*>(globalNodes().items[0]);
    // Both corners lie 4 pixels outside the block. The press must land on empty canvas to start a
    // rubber band, which the blockAt check confirms, and the band must enclose the whole block.
    const QPoint from(first->rect.left - 4, first->rect.top - 4);
    const QPoint to(first->rect.right + 4, first->rect.bottom + 4);
    ASSERT_EQ(view->blockAt(from), nullptr);
    QTest::mousePress(surface, Qt::LeftButton, Qt::NoModifier, from);
    QTest::mouseMove(surface, to);
    QTest::mouseRelease(surface, Qt::LeftButton, Qt::NoModifier, to);
    ASSERT_EQ(selectionSize(), 1);
    // No refreshMenus call comes before this check or the one after the click: the canvas gestures
    // themselves must bring the menu up to date.
    EXPECT_TRUE(window->analysisMenu()->menuAction()->isEnabled());
    QTest::mouseClick(surface, Qt::LeftButton, Qt::NoModifier, QPoint(600, 500));
    ASSERT_EQ(selectionSize(), 0);
    EXPECT_FALSE(window->analysisMenu()->menuAction()->isEnabled());
}

TEST_F(AnalysisTest, UnhandledCommandsAreOfferedToTheLibrary) {
    const int before = count("commands");
    analysisItem(245)->trigger();
    EXPECT_EQ(count("lastCommand"), 245);
    // The answer is arranged before the command runs, because the box is modal. The probe returns
    // 1 for 245 and 0 for 9999, so the second command is the one that ends in the message, though
    // both are counted.
    auto seen = answerNextBox("OK");
    window->runCommand(9999);
    EXPECT_EQ(count("lastCommand"), 9999);
    EXPECT_EQ(count("commands"), before + 2);
    EXPECT_EQ(seen->text, QString("Command (9999) not implemented"));
}

TEST_F(AnalysisTest, LinearizeDialogThroughTheExport) {
    // The handler must be in place before the trigger, since the dialog is modal. It first checks
    // the values the probe put in, then changes both, so the later checks prove that OK copies the
    // fields back.
    auto seen = whenModalOpens([](QWidget* d) {
        EXPECT_EQ(d->windowTitle(), QString("System Linearization"));
        EXPECT_EQ(d->findChild<QLineEdit*>("field101")->text(), QString("lin.m"));
        EXPECT_TRUE(d->findChild<QRadioButton*>("radio207")->isChecked());
        d->findChild<QLineEdit*>("field101")->setText("plant.m");
        d->findChild<QRadioButton*>("radio208")->setChecked(true);
        d->findChild<QPushButton*>("ok")->click();
    });
    analysisItem(206)->trigger();
    EXPECT_EQ(seen->objectName, QString("LINEARIZE"));
    EXPECT_EQ(count("dialogResult"), DVX_IDOK);
    EXPECT_STREQ(data().resultFile, "plant.m");
    EXPECT_EQ(data().outputSelection, 208);
}

struct NumberDialogCase {
    int command;
    const char* name;
    const char* title;
    int ids[3];
};

TEST_F(AnalysisTest, NumberDialogsReadTheirFields) {
    const NumberDialogCase cases[] = {
        {235, "ANL_OPTIONS", "Frequency Range Options", {102, 103, 104}},
        {246, "ANL_PREFERENCES", "Analyze Preferences", {200, 201, 202}},
    };
    for (const NumberDialogCase& c : cases) {
        // The fields get 0.5, 1.5 and 2.5, which differ from the probe's presets. The probe also
        // resets the values before each dialog, so numbers left by the first case cannot satisfy
        // the second.
        auto seen = whenModalOpens([&c](QWidget* d) {
            for (int i = 0; i < 3; ++i)
                d->findChild<QLineEdit*>(QString("field%1").arg(c.ids[i]))->setText(QString::number(i + 0.5));
            d->findChild<QPushButton*>("ok")->click();
        });
        analysisItem(c.command)->trigger();
        EXPECT_EQ(seen->objectName, QString(c.name));
        EXPECT_EQ(seen->text, QString(c.title));
        EXPECT_EQ(count("dialogResult"), DVX_IDOK);
        for (int i = 0; i < 3; ++i) EXPECT_DOUBLE_EQ(data().values[i], i + 0.5) << c.name;
    }
}

// The pick button closes LINEARIZE with 234 and arms the tool; each press
// on a connector goes to the library, a press on nothing ends the tool.
TEST_F(AnalysisTest, PickToolHandsConnectorsToTheLibrary) {
    ASSERT_TRUE(openDiagramFile(example("tank.dvx")));
    window->diagramArea()->reload();
    QCoreApplication::processEvents();
    whenModalOpens([](QWidget* d) { d->findChild<QPushButton*>("button234")->click(); });
    analysisItem(206)->trigger();
    EXPECT_EQ(count("dialogResult"), 234);
    // The probe merely stores the result 234, so arming the tool is the program's work, checked
    // once its posted commands have been dispatched.
    qtHost->dispatchPostedCommands();
    ui::LevelView* view = window->diagramArea()->levelView();
    EXPECT_EQ(view->tool(), ui::Tool::LinearizationPick);

    const int before = count("picked");
    Node* gain = static_cast<Node*>(globalNodes().items[2]);   // N.3, a gain
    // One input and one output are pressed. The probe counts a call only if the connector is not
    // null and the flag is 1, so a rise of two confirms both arguments as well.
    for (Wart* w : {inputWart(gain, 1), outputWart(gain, 1)}) {
        QTest::mouseClick(view->surface(), Qt::LeftButton, Qt::NoModifier, view->connectorTip(w));
        EXPECT_EQ(view->tool(), ui::Tool::LinearizationPick);
    }
    EXPECT_EQ(count("picked"), before + 2);
    // A point 5 pixels in from the bottom right corner serves as the empty spot.
    QTest::mouseClick(view->surface(), Qt::LeftButton, Qt::NoModifier, QPoint(view->surface()->width() - 5, view->surface()->height() - 5));
    EXPECT_EQ(view->tool(), ui::Tool::Pointer);
    EXPECT_EQ(count("picked"), before + 2);
}

TEST_F(AnalysisTest, DiscardedSelectionIsReported) {
    ASSERT_TRUE(openDiagramFile(example("tank.dvx")));
    // Taken after the file is opened, so a discard reported during opening would not be counted.
    const int before = count("discarded");
    selectBlock(static_cast<Node*>(globalNodes().items[0]));
    deselectAll();
    EXPECT_EQ(count("discarded"), before + 1);
}

TEST_F(WindowTest, WithoutTheLibraryNoMenuAndNothingOffered) {
    EXPECT_FALSE(ui::loadAnalysisLibrary(*window));
    EXPECT_EQ(window->analysisMenu(), nullptr);
    EXPECT_FALSE(analysisMenuAdded());
    auto seen = answerNextBox("OK");
    // The probe would accept 243 without a box; with no library the same command ends in the
    // message.
    window->runCommand(243);
    EXPECT_EQ(seen->text, QString("Command (243) not implemented"));
}

}  // namespace
}  // namespace dvx::test
