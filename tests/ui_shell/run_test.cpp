// A run in the window: F5 starts it, the menus are greyed while it runs,
// the window keeps repainting, Exit is refused, and the control panel's
// Stop ends it; the panel's buttons follow the run.
#include <QDir>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>
#include <QPushButton>
#include <QStatusBar>

#include "model/util/command_numbers.h"
#include "ui/canvas/level_view.h"
#include "ui/shell/control_panel.h"
#include "ui/shell/diagram_area.h"
#include "ui/shell/status_fields.h"
#include "window_fixture.h"

namespace dvx::test {
namespace {

class PaintCounter : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) ++paints;
        return false;
    }
};

// Opens the oscillator and makes its run last until it is stopped.
class RunTest : public WindowTest {
protected:
    void openEndlessDiagram() {
        ASSERT_TRUE(openDiagramFile(example("tank.dvx")));
        simSettings().endTime = 1e4;
        simSettings().stepSize = 1e-3;
        window->diagramArea()->reload();
    }
};

TEST_F(RunTest, F5RunsStopFromPanelWhileWindowRepaintsAndExitIsRefused) {
    openEndlessDiagram();
    trigger(kCmdControlPanel);
    ui::ControlPanel* panel = window->controlPanel();
    ASSERT_TRUE(panel->isVisible());
    EXPECT_TRUE(item(kCmdControlPanel)->isChecked());

    PaintCounter counter;
    QWidget* canvas = window->diagramArea()->levelView()->viewport();
    canvas->installEventFilter(&counter);

    struct During {
        bool fileGreyed = false, viewGreyed = false, helpGreyed = false, blocksGreyed = false;
        bool goGreyed = false, continueGreyed = false, setupGreyed = false, stopEnabled = false;
        bool editMenuEnabled = false, panelStopEnabled = false, panelGoEnabled = true;
        bool stillOpenAfterClose = false, quitRequested = true;
        int paintsBefore = 0, paintsAfter = 0;
        double timeAtStop = 0;
    } during;

    QTimer::singleShot(30, [&] {
        during.fileGreyed = !window->fileMenu()->menuAction()->isEnabled();
        during.viewGreyed = !window->viewMenu()->menuAction()->isEnabled();
        during.helpGreyed = !window->helpMenu()->menuAction()->isEnabled();
        during.blocksGreyed = !window->blocksMenu()->menuAction()->isEnabled();
        during.goGreyed = !item(kCmdGo)->isEnabled();
        during.continueGreyed = !item(kCmdContinue)->isEnabled();
        during.setupGreyed = !item(kCmdSimulationSetup)->isEnabled();
        during.stopEnabled = item(kCmdStop)->isEnabled();
        during.editMenuEnabled = window->editMenu()->menuAction()->isEnabled();
        during.panelStopEnabled = panel->button(kCmdStop)->isEnabled();
        during.panelGoEnabled = panel->button(kCmdGo)->isEnabled();
        window->close();
        during.stillOpenAfterClose = window->isVisible();
        during.quitRequested = shellState().quitRequested;
        during.paintsBefore = counter.paints;
        canvas->update();
        QTimer::singleShot(30, [&] {
            during.paintsAfter = counter.paints;
            during.timeAtStop = runState().simTime;
            QTest::mouseClick(panel->button(kCmdStop), Qt::LeftButton);
        });
    });
    key(QKeySequence("F5"));

    // The run is over when the key's command returned.
    EXPECT_FALSE(runState().active);
    EXPECT_EQ(runState().stopCode, kStopHalt);
    EXPECT_GT(runState().simTime, 0.0);
    EXPECT_LT(runState().simTime, 1e4);
    EXPECT_GE(runState().simTime, during.timeAtStop);
    EXPECT_TRUE(during.fileGreyed);
    EXPECT_TRUE(during.viewGreyed);
    EXPECT_TRUE(during.helpGreyed);
    EXPECT_TRUE(during.blocksGreyed);
    EXPECT_TRUE(during.goGreyed);
    EXPECT_TRUE(during.continueGreyed);
    EXPECT_TRUE(during.setupGreyed);
    EXPECT_TRUE(during.stopEnabled);
    EXPECT_TRUE(during.editMenuEnabled);
    EXPECT_TRUE(during.panelStopEnabled);
    EXPECT_FALSE(during.panelGoEnabled);
    EXPECT_TRUE(during.stillOpenAfterClose);
    EXPECT_FALSE(during.quitRequested);
    EXPECT_GT(during.paintsAfter, during.paintsBefore);
    EXPECT_GT(qtHost->eventLoopPasses(), 0);
    // The event loop was served at most once per millisecond of the run.
    EXPECT_LT(qtHost->eventLoopPasses(), qtHost->pumpCalls());

    // Idle again: menus back, the panel offers Reset and Cont after a stop.
    EXPECT_TRUE(window->fileMenu()->menuAction()->isEnabled());
    EXPECT_TRUE(item(kCmdGo)->isEnabled());
    EXPECT_FALSE(item(kCmdStop)->isEnabled());
    EXPECT_TRUE(panel->button(kCmdGo)->isEnabled());
    EXPECT_EQ(panel->button(kCmdGo)->text(), QString("Reset"));
    EXPECT_TRUE(panel->button(kCmdContinue)->isEnabled());
    EXPECT_FALSE(panel->button(kCmdStop)->isEnabled());
    EXPECT_EQ(panel->field(98)->text(), QString::asprintf("%g", std::max(0.0, runState().simTime - 1e-3)));
    // Shown again, the panel keeps that time (not the run's next one).
    panel->hide();
    panel->show();
    EXPECT_EQ(panel->field(98)->text(), QString::asprintf("%g", std::max(0.0, runState().simTime - 1e-3)));

    // Exit is accepted once the run is over (the diagram is unchanged).
    EXPECT_TRUE(window->close());
    EXPECT_TRUE(shellState().quitRequested);
}

