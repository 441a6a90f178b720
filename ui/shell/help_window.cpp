/*
 * Turns a help key into an HTML page and shows it in a single shared window. A request enters at
 * showHelpTopic, which creates or reuses the window and calls showTopic; that finds the folder,
 * maps the key to a page with an optional anchor, and loads it if the file exists. Block keys take
 * a longer path, through the Blocks menu model, to find the group page that describes them. The
 * folder is looked up again on each request, so nothing about it is cached.
 */
#include "ui/shell/help_window.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

#include "model/catalogue/blocks_menu.h"
#include "model/catalogue/catalogue.h"
#include "model/util/host.h"

namespace dvx::ui {

namespace {

// The pointer clears itself when the window is destroyed, so a closed help window reads as null
// here. It is returned by reference so that showHelpTopic can store a new window in it.
QPointer<HelpWindow>& theWindow() {
    static QPointer<HelpWindow> w;
    return w;
}

// Separators are dropped at the start, merged in the middle and chopped at the end: " A/B (x)"
// gives "a-b-x". Text without letters or digits gives "".
QString slug(const QString& text) {
    QString out;
    bool dash = false;
    for (QChar c : text.toLower()) {
        if (c.isLetterOrNumber()) {
            out += c;
            dash = false;
        } else if (!dash && !out.isEmpty()) {
            out += '-';
            dash = true;
        }
    }
    while (out.endsWith('-')) out.chop(1);
    return out;
}

// The Blocks menu group whose sub-menu lists the type `name`; "" when none.
QString groupOfBlock(const QString& name) {
    // Help can be asked for before anything else has built the menu model.
    if (!blocksMenuBuilt()) buildBlocksMenu();
    for (const MenuItem& top : blocksMenu().items) {
        // Items placed directly on the menu have no group, so a block found there ends in the ""
        // result.
        if (top.subMenu < 0) continue;
        for (const MenuItem& item : blocksSubMenu(top.subMenu).items) {
            const BlockType* type = typeForCommand(item.command);
            if (type && type->name && name == QString::fromUtf8(type->name))
                return QString::fromStdString(top.text).remove('&');
        }
    }
    return {};
}

bool pageExists(const QString& folder, const QString& page) {
    // The anchor is cut off before the test, so a page counts as existing even if it lacks that
    // anchor.
    const QString file = page.section('#', 0, 0);
    return QFileInfo::exists(QDir(folder).filePath(file));
}

}  // namespace

QString helpFolder() {
    const QString env = qEnvironmentVariable("DRAVEX_HELP_DIR");
    // When the variable is set it decides alone: a folder that does not exist gives "", and the
    // places below are not tried.
    if (!env.isEmpty()) return QDir(env).exists() ? env : QString();
    const QString installed = QCoreApplication::applicationDirPath() + "/../share/dravex/help";
    if (QFileInfo::exists(installed + "/index.html")) return QDir(installed).canonicalPath();
    const QString source = QStringLiteral(DRAVEX_HELP_SOURCE_DIR);
    if (QFileInfo::exists(source + "/index.html")) return source;
    // Last choice, a folder fixed when the program was built.
    const QString prefix = QStringLiteral(DRAVEX_HELP_INSTALL_DIR);
    if (QFileInfo::exists(prefix + "/index.html")) return prefix;
    return {};
}

QString helpPageForKey(const QString& key) {
    if (key == kHelpContentsKey) return "index.html";
    const QString own = slug(key) + ".html";
    if (key.endsWith(" block")) {
        // 6 is the length of " block": "gain block" gives the name "gain" and the own page
        // "gain-block.html". In a group titled "Signal Math" it would fall back to
        // "blocks-signal-math.html#gain".
        const QString name = key.left(key.size() - 6);
        const QString folder = helpFolder();
        if (!folder.isEmpty() && pageExists(folder, own)) return own;
        const QString group = groupOfBlock(name);
        if (!group.isEmpty()) return "blocks-" + slug(group) + ".html#" + name;
        // Blocks on the Blocks menu itself (userFunction) and vector blocks.
        return "blocks-other.html#" + name;
    }
    // Returned without checking that the file exists; showTopic does that.
    return own;
}

HelpWindow::HelpWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName("helpWindow");
    setWindowTitle("Dravex Help");
    browser_ = new QTextBrowser(this);
    browser_->setObjectName("helpBrowser");
    browser_->setOpenLinks(true);
    browser_->setOpenExternalLinks(true);
    auto* contents = new QPushButton("&Contents", this);
    auto* back = new QPushButton("&Back", this);
    auto* forward = new QPushButton("&Forward", this);
    auto* using_ = new QPushButton("&Using Help", this);
    connect(contents, &QPushButton::clicked, this, [this] { showTopic(kHelpContentsKey); });
    connect(using_, &QPushButton::clicked, this, [this] { showTopic(kHelpUsingHelpKey); });
    connect(back, &QPushButton::clicked, browser_, &QTextBrowser::backward);
    connect(forward, &QPushButton::clicked, browser_, &QTextBrowser::forward);
    connect(browser_, &QTextBrowser::backwardAvailable, back, &QPushButton::setEnabled);
    connect(browser_, &QTextBrowser::forwardAvailable, forward, &QPushButton::setEnabled);
    // Both start greyed because the browser has no history yet; the signals connected above enable
    // them later.
    back->setEnabled(false);
    forward->setEnabled(false);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {contents, back, forward, using_}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(browser_);
    resize(720, 560);
}

bool HelpWindow::showTopic(const QString& key) {
    const QString folder = helpFolder();
    const QString page = helpPageForKey(key);
    // An empty folder has to be ruled out first, since QDir takes "" as the current directory. On
    // failure the browser keeps the page it had.
    if (folder.isEmpty() || !pageExists(folder, page)) return false;
    browser_->setSearchPaths({folder});
    const QString file = page.section('#', 0, 0);
    const QString anchor = page.section('#', 1);
    // The anchor is set separately because fromLocalFile would treat "#" as part of the file name.
    QUrl url = QUrl::fromLocalFile(QDir(folder).filePath(file));
    if (!anchor.isEmpty()) url.setFragment(anchor);
    browser_->setSource(url);
    return true;
}

QString HelpWindow::currentPage() const {
    const QUrl url = browser_->source();
    QString page = QFileInfo(url.toLocalFile()).fileName();
    if (url.hasFragment()) page += "#" + url.fragment();
    return page;
}

HelpWindow* helpWindow() { return theWindow(); }

void showHelpTopic(QWidget* parent, const QString& key) {
    QPointer<HelpWindow>& w = theWindow();
    // True on first use and again after the user closed the window, which deletes it. An open
    // window is reused and keeps its first parent.
    if (!w) {
        w = new HelpWindow(parent);
        w->setAttribute(Qt::WA_DeleteOnClose);
    }
    if (!w->showTopic(key)) {
        host().messageBox("Can not find 'dravex.hlp'", DVX_MB_OK | DVX_MB_ICONEXCLAMATION);
        // A window that is not on screen is discarded; a visible one stays open on its earlier
        // page.
        if (!w->isVisible()) w->deleteLater();
        return;
    }
    w->show();
    w->raise();
    w->activateWindow();
}

void showBlockHelp(QWidget* parent, const char* typeName) {
    showHelpTopic(parent, QString::fromUtf8(typeName) + " block");
}

}  // namespace dvx::ui
