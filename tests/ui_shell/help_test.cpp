// Help: each help command opens its topic in the help window, every block
// of the Blocks menu has an entry on a page, every link of the pages leads
// somewhere, and a missing help folder gives the old message.
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTextBrowser>

#include "model/catalogue/blocks_menu.h"
#include "model/catalogue/catalogue.h"
#include "model/blocks.h"
#include "model/node.h"
#include "ui/shell/help_window.h"
#include "window_fixture.h"

namespace dvx::test {
namespace {

// Checks the help from two sides: through the window, where a command must bring up the right
// page, and by reading the HTML files directly and comparing them with the block catalogue and
// with each other. Page text comes back empty when a file cannot be opened, and the tests take
// empty text as a missing page. The tests that gather their cases from menus or pages also require
// a minimum number of them, so that an empty folder or a pattern that no longer matches cannot
// pass unnoticed.
QString readPage(const QString& file) {
    QFile f(QDir(ui::helpFolder()).filePath(file));
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(f.readAll());
}

struct TopicCase {
    int command;
    const char* page;
    const char* heading;
};

const TopicCase kTopics[] = {
    {150, "index.html", "Dravex Help"},
    {151, "using-help.html", "Using Help"},
    {152, "how-dravex-executes-a-block-diagram.html", "How Dravex executes a block diagram"},
    {153, "simulate.html", "Running simulations"},
    {154, "wiring-blocks.html", "Wiring blocks"},
    {155, "examples-of-building-block-diagrams.html", "Examples of building block diagrams"},
};

class HelpTopics : public WindowTest, public ::testing::WithParamInterface<TopicCase> {};

TEST_P(HelpTopics, CommandOpensItsPage) {
    const TopicCase& c = GetParam();
    ASSERT_FALSE(ui::helpFolder().isEmpty());
    window->runCommand(c.command);
    ui::HelpWindow* help = ui::helpWindow();
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(help->isVisible());
    EXPECT_EQ(help->currentPage(), QString(c.page));
    EXPECT_TRUE(help->browser()->toPlainText().contains(c.heading));
    // The help window is reached through a global accessor rather than owned by the test, so it is
    // closed here.
    help->close();
}

INSTANTIATE_TEST_SUITE_P(Table, HelpTopics, ::testing::ValuesIn(kTopics));

// Every block type of the Blocks menu (with its sub-menus) and of the
// vector menu has an anchored entry with its description on a page.
TEST_F(WindowTest, EveryBlockHasAHelpEntry) {
    std::vector<const BlockType*> types;
    // Entries that open a sub-menu are skipped, as their contents are collected separately, and so
    // are entries whose command stands for no named block type.
    auto collect = [&](const MenuModel& m) {
        for (const MenuItem& item : m.items)
            if (item.subMenu < 0)
                if (const BlockType* t = typeForCommand(item.command); t && t->name) types.push_back(t);
    };
    collect(blocksMenu());
    for (int i = 0; i < blocksSubMenuCount(); ++i) collect(blocksSubMenu(i));
    // The vector menu is filled by this call, so it has to come before the menu is collected.
    addVectorBlocksMenu();
    collect(vectorBlocksMenu());
    ASSERT_GT(types.size(), 80u);
    for (const BlockType* t : types) {
        const QString name = QString::fromUtf8(t->name);
        // The key "gain block", for example, should give a page and anchor such as
        // "blocks-arithmetic.html#gain"; the part before the # is the file and the part after it
        // must be the bare type name.
        const QString page = ui::helpPageForKey(name + " block");
        const QString text = readPage(page.section('#', 0, 0));
        ASSERT_FALSE(text.isEmpty()) << page.toStdString();
        EXPECT_EQ(page.section('#', 1), name);
        // The anchor in the lookup result is plain text, while the id in the file is HTML, so a
        // name containing < is searched for as &lt;.
        EXPECT_TRUE(text.contains("id=\"" + name.toHtmlEscaped() + "\"")) << t->name;
        if (t->description) {
            EXPECT_TRUE(text.contains(QString::fromUtf8(t->description).toHtmlEscaped())) << t->name;
        }
    }
    ui::showBlockHelp(window.get(), "gain");
    EXPECT_EQ(ui::helpWindow()->currentPage(), QString("blocks-arithmetic.html#gain"));
    ui::helpWindow()->close();
}

// The connector counts an entry states are those of a block just made
// from the Blocks menu (some kinds set their connectors from their setup
// when they are made).
TEST_F(WindowTest, BlockHelpEntriesStateTheNewBlocksConnectors) {
    const QDir folder(ui::helpFolder());
    // Captures an entry's id and its body. The body stops before the next heading or at the end of
    // the text, so an entry without a ports line cannot pick up its neighbour's counts.
    const QRegularExpression entry(
        "<h2><a name=\"[^\"]*\" id=\"([^\"]*)\"></a>.*?</h2>(.*?)(?=<h2>|$)",
        QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpression ports("<p class=\"ports\">Inputs: (\\d+) &nbsp; Outputs: (\\d+)</p>");
    int checked = 0;
    for (const QString& page : folder.entryList({"blocks-*.html"})) {
        const QString text = readPage(page);
        for (auto it = entry.globalMatch(text); it.hasNext();) {
            const auto m = it.next();
            const auto p = ports.match(m.captured(2));
            if (!p.hasMatch()) continue;
            QString name = m.captured(1);
            // The ampersand is decoded last: decoded first, "&amp;lt;" would turn into "&lt;" and
            // then wrongly into "<".
            name.replace("&lt;", "<").replace("&gt;", ">").replace("&quot;", "\"").replace("&amp;", "&");
            const BlockType* type = findBlockType(name.toUtf8().constData());
            ASSERT_NE(type, nullptr) << page.toStdString() << "#" << name.toStdString();
            Node* b = createBlockOfType(type, 0, 0);
            ASSERT_NE(b, nullptr) << name.toStdString();
            EXPECT_EQ(p.captured(1).toInt(), b->inputs.curSize) << page.toStdString() << "#" << name.toStdString();
            EXPECT_EQ(p.captured(2).toInt(), b->outputs.curSize) << page.toStdString() << "#" << name.toStdString();
            ++checked;
        }
    }
    EXPECT_GT(checked, 80);
}

// Every local link of every page names an existing page (and anchor).
TEST_F(WindowTest, EveryHelpLinkResolves) {
    const QDir folder(ui::helpFolder());
    const QStringList pages = folder.entryList({"*.html"});
    ASSERT_GT(pages.size(), 20);
    // Excluding the colon leaves out links with a scheme, such as web addresses. For
    // "simulate.html#x" group 1 is the file and group 3 is "x"; for "#x" group 1 is empty and the
    // link refers to its own page.
    const QRegularExpression link("href=\"([^\"#:]*)(#([^\"]*))?\"");
    int links = 0;
    for (const QString& page : pages) {
        const QString text = readPage(page);
        for (auto it = link.globalMatch(text); it.hasNext();) {
            const auto m = it.next();
            const QString target = m.captured(1).isEmpty() ? page : m.captured(1);
            // Style sheet references also use href but are not help pages.
            if (target.endsWith(".css")) continue;
            ++links;
            const QString targetText = readPage(target);
            EXPECT_FALSE(targetText.isEmpty()) << page.toStdString() << " -> " << target.toStdString();
            if (!m.captured(3).isEmpty()) {
                EXPECT_TRUE(targetText.contains("id=\"" + m.captured(3) + "\""))
                    << page.toStdString() << " -> " << target.toStdString() << "#" << m.captured(3).toStdString();
            }
        }
    }
    EXPECT_GT(links, 200);
}

TEST_F(WindowTest, MissingHelpFolderShowsTheMessage) {
    setenv("DRAVEX_HELP_DIR", (tempDir() / "no-help-here").c_str(), 1);
    auto seen = answerNextBox("OK");
    window->runCommand(150);
    // Removed straight after the command, so later tests in this process do not inherit the bad
    // folder.
    unsetenv("DRAVEX_HELP_DIR");
    EXPECT_EQ(seen->text, QString("Can not find 'dravex.hlp'"));
}

}  // namespace
}  // namespace dvx::test
