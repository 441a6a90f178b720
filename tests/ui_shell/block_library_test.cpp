// The block library window and quick insert: the View item shows the panel
// and the settings remember it; the search filters the tree as the user
// types; a click on a block, a drop on the canvas and quick insert place
// the block exactly as the Blocks menu and a click on the canvas do.
#include <QDir>
#include <QTemporaryDir>
#include <cstdlib>
#include <filesystem>
#include <QDrag>
#include <QHelpEvent>
#include <QImage>
#include <QToolTip>
#include <set>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>

#include "addons/host/startup_addons.h"
#include "files/settings_keys.h"
#include "model/blocks.h"
#include "model/catalogue/block_library.h"
#include "model/catalogue/catalogue.h"
#include "model/tree.h"
#include "ui/canvas/level_view.h"
#include "ui/shell/block_library_commands.h"
#include "ui/shell/block_library_panel.h"
#include "ui/shell/diagram_area.h"
#include "ui/shell/menu_table.h"
#include "ui/shell/quick_insert_popup.h"
#include "window_fixture.h"

namespace dvx::test {
namespace {

// Drives the library panel and the canvas of a real window with synthetic mouse, key and drag
// events. The tests build the same diagram in two ways, by the Blocks menu and by the library, a
// drop or quick insert, and compare the saved texts. savedAndCleared empties the diagram after
// each way, so the next block placed is again number 1 and both texts start from the same state.
class LibraryWindowTest : public WindowTest {
protected:
    ui::BlockLibraryPanel* panel() const { return window->libraryPanel(); }
    ui::LevelView* canvas() const { return window->diagramArea()->levelView(); }

    // Walks the whole tree, children included, and skips rows whose command is 0, which are group
    // titles. The type name is kept in the row's data under Qt::UserRole + 1, apart from the text
    // shown. Only rows now in the tree are seen, so a search that filters a block out makes this
    // return null.
    QTreeWidgetItem* itemFor(const QString& typeName) const {
        for (QTreeWidgetItemIterator it(panel()->tree()); *it; ++it)
            if (ui::BlockLibraryTree::commandOf(*it) && (*it)->data(0, Qt::UserRole + 1).toString() == typeName)
                return *it;
        return nullptr;
    }

    void clickItem(QTreeWidgetItem* item) {
        QTreeWidget* tree = panel()->tree();
        // The row is scrolled into view first: visualItemRect is in viewport coordinates, and the
        // centre of a row out of view would lie outside the viewport that gets the click.
        tree->scrollToItem(item);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(item).center());
        QCoreApplication::processEvents();
    }

    void clickCanvas(QPoint p) {
        QTest::mouseClick(canvas()->surface(), Qt::LeftButton, {}, p);
        QCoreApplication::processEvents();
    }

    // The diagram as saved, then cleared for the next way of building it.
    std::string savedAndCleared(const char* name) {
        // The two ways are saved under different file names and then compared, so the comparison
        // holds only as long as the text does not depend on the name.
        const std::string path = (tempDir() / name).string();
        EXPECT_TRUE(saveDiagramAs(path));
        QFile f(QString::fromStdString(path));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        const std::string text = f.readAll().toStdString();
        // The text is already read, so the diagram may be given up: it is marked unmodified before
        // newDiagram replaces it, and the canvas is reloaded afterwards to show the new, empty
        // level.
        setDiagramModified(false);
        EXPECT_TRUE(newDiagram());
        canvas()->reloadLevel();
        return text;
    }

