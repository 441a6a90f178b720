// The menus that come with what is loaded: an add-on library's block group
// in the Blocks menu, and the Library menu of a diagram with library
// blocks, whose items place a copy of the library block.
#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>
#include <filesystem>

#include "addons/host/startup_addons.h"
#include "files/settings_keys.h"
#include "model/blocks.h"
#include "model/compound.h"
#include "model/extensions.h"
#include "model/wart_lookup.h"
#include "model/tree.h"
#include "ui/canvas/level_view.h"
#include "ui/shell/diagram_area.h"
#include "window_fixture.h"

namespace dvx::test {
namespace {

QAction* itemNamed(QMenu* menu, const QString& text) {
    for (QAction* a : menu->actions())
        if (a->text() == text) return a;
    return nullptr;
}

class AddonMenuTest : public WindowTest {
protected:
    void TearDown() override {
        WindowTest::TearDown();
        releaseStartupAddons();
    }
};

TEST_F(AddonMenuTest, AddonGroupJoinsTheBlocksMenuAndPlaces) {
    // Start-up libraries are named, and found in the user's add-on folder.
    QTemporaryDir data;
    ASSERT_TRUE(data.isValid());
    const std::filesystem::path folder = std::filesystem::path(data.path().toStdString()) / "dravex" / "addons";
    std::filesystem::create_directories(folder);
    std::filesystem::copy_file(ADDON_TEST_LIBRARY, folder / "addontest.so");
    ::setenv("XDG_DATA_HOME", data.path().toLocal8Bit().constData(), 1);
    ASSERT_TRUE(writeSettingText(kAddonsKey, "addontest"));
    const int loaded = loadStartupAddons();
    ::unsetenv("XDG_DATA_HOME");
    ASSERT_EQ(loaded, 1);
    window->commandDone();   // the menus follow the catalogue's menu model
    QAction* group = itemNamed(window->blocksMenu(), "Test Group");
    ASSERT_NE(group, nullptr);
    ASSERT_NE(group->menu(), nullptr);
    QAction* layout = itemNamed(group->menu(), "Layout Block");
    ASSERT_NE(layout, nullptr);
    EXPECT_NE(itemNamed(group->menu(), "Counts Block"), nullptr);
    const int before = blockCount();
    layout->trigger();
    ASSERT_EQ(blockCount(), before + 1);
    EXPECT_EQ(window->diagramArea()->levelView()->gesture(), ui::Gesture::Placing);
    EXPECT_STREQ(blockById(blockCount())->name, "addontest.LAYOUT");
}

TEST_F(WindowTest, LibraryMenuPlacesACopyOfTheLibraryBlock) {
    // The compound of the example marked as a library block.
    const std::string path = example("compound_model.dvx");
    QFile file(QString::fromStdString(path));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QByteArray text = file.readAll();
    file.close();
    ASSERT_TRUE(text.contains("#1,1<C>"));
    text.replace("#1,1<C>", "#1,1<CL>");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
    file.close();

    ASSERT_TRUE(openDiagramFile(path));
    window->commandDone();
    QMenu* library = window->libraryMenu();
    ASSERT_NE(library, nullptr);
    ASSERT_EQ(library->actions().size(), 1);
    // Before Help, with the compound's name.
    const QList<QAction*> bar = window->menuBar()->actions();
    EXPECT_EQ(bar.indexOf(library->menuAction()) + 1, bar.indexOf(window->helpMenu()->menuAction()));
    EXPECT_EQ(library->actions().front()->text(), QString("first order lag"));

    Node* original = blockById(2);
    ASSERT_EQ(original->kind, kKindCompound);
    const int before = blockCount();
    library->actions().front()->trigger();
    ui::LevelView* view = window->diagramArea()->levelView();
    ASSERT_EQ(view->gesture(), ui::Gesture::Placing);
    // The compound and its three members, wired among themselves.
    ASSERT_EQ(blockCount(), before + 4);
    const QPoint at(300, 320);
    QTest::mouseMove(view->surface(), at);
    QTest::mouseClick(view->surface(), Qt::LeftButton, Qt::NoModifier, at);
    EXPECT_EQ(view->gesture(), ui::Gesture::Idle);
    Node* copy = blockById(before + 1);
    EXPECT_EQ(copy->kind, kKindCompound);
    EXPECT_EQ(copy->parent, currentCompound());
    EXPECT_NE(copy->rect.left, original->rect.left);
    const List* members = compoundMembers(copy);
    ASSERT_NE(members, nullptr);
    EXPECT_EQ(members->curSize, 3);
    // The copy's integrator is fed by the copy's gain, not the original's.
    Node* gainCopy = blockById(before + 3);
    Node* integratorCopy = blockById(before + 4);
    ASSERT_STREQ(integratorCopy->blockType->name, "integrator");
    ASSERT_NE(inputWart(integratorCopy, 1)->source, nullptr);
    EXPECT_EQ(inputWart(integratorCopy, 1)->source->owner, gainCopy);
    EXPECT_TRUE(diagramModified());

    // Escape while placing deletes the copy again.
    library->actions().front()->trigger();
    ASSERT_EQ(blockCount(), before + 8);
    QTest::keyClick(view, Qt::Key_Escape);
    EXPECT_EQ(view->gesture(), ui::Gesture::Idle);
    EXPECT_EQ(blockCount(), before + 4);
}

}  // namespace
}  // namespace dvx::test