// The panel's buttons as the run goes: a table of events and what the
// panel shows afterwards.
struct PanelStep {
    const char* event;      // "open", "tell55", "tell56", "tell57", "tell58", "moveTime", "stopCode"
    bool goEnabled;
    const char* goText;
    bool stopEnabled;
    bool contEnabled;
};

TEST_F(WindowTest, ControlPanelFollowsTheRun) {
    const PanelStep steps[] = {
        {"open", true, "Go", false, true},
        {"tell55", false, "Go", true, false},          // a run started at the start time
        {"moveTime", false, "Go", true, false},
        {"stopCode", false, "Go", true, false},
        {"tell56", true, "Reset", false, true},        // stopped away from the start
        {"tell58", true, "Go", false, false},          // reset
        {"tell57", false, "Go", true, false},
    };
    ui::ControlPanel* panel = window->controlPanel();
    for (const PanelStep& s : steps) {
        const std::string e = s.event;
        if (e == "open") panel->show();
        else if (e == "moveTime") runState().simTime = 2.5;
        else if (e == "stopCode") runState().stopCode = kStopHalt;
        else if (e == "tell58") {
            runState().simTime = simSettings().startTime;
            panel->notify(kCmdReset);
        } else panel->notify(std::stoi(e.substr(4)));
        EXPECT_EQ(panel->button(kCmdGo)->isEnabled(), s.goEnabled) << s.event;
        EXPECT_EQ(panel->button(kCmdGo)->text().toStdString(), s.goText) << s.event;
        EXPECT_EQ(panel->button(kCmdStop)->isEnabled(), s.stopEnabled) << s.event;
        EXPECT_EQ(panel->button(kCmdContinue)->isEnabled(), s.contEnabled) << s.event;
    }
    // Opened after a stopped run, Go reads "Restart".
    panel->hide();
    runState().stopCode = kStopHalt;
    panel->show();
    EXPECT_EQ(panel->button(kCmdGo)->text(), QString("Restart"));
}

// Reset (58) runs one step from the start time to recompute the outputs;
// that step's start and end notices used to reach the panel after the
// reset's own, so the panel read "Reset" and offered Continue again, and a
// click on that "Reset" button started a run.
TEST_F(WindowTest, AfterResetThePanelReadsGoAndContinueIsDisabled) {
    ASSERT_TRUE(openDiagramFile(example("oscillator.dvx")));
    window->diagramArea()->reload();
    ui::ControlPanel* panel = window->controlPanel();
    panel->show();
    // A stopped run away from the start time: the panel offers Reset and Cont.
    for (int i = 0; i < 3; ++i) dispatchCommand(kCmdSingleStep);
    ASSERT_NE(runState().simTime, simSettings().startTime);
    ASSERT_EQ(panel->button(kCmdGo)->text(), QString("Reset"));
    ASSERT_TRUE(panel->button(kCmdContinue)->isEnabled());

    for (const char* how : {"menu command", "panel button"}) {
        SCOPED_TRACE(how);
        if (std::string(how) == "menu command") dispatchCommand(kCmdReset);
        else QTest::mouseClick(panel->button(kCmdGo), Qt::LeftButton);
        EXPECT_EQ(runState().simTime, simSettings().startTime);
        EXPECT_EQ(panel->button(kCmdGo)->text(), QString("Go"));
        EXPECT_TRUE(panel->button(kCmdGo)->isEnabled());
        EXPECT_FALSE(panel->button(kCmdContinue)->isEnabled());
        EXPECT_FALSE(panel->button(kCmdStop)->isEnabled());
        const QByteArray dir = qgetenv("DRAVEX_RENDER_DIR");
        if (!dir.isEmpty())
            panel->grab().save(QString::fromLocal8Bit(dir) + "/control-panel-after-reset-" +
                               QString(how).replace(' ', '-') + ".png");
        dispatchCommand(kCmdSingleStep);
        ASSERT_EQ(panel->button(kCmdGo)->text(), QString("Reset"));
    }
}

