// Undo and Redo in the window, as a user does them: ten edits of different
// kinds by menus, clicks and drags, each named by the Edit menu's Undo
// item, all undone by their keys and redone, then saved: the file is the
// one the ten edits gave, record for record. And a Cut undone and saved
// keeps every wire of the diagram. What broke before: Undo was one level
// deep and only for Cut, Copy, Paste, Clear and Rotate, and the Undo of a
// Cut lost the wires to the rest of the diagram.
#include <QDir>
#include <QFileDialog>
#include <QImage>
#include <QPushButton>

#include <fstream>
#include <sstream>

#include "files/diagram_writer.h"
#include "model/util/command_numbers.h"
#include "model/history.h"
#include "model/node.h"
#include "model/selection.h"
#include "model/wart_lookup.h"
#include "ui/canvas/level_view.h"
#include "ui/shell/diagram_area.h"
#include "ui/shell/menu_table.h"
#include "ui/shell/recovery_offer.h"
#include "window_fixture.h"

namespace dvx::test {
namespace {

Node* block(int id) { return static_cast<Node*>(globalNodes().items[id - 1]); }

QPoint centre(const Node* b) { return QPoint((b->rect.left + b->rect.right) / 2, (b->rect.top + b->rect.bottom) / 2); }

std::vector<std::string> fileLines(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
}

std::vector<std::string> textLines(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
}

class UndoScenarioTest : public WindowTest {
protected:
    // The window's start begins the history of the empty diagram.
    void beforeShow() override { startHistory(); }

    ui::LevelView* view() const { return window->diagramArea()->levelView(); }
    QWidget* surface() const { return view()->surface(); }

