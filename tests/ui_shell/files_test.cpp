// The File menu on real files: Open through its dialog (with the read-only
// box), Save As with the overwrite question, the unsaved-changes question
// of New and Exit, and the recent-file items.
#include <QCheckBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>

#include "model/util/command_numbers.h"
#include "model/model_state.h"
#include "window_fixture.h"

namespace dvx::test {
namespace {

// Chooses `path` in a file dialog (ticking the read-only box when asked).
std::function<void(QWidget*)> choose(const std::string& path, bool readOnly = false) {
    return [path, readOnly](QWidget* w) {
        auto* dialog = qobject_cast<QFileDialog*>(w);
        if (readOnly) dialog->findChild<QCheckBox*>("readOnly")->setChecked(true);
        dialog->selectFile(QString::fromStdString(path));
        QMetaObject::invokeMethod(dialog, "accept");
    };
}

std::shared_ptr<ModalSeen> chooseInFileDialog(const std::string& path, bool readOnly = false) {
    return respondInOrder({{"QFileDialog", choose(path, readOnly)}}).front();
}

int fixedFileItems(QMenu* file) {
    int n = 0;
    for (QAction* a : file->actions()) {
        if (a->data().toInt() == kCmdExit) return n + 1;
        ++n;
    }
    return -1;
}

TEST_F(WindowTest, OpenThroughDialogSetsTitleRecentItemAndReadOnly) {
    const std::string path = example("tank.dvx");
    auto seen = chooseInFileDialog(path, true);
    trigger(kCmdOpen);
    EXPECT_EQ(seen->text, QString("Open File"));
    EXPECT_EQ(currentFileName(), path);
    EXPECT_TRUE(shellState().diagramReadOnly);
    EXPECT_EQ(blockCount(), 9);   // the nine blocks of the file
    EXPECT_EQ(shownTitle(), "tank.dvx");
    EXPECT_EQ(window->pathLabel()->text().toStdString(), path);
    // The recent items follow a separator after the twelve fixed items.
    const QList<QAction*> items = window->fileMenu()->actions();
    const int fixed = fixedFileItems(window->fileMenu());
    EXPECT_EQ(fixed, 12);
    ASSERT_GE(items.size(), fixed + 2);
    EXPECT_TRUE(items[fixed]->isSeparator());
    EXPECT_EQ(items[fixed + 1]->text().toStdString(), "&1 " + path);
}

TEST_F(WindowTest, RecentItemsNewestFirstAndChoosingOneOpensIt) {
    std::vector<std::string> paths;
    for (const char* name : {"oscillator.dvx", "tank.dvx", "compound_model.dvx", "filter_measured.dvx"})
        paths.push_back(example(name));
    // Five opens of four files: tank opened again moves to the front.
    for (const std::string& p : paths) ASSERT_TRUE(openDiagramFile(p));
    ASSERT_TRUE(openDiagramFile(paths[1]));
    const std::vector<std::string> expected = {"&1 " + paths[1], "&2 " + paths[3], "&3 " + paths[2],
                                               "&4 " + paths[0]};
    std::vector<std::string> shown;
    for (QAction* a : window->fileMenu()->actions())
        if (a->text().startsWith('&') && a->text()[1].isDigit()) shown.push_back(a->text().toStdString());
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(setting("File1"), paths[1]);
    EXPECT_EQ(setting("File4"), paths[0]);
    // "&3" opens compound_model.
    for (QAction* a : window->fileMenu()->actions())
        if (a->text().startsWith("&3 ")) a->trigger();
    EXPECT_EQ(currentFileName(), paths[2]);
}

struct QuestionCase {
    const char* answer;     // button of "Save changes to %s?"
    bool saved;             // the file was written
    bool cleared;           // New went on
};

const QuestionCase kQuestions[] = {
    {"Yes", true, true},
    {"No", false, true},
    {"Cancel", false, false},
};

class SaveChangesQuestion : public WindowTest, public ::testing::WithParamInterface<QuestionCase> {};

TEST_P(SaveChangesQuestion, NewAsksAndFollowsTheAnswer) {
    const QuestionCase& c = GetParam();
    const std::string path = example("tank.dvx");
    // Dated back before it is opened (a change after the open would be a
    // change on disk, with a question of its own), so a save shows.
    const auto written = std::filesystem::last_write_time(path);
    std::filesystem::last_write_time(path, written - std::chrono::hours(1));
    ASSERT_TRUE(openDiagramFile(path));
    const int blocks = blockCount();
    setDiagramModified(true);
    auto seen = answerNextBox(c.answer);
    trigger(kCmdNew);
    EXPECT_EQ(seen->text.toStdString(), "Save changes to " + path + "?");
    EXPECT_EQ(std::filesystem::last_write_time(path) > written - std::chrono::hours(1), c.saved);
    EXPECT_EQ(currentFileName() == std::string(kDefaultDiagramName), c.cleared);
    EXPECT_EQ(blockCount() < blocks, c.cleared);
    EXPECT_EQ(diagramModified(), !c.cleared);
}

INSTANTIATE_TEST_SUITE_P(Table, SaveChangesQuestion, ::testing::ValuesIn(kQuestions));

TEST_F(WindowTest, ExitWithUnsavedChangesCancelKeepsTheWindow) {
    setDiagramModified(true);
    auto seen = answerNextBox("Cancel");
    trigger(kCmdExit);
    EXPECT_EQ(seen->text, QString("Save changes to Diagram1?"));
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(shellState().quitRequested);
    answerNextBox("No");
    trigger(kCmdExit);
    EXPECT_TRUE(shellState().quitRequested);
    EXPECT_FALSE(window->isVisible());
}

// A file cut off inside a record once opened as if whole: the title did
// not say so, it joined the recent items and Save wrote over it.
TEST_F(WindowTest, DamagedFileIsShownRecoveredAndSaveAsksForAName) {
    const std::string damaged = (tempDir() / "cut.dvx").string();
    const std::string text = "; Dravex Block Diagram Format (DBDF)\r\n; x\r\nPV=1.500\r\n"
                             "N.1=\"const\"(3)*1x1\r\nN.2=\"gain\"(2)*9x1\r\nI.2.i1=1";
    { std::ofstream(damaged, std::ios::binary) << text; }
    auto said = respondInOrder({{"QMessageBox", clickButton("OK")}});
    ASSERT_TRUE(openDiagramFile(damaged));
    EXPECT_EQ(said[0]->text.toStdString().rfind("Line 6: the file ends inside a record", 0), 0u)
        << said[0]->text.toStdString();
    EXPECT_EQ(blockCount(), 2);   // what could be read is shown
    EXPECT_EQ(shownTitle(), "cut.dvx (recovered)");
    for (QAction* a : window->fileMenu()->actions())
        EXPECT_FALSE(a->text().startsWith("&1 ")) << a->text().toStdString();
    const QByteArray dir = qgetenv("DRAVEX_RENDER_DIR");
    if (!dir.isEmpty()) {
        window->show();
        QCoreApplication::processEvents();
        window->grab().save(QString::fromLocal8Bit(dir) + "/recovered-window.png");
    }

    // Save asks for a name; the damaged file stays as it was.
    const std::string target = (tempDir() / "mended.dvx").string();
    auto asked = respondInOrder({{"QFileDialog", choose(target)}});
    trigger(kCmdSave);
    EXPECT_TRUE(asked[0]->opened);
    std::ifstream in(damaged, std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()), text);
    EXPECT_TRUE(std::filesystem::exists(target));
    EXPECT_EQ(shownTitle(), "mended.dvx");
}

TEST_F(WindowTest, SaveAsAsksBeforeOverwritingAndWrites) {
    ASSERT_TRUE(openDiagramFile(example("tank.dvx")));
    const std::string target = (tempDir() / "copy.dvx").string();
    { std::ofstream(target) << "old\n"; }
    auto firstLine = [&] {
        std::ifstream in(target);
        std::string line;
        std::getline(in, line);
        return line;
    };
    // Refused: the dialog opens again and is cancelled; nothing written.
    auto seen = respondInOrder({{"QFileDialog", choose(target)},
                                {"QMessageBox", clickButton("No")},
                                {"QFileDialog", [](QWidget* w) { QMetaObject::invokeMethod(w, "reject"); }}});
    trigger(kCmdSaveAs);
    EXPECT_EQ(seen[1]->text.toStdString(), "Overwrite existing file " + target + "?");
    EXPECT_TRUE(seen[2]->opened);
    EXPECT_EQ(firstLine(), "old");
    // Accepted: the diagram is written under the new name.
    respondInOrder({{"QFileDialog", choose(target)}, {"QMessageBox", clickButton("Yes")}});
    trigger(kCmdSaveAs);
    EXPECT_EQ(firstLine().rfind("; Dravex Block Diagram Format (DBDF)", 0), 0u);
    EXPECT_EQ(currentFileName(), target);
    EXPECT_FALSE(diagramModified());
}

}  // namespace
}  // namespace dvx::test
