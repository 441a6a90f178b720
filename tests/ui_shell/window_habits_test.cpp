// What users of today's desktop programs expect of the frame: the title
// names the file (not its whole path) and marks unsaved changes, the full
// path is still at hand; message boxes come up over the window, also when
// the window changes its size under them; the menus show the common keys
// while the old ones keep working; after the end-of-run message the keys
// go to the window again.
#include <QFileDialog>
#include <QLabel>
#include <QScreen>
#include <map>

#include "engine/sim_settings.h"
#include "model/blocks.h"
#include "model/extensions.h"
#include "model/node.h"
#include "model/util/command_numbers.h"
#include "model/selection.h"
#include "ui/shell/centred_box.h"
#include "ui/shell/menu_table.h"
#include "ui/shell/window_title.h"
#include "window_fixture.h"

namespace dvx::test {
namespace {

// The title text, before Qt turns the "[*]" into its mark.
TEST(WindowTitle, FileNameOnlyWithTheModifiedPlaceholder) {
    struct Case {
        const char* diagramTitle;
        const char* fileName;
        const char* title;
    };
    const Case cases[] = {
        {"Dravex-Diagram1", "Diagram1", "Diagram1[*]"},
        {"Dravex-/home/u/models/tank.dvx", "/home/u/models/tank.dvx", "tank.dvx[*]"},
        {"Dravex-/home/u/models/tank.dvx (recovered)", "/home/u/models/tank.dvx", "tank.dvx[*] (recovered)"},
        {"Dravex-/home/u/m.v2/plant::plant.valve", "/home/u/m.v2/plant", "plant[*]::plant.valve"},
        {"Dravex-relative/cut.dvx (recovered)::inner", "relative/cut.dvx", "cut.dvx[*] (recovered)::inner"},
        {"Dravex", "", "[*]"},
        // A "[*]" of the name is shown as it is, not as the mark.
        {"Dravex-/tmp/odd[*].dvx", "/tmp/odd[*].dvx", "odd[*][*].dvx[*]"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ui::windowTitleFor(c.diagramTitle, c.fileName).toStdString(), c.title) << c.diagramTitle;
}

// The title showed "Dravex-" and the whole path and never said that the
// diagram had unsaved changes. Through open, an edit, Save, Save As and
// opening a compound the title shows the name with its mark while the
// path stays in the File menu's tooltip and the status bar.
TEST_F(WindowTest, TitleShowsFileNameAndUnsavedMarkThroughEditAndSave) {
    auto expectFrame = [&](const std::string& title, const std::string& path, const char* step) {
        EXPECT_EQ(shownTitle(), title) << step;
        EXPECT_EQ(window->isWindowModified(), title.find('*') != std::string::npos) << step;
        EXPECT_EQ(window->pathLabel()->text().toStdString(), path) << step;
        EXPECT_EQ(window->fileMenu()->menuAction()->toolTip().toStdString(), path.empty() ? "Diagram1" : path)
            << step;
    };
    expectFrame("Diagram1", "", "new");
    const std::string path = example("oscillator.dvx");
    ASSERT_TRUE(openDiagramFile(path));
    expectFrame("oscillator.dvx", path, "opened");

    // Clear (Del) of one selected block is an edit.
    const List& top = *compoundMembers(rootCompound());
    ASSERT_GT(top.curSize, 0);
    selectBlock(static_cast<Node*>(top.items[0]));
    for (QAction* a : window->editMenu()->actions()) a->setEnabled(true);
    key(QKeySequence("Del"));
    expectFrame("oscillator.dvx*", path, "edited");

    key(QKeySequence("Ctrl+S"));
    expectFrame("oscillator.dvx", path, "saved");

    const std::string other = (tempDir() / "other.dvx").string();
    auto asked = respondInOrder({{"QFileDialog", [other](QWidget* w) {
                                      auto* dialog = qobject_cast<QFileDialog*>(w);
                                      dialog->selectFile(QString::fromStdString(other));
                                      QMetaObject::invokeMethod(dialog, "accept");
                                  }}});
    trigger(kCmdSaveAs);
    ASSERT_TRUE(asked[0]->opened);
    expectFrame("other.dvx", other, "saved as");

    const std::string compound = example("compound_model.dvx");
    ASSERT_TRUE(openDiagramFile(compound));
    Node* inside = nullptr;
    for (int i = 0; i < compoundMembers(rootCompound())->curSize; ++i) {
        Node* b = static_cast<Node*>(compoundMembers(rootCompound())->items[i]);
        if (b->kind == kKindCompound) inside = b;
    }
    ASSERT_NE(inside, nullptr);
    ASSERT_TRUE(openCompound(inside));
    expectFrame("compound_model.dvx" + openCompoundPath(), compound, "compound opened");
    EXPECT_EQ(openCompoundPath().rfind("::", 0), 0u);
}

// The menus showed only Alt+BkSp, Shift+Del, Ctrl+Ins and Shift+Ins. Each
// item shows the common key, and the old keys are still the item's.
TEST_F(WindowTest, MenusShowTheCommonKeysAndKeepTheOldOnes) {
    struct Case {
        int command;
        const char* shown;
        const char* kept;   // "" when the item has no older key
    };
    const Case cases[] = {
        {ui::kCmdUndo, "Ctrl+Z", "Alt+Backspace"}, {ui::kCmdCut, "Ctrl+X", "Shift+Del"},
        {ui::kCmdCopy, "Ctrl+C", "Ctrl+Ins"},      {ui::kCmdPaste, "Ctrl+V", "Shift+Ins"},
        {ui::kCmdClear, "Del", ""},                {kCmdSave, "Ctrl+S", ""},
        {kCmdOpen, "Ctrl+O", ""},              {kCmdNew, "Ctrl+N", ""},
    };
    for (const Case& c : cases) {
        QAction* a = item(c.command);
        ASSERT_NE(a, nullptr) << c.command;
        // The menu shows the action's first key.
        EXPECT_EQ(a->shortcut(), QKeySequence(QString::fromUtf8(c.shown))) << c.command;
        EXPECT_FALSE(a->text().contains('\t')) << c.command;
        if (*c.kept) {
            EXPECT_TRUE(a->shortcuts().contains(QKeySequence(QString::fromUtf8(c.kept)))) << c.command;
        }
    }
}

// Two actions sharing a key make the key do nothing at all (Qt calls it
// ambiguous): every key of the frame belongs to one action.
TEST_F(WindowTest, NoKeyBelongsToTwoActions) {
    std::map<QString, QString> owner;
    for (QAction* a : window->findChildren<QAction*>()) {
        for (const QKeySequence& k : a->shortcuts()) {
            const QString key = k.toString(QKeySequence::PortableText);
            auto [it, fresh] = owner.emplace(key, a->objectName());
            EXPECT_TRUE(fresh) << key.toStdString() << ": " << it->second.toStdString() << " and "
                               << a->objectName().toStdString();
        }
    }
    EXPECT_GT(owner.size(), 20u);
}

TEST(CentredPosition, CentresAndKeepsOnTheScreen) {
    struct Case {
        QSize box;
        QRect over;
        QRect screen;
        QPoint at;
    };
    const Case cases[] = {
        {{200, 100}, {0, 0, 1000, 800}, {0, 0, 1280, 1024}, {400, 350}},
        {{200, 100}, {300, 200, 600, 400}, {0, 0, 1280, 1024}, {500, 350}},
        // A window half off the screen: the box stays on it.
        {{200, 100}, {-500, -300, 600, 400}, {0, 0, 1280, 1024}, {0, 0}},
        {{200, 100}, {1100, 900, 600, 400}, {0, 0, 1280, 1024}, {1080, 924}},
        // Larger than the screen: centred all the same.
        {{1400, 100}, {0, 0, 1280, 1024}, {0, 0, 1280, 1024}, {-60, 462}},
    };
    for (const Case& c : cases) EXPECT_EQ(ui::centredPosition(c.box, c.over, c.screen), c.at) << c.over.x();
}

// How far the box's centre is from the window's.
QPoint offCentre(const QWidget* box, const QWidget* window) {
    return box->frameGeometry().center() - window->frameGeometry().center();
}

// Message boxes opened at the screen's corner: a box raised at start-up
// was placed before the window had its final size. The box is centred
// over the window when it opens and again when the window moves or grows
// under it.
TEST_F(WindowTest, MessageBoxIsCentredOverTheWindowAndFollowsIt) {
    const QRect free = window->screen()->availableGeometry();
    window->setGeometry(QRect(free.topLeft() + QPoint(120, 90), QSize(640, 480)));
    QCoreApplication::processEvents();
    std::vector<QPoint> off;
    auto seen = whenModalOpens([&](QWidget* box) {
        QCoreApplication::processEvents();
        off.push_back(offCentre(box, window.get()));
        // The window manager maximizes the frame while the box is up.
        window->setGeometry(free.adjusted(0, 0, -40, -30));
        QCoreApplication::processEvents();
        off.push_back(offCentre(box, window.get()));
        window->move(free.topLeft() + QPoint(30, 20));
        QCoreApplication::processEvents();
        off.push_back(offCentre(box, window.get()));
        qobject_cast<QMessageBox*>(box)->accept();
    });
    host().messageBox("Can't access DDE subsystem", DVX_MB_OK);
    ASSERT_TRUE(seen->opened);
    ASSERT_EQ(off.size(), 3u);
    for (std::size_t i = 0; i < off.size(); ++i) {
        EXPECT_LE(std::abs(off[i].x()), 3) << i;
        EXPECT_LE(std::abs(off[i].y()), 3) << i;
    }
}

// After the end-of-run message was answered with a key the window was no
// longer the active one on an X server without a window manager (the
// focus went to the desktop): the next key, F5 to run again, was lost.
TEST_F(WindowTest, KeyAfterTheEndOfRunMessageReachesTheWindow) {
    simSettings().endTime = 0.5;
    simSettings().stepSize = 0.1;
    int runs = 0;
    auto closeWithEnter = [&runs](QWidget* box) {
        ++runs;
        QTest::keyClick(box, Qt::Key_Return);
    };
    auto ends = respondInOrder({{"QMessageBox", closeWithEnter}, {"QMessageBox", closeWithEnter}});
    key(QKeySequence("F5"));
    ASSERT_TRUE(ends[0]->opened);
    EXPECT_TRUE(ends[0]->text.startsWith("Simulation complete")) << ends[0]->text.toStdString();
    // The window system tells the program which window is active.
    QTest::qWait(200);
    EXPECT_EQ(QApplication::activeWindow(), window.get());
    key(QKeySequence("F5"));
    EXPECT_TRUE(ends[1]->opened) << "the second F5 was lost";
    EXPECT_EQ(runs, 2);
}

}  // namespace
}  // namespace dvx::test
