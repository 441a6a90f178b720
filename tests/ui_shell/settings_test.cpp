// The settings the window writes and reads: the view switches with their
// check marks, the Fonts, Colors and Preferences dialogs driven through
// their controls, and the frame's placement.
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>

#include "model/util/command_numbers.h"
#include "ui/canvas/level_view.h"
#include "ui/shell/appearance_dialogs.h"
#include "ui/shell/diagram_area.h"
#include "window_fixture.h"

namespace dvx::test {
namespace {

void clickOk(QWidget* dialog) {
    auto* box = dialog->findChild<QDialogButtonBox*>();
    ASSERT_NE(box, nullptr);
    box->button(QDialogButtonBox::Ok)->click();
}

struct ViewSwitchCase {
    int command;
    const char* key;
    unsigned bit;
};

const ViewSwitchCase kViewSwitches[] = {
    {kCmdPresentation, "view", kViewPresentation},
    {kCmdStatusBar, "status", kViewStatusBar},
};

class ViewSwitches : public WindowTest, public ::testing::WithParamInterface<ViewSwitchCase> {};

TEST_P(ViewSwitches, FlipBitCheckMarkAndSetting) {
    const ViewSwitchCase& c = GetParam();
    for (int round = 1; round <= 2; ++round) {
        trigger(c.command);
        const bool on = round == 1;
        EXPECT_EQ((shellState().viewFlags & c.bit) != 0, on);
        EXPECT_EQ(item(c.command)->isChecked(), on);
        EXPECT_EQ(setting(c.key), on ? "1" : "0");
        if (c.bit == kViewStatusBar) {
            EXPECT_EQ(window->statusBar()->isVisible(), on);
        }
        if (c.bit == kViewPresentation) {
            EXPECT_EQ(window->diagramArea()->levelView()->presentationMode(), on);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Table, ViewSwitches, ::testing::ValuesIn(kViewSwitches));

TEST_F(WindowTest, StoredViewSettingsApplyAtStartUp) {
    writeSettingInt("view", 1);
    writeSettingInt("status", 1);
    ui::applyStoredViewSettings(*window);
    EXPECT_EQ(shellState().viewFlags, unsigned(kViewPresentation | kViewStatusBar));
    EXPECT_TRUE(item(kCmdPresentation)->isChecked());
    EXPECT_TRUE(window->statusBar()->isVisible());
}

TEST_F(WindowTest, FontsDialogStoresFaceSizeAndTextColour) {
    const int heightBefore = window->diagramArea()->levelView()->metrics().charHeight;
    auto seen = whenModalOpens([](QWidget* d) {
        d->findChild<QComboBox*>("fontFace")->setCurrentText("Liberation Serif");
        d->findChild<QSpinBox*>("fontSize")->setValue(20);
        d->findChild<QComboBox*>("fontColour")->setCurrentIndex(10);   // dark red
        clickOk(d);
    });
    trigger(236);
    EXPECT_EQ(seen->objectName, QString("FONTDLG"));
    EXPECT_EQ(setting("font"), "Liberation Serif");
    EXPECT_EQ(setting("fontSize"), "-20");
    EXPECT_EQ(setting("text"), "0x80");   // red 128 in the low byte
    EXPECT_EQ(diagramFont().sizeValue, -20);
    EXPECT_EQ(diagramFont().face, "Liberation Serif");
    EXPECT_EQ(ui::currentUserColours().colour(ui::UserColour::Text), QColor(128, 0, 0));
    // The canvas measured the larger font.
    EXPECT_GT(window->diagramArea()->levelView()->metrics().charHeight, heightBefore);
}

TEST_F(WindowTest, FontsDialogCancelChangesNothing) {
    whenModalOpens([](QWidget* d) {
        d->findChild<QSpinBox*>("fontSize")->setValue(30);
        qobject_cast<QDialog*>(d)->reject();
    });
    trigger(236);
    EXPECT_EQ(setting("fontSize"), "");
    EXPECT_EQ(diagramFont().sizeValue, kDefaultFontSize);
}

TEST_F(WindowTest, ColoursDialogMarksCurrentAndStoresChosenSwatch) {
    int markedForWires = -2, markedForText = -2;
    whenModalOpens([&](QWidget* d) {
        auto* dialog = qobject_cast<ui::ColoursDialog*>(d);
        dialog->names()->setCurrentRow(2);   // "wires": blue, swatch 4
        markedForWires = dialog->markedSwatch();
        dialog->names()->setCurrentRow(3);   // "text": red, swatch 2
        markedForText = dialog->markedSwatch();
        dialog->names()->setCurrentRow(2);
        QTest::mouseClick(dialog->swatch(15), Qt::LeftButton);   // teal
        EXPECT_EQ(dialog->markedSwatch(), 15);
        clickOk(d);
    });
    trigger(237);
    EXPECT_EQ(markedForWires, 4);
    EXPECT_EQ(markedForText, 2);
    EXPECT_EQ(setting("wires"), "0x808000");   // teal (0,128,128): green and blue bytes
    EXPECT_EQ(setting("text"), "");            // only the entry changed is written
    EXPECT_EQ(ui::currentUserColours().colour(ui::UserColour::Wires), QColor(0, 128, 128));
    EXPECT_TRUE(ui::currentUserColours().entries[2].custom);
}

TEST_F(WindowTest, PreferencesDialogWritesSwitchesAndRadius) {
    whenModalOpens([](QWidget* d) {
        EXPECT_EQ(d->findChild<QCheckBox*>("switch7"), nullptr);   // bit 7 has no control
        d->findChild<QCheckBox*>("switch6")->setChecked(true);     // Snap to Grid
        d->findChild<QCheckBox*>("switch0")->setChecked(false);    // no horizontal scroll bar
        d->findChild<QCheckBox*>("switch8")->setChecked(true);     // Box Wire Labels
        d->findChild<QLineEdit*>("cxRadius")->setText("0.25");
        clickOk(d);
    });
    trigger(233);
    // Defaults 0x23, minus bit 0, plus bits 6 and 8.
    EXPECT_EQ(setting("stateFlags"), "162");
    EXPECT_EQ(setting("cxRadius"), "0.25");
    EXPECT_EQ(ui::viewSettings().stateFlags, 0x162u);
    EXPECT_DOUBLE_EQ(ui::viewSettings().cxRadius, 0.25);
    EXPECT_EQ(window->diagramArea()->levelView()->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
}

TEST_F(WindowTest, PreferencesLabelsInBitOrder) {
    const char* labels[9] = {"Show Horizontal Scroll Bar", "Show Vertical Scroll Bar", "Color Compound Blocks",
                             "High Precision Display", "View Block Parameters", "Color Display",
                             "Snap to Grid", "", "Box Wire Labels"};
    ui::PreferencesDialog d(window.get());
    for (int bit = 0; bit < 9; ++bit) {
        EXPECT_STREQ(ui::preferenceLabel(bit), labels[bit]);
        if (bit != 7) {
            EXPECT_EQ(d.switchBox(bit)->text(), QString(labels[bit]));
        }
    }
}

// Placement: size events of the restored frame write all four keys and
// "maximized" 0; a move writes "winX" and "winY"; restorePlacement reads them.
TEST_F(WindowTest, PlacementWrittenAndRestored) {
    window->resize(640, 480);
    QCoreApplication::processEvents();
    EXPECT_EQ(setting("maximized"), "0");
    EXPECT_EQ(setting("winW"), "640");
    EXPECT_EQ(setting("winH"), "480");
    window->move(33, 44);
    QCoreApplication::processEvents();
    EXPECT_EQ(setting("winX"), std::to_string(window->x()));
    EXPECT_EQ(setting("winY"), std::to_string(window->y()));

    writeSettingInt("winW", 700);
    writeSettingInt("winH", 500);
    ui::MainWindow other(*qtHost);
    other.restorePlacement();
    EXPECT_EQ(other.size(), QSize(700, 500));
}

// "maximized" (the default) shows the frame over the screen's free area,
// also where no window manager does it (a bare X server), and marks it
// maximized without writing the restored size.
TEST_F(WindowTest, MaximizedStartFillsTheScreen) {
    window->hide();
    ui::MainWindow frame(*qtHost);
    frame.restorePlacement();
    frame.showAtStartUp(0);
    const QRect free = frame.screen()->availableGeometry();
    EXPECT_TRUE(QTest::qWaitFor([&] { return frame.frameGeometry().size() == free.size(); }, 3000))
        << frame.frameGeometry().width() << "x" << frame.frameGeometry().height();
    QTest::qWait(600);
    EXPECT_TRUE(frame.isMaximized());
    EXPECT_EQ(setting("winW"), "");
}

}  // namespace
}  // namespace dvx::test
