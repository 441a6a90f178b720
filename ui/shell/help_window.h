// Help: HTML topics in the help folder shown in one help window.
//
// A topic key names a page: the key in lower case with every run of
// characters other than letters and digits replaced by "-", plus ".html"
// ("Wiring Blocks" -> wiring-blocks.html). The contents are index.html; a
// block's help key is "<name> block", which shows the block's entry on the
// page of its Blocks menu group (blocks-<group>.html#<name>) when the block
// has no page of its own.
//
// The help folder: $DRAVEX_HELP_DIR, else share/dravex/help beside the
// program's folder (an installed program), else the source tree's
// docs/help. When the folder or the page is missing the user is told
// "Can not find 'dravex.hlp'".
#pragma once

#include <QString>
#include <QWidget>

class QTextBrowser;

namespace dvx::ui {

constexpr const char* kHelpContentsKey = "Contents";
constexpr const char* kHelpUsingHelpKey = "Using Help";

// The folder the pages are read from ("" when none was found).
QString helpFolder();
// The page file (with an anchor) for a key, relative to the help folder.
QString helpPageForKey(const QString& key);

class HelpWindow : public QWidget {
    Q_OBJECT
public:
    explicit HelpWindow(QWidget* parent = nullptr);
    // Shows the page of `key`. False when it cannot be found.
    bool showTopic(const QString& key);
    QTextBrowser* browser() const { return browser_; }
    QString currentPage() const;

private:
    QTextBrowser* browser_;
};

// Opens (or raises) the help window on `key`; the missing-help message
// when there is no such page.
void showHelpTopic(QWidget* parent, const QString& key);
// Block help: the key "<typeName> block".
void showBlockHelp(QWidget* parent, const char* typeName);
// The help window, when one was opened.
HelpWindow* helpWindow();

}  // namespace dvx::ui