    void place(const char* type, QPoint at) {
        QAction* a = window->blockAction(type);
        ASSERT_NE(a, nullptr) << type;
        a->trigger();
        QTest::mouseMove(surface(), at);
        QTest::mouseClick(surface(), Qt::LeftButton, Qt::NoModifier, at);
    }
    void drag(QPoint from, QPoint to) {
        QTest::mousePress(surface(), Qt::LeftButton, Qt::NoModifier, from);
        QTest::mouseMove(surface(), (from + to) / 2);
        QTest::mouseMove(surface(), to);
        QTest::mouseRelease(surface(), Qt::LeftButton, Qt::NoModifier, to);
    }
    void wire(Node* from, Node* to, int port) {
        drag(view()->connectorRect(outputWart(from, 1)).center(), view()->connectorRect(inputWart(to, port)).center());
    }
    void saveAs(const std::string& path) {
        respondInOrder({{"QFileDialog", [path](QWidget* w) {
                             auto* dialog = qobject_cast<QFileDialog*>(w);
                             dialog->selectFile(QString::fromStdString(path));
                             QMetaObject::invokeMethod(dialog, "accept");
                         }}});
        trigger(kCmdSaveAs);
    }
};

TEST_F(UndoScenarioTest, TenMixedEditsUndoneAndRedoneSaveTheEditedFile) {
    struct Edit {
        const char* name;
        std::function<void()> perform;
    };
    const std::vector<Edit> edits = {
        {"Place", [&] { place("const", QPoint(30, 40)); }},
        {"Place", [&] { place("summingJunction", QPoint(150, 60)); }},
        {"Place", [&] { place("gain", QPoint(270, 60)); }},
        {"Wire", [&] { wire(block(1), block(2), 1); }},
        {"Wire", [&] { wire(block(2), block(3), 1); }},
        {"Change Sign", [&] {
             QTest::mouseClick(surface(), Qt::RightButton, Qt::NoModifier,
                               view()->connectorRect(inputWart(block(2), 2)).center());
         }},
        {"Move", [&] { drag(centre(block(3)), centre(block(3)) + QPoint(60, 90)); }},
        {"Rotate", [&] {
             deselectAll();
             selectBlock(block(3));
             trigger(ui::kCmdRotate);
         }},
        {"Add Input", [&] {
             trigger(ui::kCmdAddInput);
             QTest::mouseClick(surface(), Qt::LeftButton, Qt::NoModifier, centre(block(2)));
             view()->cancelGesture();   // the tool stays armed until Escape
         }},
        {"Paste", [&] {
             deselectAll();
             selectBlock(block(1));
             trigger(ui::kCmdCopy);
             trigger(ui::kCmdPaste);
             QTest::mouseMove(surface(), QPoint(40, 200));
             QTest::mouseClick(surface(), Qt::LeftButton, Qt::NoModifier, QPoint(40, 200));
         }},
    };
    std::vector<std::string> states{diagramFileText()};
    for (const Edit& e : edits) {
        SCOPED_TRACE(e.name);
        e.perform();
        ASSERT_EQ(view()->gesture(), ui::Gesture::Idle);
        const std::string now = diagramFileText();
        ASSERT_NE(now, states.back()) << "the edit changed the diagram";
        states.push_back(now);
        EXPECT_EQ(item(ui::kCmdUndo)->text().toStdString(), std::string("&Undo ") + e.name);
        EXPECT_TRUE(item(ui::kCmdUndo)->isEnabled());
    }
    ASSERT_EQ(blockCount(), 4);
    EXPECT_EQ(inputWart(block(2), 2)->label, '-');
    EXPECT_EQ(block(2)->inputs.curSize, 3);

    // Back to the empty diagram, alternating the two Undo keys.
    for (std::size_t k = edits.size(); k > 0; --k) {
        SCOPED_TRACE(std::string("undo of ") + edits[k - 1].name);
        key(QKeySequence(k % 2 ? "Ctrl+Z" : "Alt+Backspace"));
        EXPECT_EQ(diagramFileText(), states[k - 1]);
        EXPECT_EQ(item(ui::kCmdRedo)->text().toStdString(), std::string("&Redo ") + edits[k - 1].name);
    }
    EXPECT_EQ(blockCount(), 0);
    EXPECT_FALSE(item(ui::kCmdUndo)->isEnabled()) << "nothing left to undo";
    EXPECT_FALSE(diagramModified()) << "back at the new diagram";

    // And forward again, alternating the two Redo keys.
    for (std::size_t k = 1; k <= edits.size(); ++k) {
        SCOPED_TRACE(std::string("redo of ") + edits[k - 1].name);
        key(QKeySequence(k % 2 ? "Ctrl+Shift+Z" : "Ctrl+Y"));
        EXPECT_EQ(diagramFileText(), states[k]);
    }
    EXPECT_FALSE(item(ui::kCmdRedo)->isEnabled()) << "nothing left to redo";

    const std::string saved = (tempDir() / "edited.dvx").string();
    saveAs(saved);
    EXPECT_FALSE(diagramModified());
    const std::vector<std::string> expected = textLines(states.back());
    const std::vector<std::string> written = fileLines(saved);
    ASSERT_EQ(written.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(written[i], expected[i]) << "record " << i;
}

TEST_F(UndoScenarioTest, CutUndoneAndSavedKeepsEveryWire) {
    const std::string path = example("tank.dvx");
    ASSERT_TRUE(openDiagramFile(path));
    window->diagramArea()->reload();
    window->refreshMenus();
    const std::vector<std::string> before = fileLines(path);
    // The limit block (4) is fed by block 3 and feeds block 6.
    ASSERT_NE(inputWart(block(4), 1)->source, nullptr);
    selectBlock(block(4));
    window->refreshMenus();
    key(QKeySequence("Shift+Del"));
    ASSERT_EQ(blockCount(), 8);
    key(QKeySequence("Ctrl+Z"));
    ASSERT_EQ(blockCount(), 9);
    EXPECT_FALSE(diagramModified()) << "undo returned to the file as read";
    trigger(kCmdSave);
    std::vector<std::string> wiresBefore, wiresAfter;
    for (const std::string& l : before)
        if (l.rfind("I.", 0) == 0) wiresBefore.push_back(l);
    for (const std::string& l : fileLines(path))
        if (l.rfind("I.", 0) == 0) wiresAfter.push_back(l);
    ASSERT_EQ(wiresBefore.size(), 11u);
    EXPECT_EQ(wiresAfter, wiresBefore);
}

// With DRAVEX_RENDER_DIR set, the picture of `w` goes there for review.
void keepPicture(QWidget* w, const char* name) {
    const QImage image = w->grab().toImage();
    EXPECT_FALSE(image.isNull()) << name;
    const QByteArray dir = qgetenv("DRAVEX_RENDER_DIR");
    if (dir.isEmpty()) return;
    QDir().mkpath(QString::fromLocal8Bit(dir));
    image.save(QString::fromLocal8Bit(dir) + "/" + name + ".png");
}

TEST_F(UndoScenarioTest, EditMenuNamesUndoAndRedoAndRendersWithTheirKeys) {
    place("gain", QPoint(40, 40));
    drag(centre(block(1)), centre(block(1)) + QPoint(80, 40));
    key(QKeySequence("Ctrl+Z"));
    window->refreshMenus();
    EXPECT_EQ(item(ui::kCmdUndo)->text().toStdString(), "&Undo Place");
    EXPECT_EQ(item(ui::kCmdRedo)->text().toStdString(), "&Redo Move");
    EXPECT_TRUE(item(ui::kCmdRedo)->shortcuts().contains(QKeySequence("Ctrl+Y")));
    EXPECT_TRUE(item(ui::kCmdUndo)->shortcuts().contains(QKeySequence("Alt+Backspace")));
    QMenu* edit = window->editMenu();
    edit->popup(window->mapToGlobal(QPoint(0, 0)));
    QCoreApplication::processEvents();
    keepPicture(edit, "menu-edit-undo-redo");
    edit->hide();
}

TEST_F(UndoScenarioTest, RecoveryQuestionNamesTheDiagramAndTimeAndOffersThreeAnswers) {
    RecoveryCopy copy;
    copy.diagramName = "/home/someone/models/plant.dvx";
    copy.writtenAt = QDateTime(QDate(2026, 12, 31), QTime(23, 58, 7)).toSecsSinceEpoch();
    struct Case {
        const char* button;
        ui::RecoveryAnswer answer;
    };
    for (const Case& c : {Case{"Restore", ui::RecoveryAnswer::restore}, Case{"Discard", ui::RecoveryAnswer::discard},
                          Case{"Later", ui::RecoveryAnswer::later}}) {
        SCOPED_TRACE(c.button);
        QStringList buttons;
        const QString button = c.button;
        whenModalOpens([&buttons, button](QWidget* w) {
            auto* box = qobject_cast<QMessageBox*>(w);
            if (!box) return;
            for (QAbstractButton* b : box->buttons()) buttons << b->text().remove('&');
            if (button == "Restore") keepPicture(box, "recovery-question");
            clickButton(button)(w);
        });
        EXPECT_EQ(ui::askAboutRecoveryCopy(copy, window.get()), c.answer);
        buttons.sort();   // the style orders the buttons by role
        EXPECT_EQ(buttons, QStringList({"Discard", "Later", "Restore"}));
    }
    const QString text = ui::recoveryQuestion(copy);
    EXPECT_TRUE(text.contains("plant.dvx")) << text.toStdString();
    EXPECT_TRUE(text.contains("2026-12-31 23:58:07")) << text.toStdString();
}

}  // namespace
}  // namespace dvx::test

namespace dvx::test {
namespace {

// Del in the window on a selected wire (no block selected, so the Edit
// menu's Clear is greyed) deletes the wire; Undo brings it back. Before,
// the key did nothing.
TEST_F(UndoScenarioTest, DelInTheWindowDeletesTheSelectedWire) {
    place("const", {60, 100});
    place("gain", {320, 100});
    Node* source = block(1);
    Node* gain = block(2);
    wire(source, gain, 1);
    ASSERT_EQ(inputWart(gain, 1)->source, outputWart(source, 1));
    const std::vector<QPoint> route = view()->wirePoints(inputWart(gain, 1));
    ASSERT_GE(route.size(), 2u);
    // The middle of the wire's longest segment.
    std::size_t longest = 1;
    auto length = [&](std::size_t i) { return (route[i] - route[i - 1]).manhattanLength(); };
    for (std::size_t i = 1; i < route.size(); ++i)
        if (length(i) > length(longest)) longest = i;
    const QPoint on = (route[longest - 1] + route[longest]) / 2;
    QTest::mouseClick(surface(), Qt::LeftButton, Qt::NoModifier, on);
    ASSERT_EQ(view()->selectedWire(), inputWart(gain, 1));
    view()->setFocus();
    window->refreshMenus();
    EXPECT_FALSE(item(ui::kCmdClear)->isEnabled());
    // The key goes where the window system sends it: the focus widget
    // (the shortcut map sees it first).
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete);
    QCoreApplication::processEvents();
    EXPECT_EQ(inputWart(block(2), 1)->source, nullptr);
    EXPECT_EQ(blockCount(), 2);
    EXPECT_EQ(undoName(), "Delete Wire");
    key(QKeySequence("Alt+Backspace"));
    EXPECT_EQ(inputWart(block(2), 1)->source, outputWart(block(1), 1));
}

}  // namespace
}  // namespace dvx::test