// A Go click away from the start time is sent as Reset (58).
TEST_F(WindowTest, PanelGoAwayFromStartSendsReset) {
    std::vector<int> sent;
    for (int command : {kCmdGo, kCmdReset}) registerCommand(command, [&sent, command] { sent.push_back(command); });
    window->controlPanel()->show();
    runState().simTime = 1.0;
    QTest::mouseClick(window->controlPanel()->button(kCmdGo), Qt::LeftButton);
    runState().simTime = simSettings().startTime;
    QTest::mouseClick(window->controlPanel()->button(kCmdGo), Qt::LeftButton);
    EXPECT_EQ(sent, (std::vector<int>{kCmdReset, kCmdGo}));
}

// The status bar: five fields in order, the first label 4 pixels in, each
// later label 14 pixels after the previous box, boxes as wide as their
// samples; the values follow the model.
TEST_F(WindowTest, StatusBarFieldsLayoutAndValues) {
    trigger(kCmdStatusBar);
    ui::StatusFields* f = window->statusFields();
    ASSERT_TRUE(f->isVisible());
    const QFontMetrics fm(f->font());
    const char* samples[5] = {"000,000 ", "00.0000 : 00.0000 ", "000.0000 ", "000.0000 ", "Adaptive Bulirsh-Stoer "};
    EXPECT_EQ(f->labelRect(0).left(), 4);
    for (int k = 0; k < 5; ++k) {
        if (k > 0) {
            EXPECT_EQ(f->labelRect(k).left(), f->valueRect(k - 1).right() + 1 + 14) << k;
        }
        EXPECT_EQ(f->valueRect(k).left(), f->labelRect(k).right() + 1) << k;
        EXPECT_GE(f->valueRect(k).width(), fm.horizontalAdvance(samples[k])) << k;
    }
    ASSERT_TRUE(openDiagramFile(example("oscillator.dvx")));
    simSettings().method = kMethodRK4;
    EXPECT_EQ(ui::StatusFields::valueText(kStatusBlocks), QString::number(blockCount()));
    EXPECT_EQ(ui::StatusFields::valueText(kStatusRange),
              QString::asprintf("%g : %g", simSettings().startTime, simSettings().endTime));
    EXPECT_EQ(ui::StatusFields::valueText(kStatusStep), QString::asprintf("%g", simSettings().stepSize));
    EXPECT_EQ(ui::StatusFields::valueText(kStatusMethod), QString("RK4"));
    runState().simTime = 3.0;
    EXPECT_EQ(ui::StatusFields::valueText(kStatusTime), QString::asprintf("%g", 3.0 - simSettings().stepSize));
}

// A note raised while the window starts (no session bus for the value
// exchange) was a modal box before the window and the diagram were up:
// held notices answer OK at once and come up over the window when the
// event loop runs, each once; boxes that ask something are never held.
TEST_F(WindowTest, NoticesHeldAtStartUpComeUpOnceTheLoopRuns) {
    int shown = 0;
    bool overWindow = true;
    QStringList texts;
    QTimer watcher;
    watcher.setInterval(5);
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()); box && box->isVisible()) {
            ++shown;
            texts << box->text();
            overWindow = overWindow && box->parentWidget() == window.get();
            if (QAbstractButton* yes = box->button(QMessageBox::Yes)) yes->click();
            else box->button(QMessageBox::Ok)->click();
        }
    });
    watcher.start();
    {
        ui::HeldNotices held(*qtHost);
        EXPECT_EQ(host().messageBox("Can't access DDE subsystem", DVX_MB_OK), DVX_IDOK);
        EXPECT_EQ(host().messageBox("note two", DVX_MB_OK | DVX_MB_ICONEXCLAMATION), DVX_IDOK);
        EXPECT_EQ(shown, 0);   // nothing modal while held
        // A question is asked at once, hold or not.
        EXPECT_EQ(host().messageBox("a question", DVX_MB_YESNO), DVX_IDYES);
        EXPECT_EQ(shown, 1);
    }
    EXPECT_EQ(shown, 1);   // released: still waiting for the loop
    for (int i = 0; i < 100 && shown < 3; ++i) QTest::qWait(10);
    QTest::qWait(50);
    EXPECT_EQ(texts, (QStringList{"a question", "Can't access DDE subsystem", "note two"}));
    EXPECT_TRUE(overWindow);
}

// The Time field was as wide as "000.0000 ", which cut a long run's time
// ("3569e+06" for 1.38569e+06): every time "%g" can give fits its box.
TEST_F(WindowTest, StatusBarTimeFieldShowsLongTimesWhole) {
    trigger(kCmdStatusBar);
    ui::StatusFields* f = window->statusFields();
    ASSERT_TRUE(f->isVisible());
    const QFontMetrics fm(f->font());
    simSettings().startTime = 0;
    simSettings().stepSize = 0.5;
    for (double t : {3.0, 1385690.5, 123456.5, 1.5e+100, 2.5e-300}) {
        runState().simTime = t;
        const QString text = ui::StatusFields::valueText(kStatusTime);
        EXPECT_EQ(text, QString::asprintf("%g", std::max(0.0, t - 0.5))) << t;
        // The value is drawn inset by 2 pixels on the left and 3 on the right.
        EXPECT_LE(fm.horizontalAdvance(text), f->valueRect(kStatusTime).width() - 5) << text.toStdString();
    }
}

}  // namespace
}  // namespace dvx::test