    // A drag from the library's tree dropped at canvas point p, as the
    // window system delivers it.
    void dropOnCanvas(QTreeWidgetItem* item, QPoint p) {
        QTreeWidget* tree = panel()->tree();
        // mimeData returns a new object that belongs to the caller. The three events below only
        // point to it, so it has to live until the drop has been handled and is deleted after
        // that.
        QMimeData* data = tree->model()->mimeData({tree->indexFromItem(item)});
        ASSERT_NE(data, nullptr);
        QWidget* surface = canvas()->surface();
        // The events are sent straight to the canvas surface, since a real QDrag would run its own
        // loop and wait for the mouse. The order is enter, move, drop, and the drop has no button
        // held because the release is what causes it.
        QDragEnterEvent enter(p, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(surface, &enter);
        EXPECT_TRUE(enter.isAccepted());
        QDragMoveEvent move(p, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(surface, &move);
        QDropEvent drop(QPointF(p), Qt::CopyAction, data, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(surface, &drop);
        EXPECT_TRUE(drop.isAccepted());
        delete data;
        QCoreApplication::processEvents();
    }
};

TEST_F(LibraryWindowTest, ViewItemShowsThePanelAndTheSettingsRememberIt) {
    EXPECT_FALSE(panel()->isVisible());
    trigger(ui::kCmdBlockLibrary);
    EXPECT_TRUE(panel()->isVisible());
    EXPECT_TRUE(item(ui::kCmdBlockLibrary)->isChecked());
    EXPECT_EQ(setting(kLibraryKey), "1");
    // Its own close button puts it away as the item does.
    panel()->close();
    // Closing the panel by its own button runs no menu command, so commandDone is called here as
    // after a command; the check mark and the setting are then expected to follow the panel.
    window->commandDone();
    EXPECT_FALSE(item(ui::kCmdBlockLibrary)->isChecked());
    EXPECT_EQ(setting(kLibraryKey), "0");

    // Shown again, it takes the keys and a new search replaces the last.
    QTest::keyClicks(panel()->searchField(), "gain");
    // The field still holds "gain" from the keys typed while the panel was hidden. If showing the
    // panel did not make new typing replace that text, the field would end up as "gainplot".
    trigger(ui::kCmdBlockLibrary);
    EXPECT_EQ(QApplication::focusWidget(), panel()->searchField());
    // The keys go to whichever widget has the focus, not to the field by name, so this also fails
    // when the focus is elsewhere.
    QTest::keyClicks(QApplication::focusWidget(), "plot");
    EXPECT_EQ(panel()->searchField()->text(), QString("plot"));
    // Hides the panel again, so that the restore below has to show it by itself.
    trigger(ui::kCmdBlockLibrary);

    // The next start shows it again where it was docked.
    writeSettingInt(kLibraryKey, 1);
    // Both settings are written directly, as an earlier session would have left them, before
    // restoreBlockLibrary is called.
    writeSettingInt(kLibraryAreaKey, Qt::RightDockWidgetArea);
    ui::restoreBlockLibrary(*window);
    EXPECT_TRUE(panel()->isVisible());
    EXPECT_EQ(window->dockWidgetArea(panel()), Qt::RightDockWidgetArea);
    EXPECT_TRUE(item(ui::kCmdBlockLibrary)->isChecked());
}

TEST_F(LibraryWindowTest, SearchFiltersTheTreeAsTheUserTypes) {
    trigger(ui::kCmdBlockLibrary);
    const std::vector<BlockLibraryGroup> all = blockLibrary();
    for (const char* query : {"", "gain", "INTEGR", "reset integr", "uniform", "hyperbolic", "zzz"}) {
        SCOPED_TRACE(query);
        // keyClicks adds to the text already there, so the field is emptied before each query. For
        // the query "" nothing is typed, and clearing alone has to bring back the full list.
        panel()->searchField()->clear();
        QTest::keyClicks(panel()->searchField(), query);
        // The expected list comes from the model's own filter, so this loop checks that the panel
        // agrees with filterBlockLibrary, not that the filter picks the right blocks.
        const std::vector<BlockLibraryGroup> expected = filterBlockLibrary(all, query);
        QStringList names;
        int titled = 0;
        for (const BlockLibraryGroup& g : expected) {
            // A group with an empty title has no title row in the tree, so only titled groups are
            // counted for the comparison with the rows below.
            titled += !g.title.empty();
            for (const BlockLibraryEntry& e : g.entries) names << QString::fromStdString(e.typeName);
        }
        EXPECT_EQ(panel()->shownTypeNames(), names);
        // Groups without a match are not in the tree.
        int groups = 0;
        // A top-level row with command 0 is a group title. Blocks of an untitled group stand at
        // the top level too, but have a command and add nothing to the sum.
        for (int i = 0; i < panel()->tree()->topLevelItemCount(); ++i)
            groups += ui::BlockLibraryTree::commandOf(panel()->tree()->topLevelItem(i)) == 0;
        EXPECT_EQ(groups, titled);
    }
    // The empty search lists every block of the Blocks menu.
    panel()->searchField()->clear();
    int menuBlocks = 0;
    for (const BlockLibraryGroup& g : all) menuBlocks += static_cast<int>(g.entries.size());
    EXPECT_EQ(panel()->shownTypeNames().size(), menuBlocks);
    for (const char* type : {"gain", "plot", "integrator", "neuralNet", "DDE"})
        EXPECT_TRUE(panel()->shownTypeNames().contains(type)) << type;
}

TEST_F(LibraryWindowTest, ClickPlacesTheBlockAsTheBlocksMenuDoes) {
    trigger(ui::kCmdBlockLibrary);
    const QPoint at(140, 90);
    const char* types[] = {"gain", "sinusoid", "plot", "summingJunction"};
    for (const char* type : types) {
        SCOPED_TRACE(type);
        window->blockAction(type)->trigger();
        EXPECT_EQ(canvas()->gesture(), ui::Gesture::Placing);
        clickCanvas(at);
        const std::string byMenu = savedAndCleared("menu.dvx");
        // Guards the comparison below: two diagrams that both failed to get the block would also
        // be equal.
        EXPECT_NE(byMenu.find(std::string("=\"") + type + "\""), std::string::npos);

        QTreeWidgetItem* entry = itemFor(type);
        ASSERT_NE(entry, nullptr);
        clickItem(entry);
        EXPECT_EQ(canvas()->gesture(), ui::Gesture::Placing);
        clickCanvas(at);
        EXPECT_EQ(savedAndCleared("library.dvx"), byMenu);
    }
    // Enter in the search field places the first match.
    QTest::keyClicks(panel()->searchField(), "uniform");
    QTest::keyClick(panel()->searchField(), Qt::Key_Return);
    ASSERT_EQ(canvas()->gesture(), ui::Gesture::Placing);
    clickCanvas(at);
    ASSERT_EQ(blockCount(), 1);
    // The type name "noise" does not contain "uniform", so the search has to match more than type
    // names.
    EXPECT_STREQ(blockById(1)->blockType->name, "noise");
}

TEST_F(LibraryWindowTest, EscapeAfterAClickAbandonsThePlacement) {
    trigger(ui::kCmdBlockLibrary);
    clickItem(itemFor("gain"));
    ASSERT_EQ(canvas()->gesture(), ui::Gesture::Placing);
    // The block already exists in the model while it is being placed, before any click on the
    // canvas. Escape therefore has to remove it as well as end the gesture.
    ASSERT_EQ(blockCount(), 1);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_EQ(canvas()->gesture(), ui::Gesture::Idle);
    EXPECT_EQ(blockCount(), 0);
}

class LibraryAddonTest : public LibraryWindowTest {
protected:
    // The base teardown runs first, so the add-ons are released only after the window fixture has
    // finished. Doing this in TearDown also releases them when an ASSERT ends the test early.
    void TearDown() override {
        LibraryWindowTest::TearDown();
        releaseStartupAddons();
    }
};

TEST_F(LibraryAddonTest, LoadedAddonGroupIsListedAndPlaces) {
    trigger(ui::kCmdBlockLibrary);
    EXPECT_NE(itemFor("userFunction"), nullptr);
    // Start-up libraries are named, and found in the user's add-on folder.
    QTemporaryDir data;
    ASSERT_TRUE(data.isValid());
    const std::filesystem::path folder = std::filesystem::path(data.path().toStdString()) / "dravex" / "addons";
    std::filesystem::create_directories(folder);
    // The file name without ".so" is the name written to the setting below; the loader has to find
    // the file in this folder from that name alone.
    std::filesystem::copy_file(ADDON_TEST_LIBRARY, folder / "addontest.so");
    ::setenv("XDG_DATA_HOME", data.path().toLocal8Bit().constData(), 1);
    ASSERT_TRUE(writeSettingText(kAddonsKey, "addontest"));
    // XDG_DATA_HOME points to the temporary folder only for this call, since the folder is removed
    // when the test ends.
    const int loaded = loadStartupAddons();
    ::unsetenv("XDG_DATA_HOME");
    ASSERT_EQ(loaded, 1);
    window->commandDone();   // the library follows the Blocks menu
    QTreeWidgetItem* group = nullptr;
    for (int i = 0; i < panel()->tree()->topLevelItemCount(); ++i)
        if (panel()->tree()->topLevelItem(i)->text(0) == "Test Group") group = panel()->tree()->topLevelItem(i);
    ASSERT_NE(group, nullptr);
    // The entry is looked up by its shown text, because itemFor cannot tell it apart: its type
    // name is "userFunction", the same as the entry that was there before the add-on was loaded.
    QTreeWidgetItem* layout = nullptr;
    for (int i = 0; i < group->childCount(); ++i)
        if (group->child(i)->text(0) == "Layout Block") layout = group->child(i);
    ASSERT_NE(layout, nullptr);
    clickItem(layout);
    ASSERT_EQ(canvas()->gesture(), ui::Gesture::Placing);
    clickCanvas(QPoint(100, 100));
    ASSERT_EQ(blockCount(), 1);
    EXPECT_STREQ(blockById(1)->name, "addontest.LAYOUT");
    // Found by the function it calls.
    QTest::keyClicks(panel()->searchField(), "addontest.layout");
    // The query is in lower case while the block's name has "LAYOUT" in capitals, so case must not
    // matter. Exactly one entry may remain, which means the plain userFunction entry is filtered
    // out.
    EXPECT_EQ(panel()->shownTypeNames(), QStringList{"userFunction"});
}

TEST_F(LibraryWindowTest, DropPlacesTheBlockAtTheDropPoint) {
    trigger(ui::kCmdBlockLibrary);
    const QPoint points[] = {{60, 40}, {250, 180}, {123, 301}};
    for (const QPoint& at : points) {
        window->blockAction("gain")->trigger();
        clickCanvas(at);
        const std::string byMenu = savedAndCleared("menu.dvx");
        ASSERT_NE(byMenu.find("=\"gain\""), std::string::npos);
        dropOnCanvas(itemFor("gain"), at);
        // Unlike a click on a library entry, a drop already names the place, so no placing gesture
        // may be left waiting for a click.
        EXPECT_EQ(canvas()->gesture(), ui::Gesture::Idle);
        ASSERT_EQ(blockCount(), 1);
        EXPECT_EQ(canvas()->blockAt(at + QPoint(2, 2)), blockById(1));
        EXPECT_EQ(savedAndCleared("dropped.dvx"), byMenu);
    }
}

// A drop carries a number from whoever started the drag: only a number that
// places a block is taken, never another command (105 would be Exit).
TEST_F(LibraryWindowTest, DropOfAnythingButABlockIsRefused) {
    const QPoint at(80, 80);
    // Besides numbers of other kinds, the list has a word, an empty payload, a negative number and
    // 99999999999, which is above the 32-bit limit of 2147483647 and must not be cut down to some
    // valid command.
    const char* payloads[] = {"105", "100", "700", "701", "999", "-1", "gain", "", "99999999999"};
    for (const char* payload : payloads) {
        SCOPED_TRACE(payload);
        QMimeData data;
        data.setData(ui::kBlockCommandMime, payload);
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(canvas()->surface(), &enter);
        EXPECT_FALSE(enter.isAccepted());
        // The drop is sent although the enter was refused, so the drop handler has to check the
        // payload itself and cannot rely on the earlier refusal.
        QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(canvas()->surface(), &drop);
        EXPECT_FALSE(shellState().quitRequested);
        EXPECT_EQ(blockCount(), 0);
        EXPECT_EQ(canvas()->gesture(), ui::Gesture::Idle);
    }
    // The number of a real block is taken.
    QMimeData data;
    // The number is read from the menu action, so it stays right when the commands are renumbered.
    // Its acceptance also shows that the refusals above come from the payloads and not from a
    // canvas that refuses every drop.
    data.setData(ui::kBlockCommandMime, QByteArray::number(window->blockAction("gain")->data().toInt()));
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(canvas()->surface(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(canvas()->surface(), &drop);
    EXPECT_EQ(blockCount(), 1);
}

TEST_F(LibraryWindowTest, QuickInsertPlacesTheBestMatchAtThePointer) {
    trigger(ui::kCmdQuickInsert);
    auto* opened = window->findChild<ui::QuickInsertPopup*>();
    ASSERT_NE(opened, nullptr);
    EXPECT_TRUE(opened->isVisible());
    opened->close();
    QCoreApplication::processEvents();

    struct Case {
        const char* typed;
        // "sin" must give sin and not sinusoid, which starts with the same letters; "uniform"
        // finds a block whose type name lacks the word; "Gain" shows that case does not matter.
        const char* placed;
    } cases[] = {{"sin", "sin"}, {"integ", "integrator"}, {"uniform", "noise"}, {"Gain", "gain"}};
    const QPoint at(200, 120);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // The popup is opened with a fixed point instead of through the command, so that the menu
        // placement below can click at exactly the same place.
        ui::QuickInsertPopup* popup = ui::openQuickInsert(*window, at);
        ASSERT_NE(popup, nullptr);
        QTest::keyClicks(popup->searchField(), c.typed);
        ASSERT_GT(popup->matches()->count(), 0);
        QTest::keyClick(popup->searchField(), Qt::Key_Return);
        QCoreApplication::processEvents();
        ASSERT_EQ(blockCount(), 1);
        EXPECT_STREQ(blockById(1)->blockType->name, c.placed);
        // Return alone finishes the placement; no click on the canvas is needed.
        EXPECT_EQ(canvas()->gesture(), ui::Gesture::Idle);
        // Where a menu placement clicked at the same point puts it.
        const std::string quick = savedAndCleared("quick.dvx");
        window->blockAction(c.placed)->trigger();
        clickCanvas(at);
        EXPECT_EQ(savedAndCleared("menu.dvx"), quick);
    }
    // The arrow keys choose another match.
    ui::QuickInsertPopup* popup = ui::openQuickInsert(*window, at);
    QTest::keyClicks(popup->searchField(), "integ");
    // The text is read before Return is pressed, because accepting a match ends the popup's work.
    // Down moves from the first row, 0, to row 1, even though the key goes to the search field.
    const QString second = popup->matches()->item(1)->text();
    QTest::keyClick(popup->searchField(), Qt::Key_Down);
    QTest::keyClick(popup->searchField(), Qt::Key_Return);
    ASSERT_EQ(blockCount(), 1);
    EXPECT_TRUE(second.startsWith(QString::fromUtf8(blockById(1)->blockType->name)));
}

// A picture for review: laid out at least at its size hint, not blank;
// written to DRAVEX_RENDER_DIR when set.
void picture(QWidget* w, const char* name) {
    QCoreApplication::processEvents();
    EXPECT_GE(w->width(), w->minimumSizeHint().width()) << name;
    EXPECT_GE(w->height(), w->minimumSizeHint().height()) << name;
    const QImage image = w->grab().toImage();
    // Samples every second pixel in both directions, a quarter of the image. More than three
    // colours are required, so a blank picture or one of plain text colour on background fails.
    std::set<QRgb> colours;
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2) colours.insert(image.pixel(x, y));
    EXPECT_GT(colours.size(), 3u) << name;
    const QByteArray dir = qgetenv("DRAVEX_RENDER_DIR");
    if (!dir.isEmpty()) {
        QDir().mkpath(QString::fromLocal8Bit(dir));
        image.save(QString::fromLocal8Bit(dir) + "/" + name + ".png");
    }
}

TEST_F(LibraryWindowTest, LibraryPopupAndTooltipRender) {
    ASSERT_TRUE(openDiagramFile(example("tank.dvx")));
    canvas()->reloadLevel();
    trigger(ui::kCmdBlockLibrary);
    picture(window.get(), "library_window");
    QTest::keyClicks(panel()->searchField(), "integ");
    picture(window.get(), "library_search");
    // Every entry's text fits the panel's default width.
    QTreeWidget* tree = panel()->tree();
    // The row's left edge includes its indentation, so adding the text's width gives the place
    // where the text ends. With a left edge of 20 and a text of 150, the viewport must be at least
    // 170 wide.
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        EXPECT_LE(tree->visualItemRect(*it).left() + tree->fontMetrics().horizontalAdvance((*it)->text(0)),
                  tree->viewport()->width())
            << (*it)->text(0).toStdString();

    ui::QuickInsertPopup* popup = ui::openQuickInsert(*window, QPoint(120, 80));
    QTest::keyClicks(popup->searchField(), "sin");
    picture(popup, "quick_insert");
    popup->close();
    QCoreApplication::processEvents();

    // The tooltip of the tank's first block with parameters.
    Node* withParams = nullptr;
    // Takes the lowest numbered block that has parameters and lies directly in the level on show;
    // a block inside a compound is not on the canvas and could not be pointed at.
    for (int id = 1; id <= blockCount() && !withParams; ++id)
        if (Node* b = blockById(id); b->parent == currentCompound() && b->blockType->paramCount > 0) withParams = b;
    ASSERT_NE(withParams, nullptr);
    // Halfway along the top edge and one pixel down, which is just inside the block: edges at 40
    // and 90 give x = 65.
    const QPoint at((withParams->rect.left + withParams->rect.right) / 2, withParams->rect.top + 1);
    // The help event is sent directly, which avoids waiting for the hover delay. It carries the
    // point twice, in surface and in screen coordinates.
    QHelpEvent e(QEvent::ToolTip, at, canvas()->surface()->mapToGlobal(at));
    QApplication::sendEvent(canvas()->surface(), &e);
    ASSERT_TRUE(QToolTip::isVisible());
    EXPECT_TRUE(QToolTip::text().startsWith("Type: "));
    // QToolTip gives no access to its widget, so it is searched for among the top-level windows by
    // Qt's internal class name. The visibility test passes over a label that is hidden.
    QWidget* tip = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->inherits("QTipLabel") && top->isVisible()) tip = top;
    ASSERT_NE(tip, nullptr);
    picture(tip, "block_tooltip");
}

}  // namespace
}  // namespace dvx::test
