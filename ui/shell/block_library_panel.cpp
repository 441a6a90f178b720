/*
 * Shows the Blocks menu's groups and blocks as a tree that a search field narrows, and turns a
 * click, Enter or a drag into a Blocks menu command. fill builds the tree from the filtered
 * library, and each block item carries its command number, which commandOf reads back for the
 * click, key and drag code. The tree emits placeRequested, the panel passes it on, and whoever
 * listens does the placing. refresh refills the tree when the menu's revision differs from the one
 * last listed.
 */
#include "ui/shell/block_library_panel.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QVBoxLayout>

#include "model/catalogue/block_library.h"
#include "model/catalogue/blocks_menu.h"

namespace dvx::ui {

namespace {

constexpr int kCommandRole = Qt::UserRole;
constexpr int kTypeNameRole = Qt::UserRole + 1;

// The item has no parent yet: the caller must hand it to the tree or to a group, which then owns
// it.
QTreeWidgetItem* blockItem(const BlockLibraryEntry& e) {
    auto* item = new QTreeWidgetItem(QStringList(QString::fromStdString(e.caption)));
    item->setData(0, kCommandRole, e.command);
    item->setData(0, kTypeNameRole, QString::fromStdString(e.typeName));
    QString tip = QString::fromStdString(e.typeName);
    if (!e.description.empty()) tip += "\n" + QString::fromStdString(e.description);
    item->setToolTip(0, tip);
    // The status line says what the block does, as for its Blocks menu item.
    item->setStatusTip(0, QString::fromStdString(e.description));
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled);
    return item;
}

}  // namespace

BlockLibraryTree::BlockLibraryTree(QWidget* parent) : QTreeWidget(parent) {
    setObjectName("BlockLibraryTree");
    setHeaderHidden(true);
    setColumnCount(1);
    setRootIsDecorated(true);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragOnly);
    connect(this, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) {
        if (const int command = commandOf(item)) emit placeRequested(command);
    });
}

// Null and group items both give 0, as an unset role converts to 0, so callers take 0 as "not a
// block" and need no null check of their own.
int BlockLibraryTree::commandOf(const QTreeWidgetItem* item) {
    return item ? item->data(0, kCommandRole).toInt() : 0;
}

QStringList BlockLibraryTree::mimeTypes() const { return {QString::fromLatin1(kBlockCommandMime)}; }

QMimeData* BlockLibraryTree::mimeData(const QList<QTreeWidgetItem*>& items) const {
    const int command = items.isEmpty() ? 0 : commandOf(items.front());
    // A null result makes the view start no drag; otherwise the caller owns the data. Command 812,
    // say, travels as the text "812".
    if (!command) return nullptr;
    auto* data = new QMimeData;
    data->setData(kBlockCommandMime, QByteArray::number(command));
    return data;
}

// Enter on a block is used up here; on a group, or with no current item, it goes on to the tree's
// own handling.
void BlockLibraryTree::keyPressEvent(QKeyEvent* e) {
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && commandOf(currentItem())) {
        emit placeRequested(commandOf(currentItem()));
        return;
    }
    QTreeWidget::keyPressEvent(e);
}

BlockLibraryPanel::BlockLibraryPanel(QWidget* parent) : QDockWidget("Block Library", parent) {
    setObjectName("BlockLibrary");
    setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable |
                QDockWidget::DockWidgetFloatable);
    auto* body = new QWidget(this);
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(4);
    search_ = new QLineEdit(body);
    search_->setObjectName("BlockLibrarySearch");
    search_->setPlaceholderText("Search blocks");
    search_->setClearButtonEnabled(true);
    tree_ = new BlockLibraryTree(body);
    layout->addWidget(search_);
    layout->addWidget(tree_, 1);
    setWidget(body);
    connect(search_, &QLineEdit::textChanged, this, [this] { fill(); });
    // Enter in the search field places the first block shown.
    // Enter in the search field places the highlighted block, else the
    // first one shown.
    connect(search_, &QLineEdit::returnPressed, this, [this] {
        QTreeWidgetItem* chosen = tree_->currentItem();
        // The loop is skipped when the current item is a block. Otherwise it walks down the tree
        // until it meets one; with no match at all, chosen has no command and nothing is placed.
        for (QTreeWidgetItemIterator it(tree_); *it && !BlockLibraryTree::commandOf(chosen); ++it)
            chosen = *it;
        if (const int command = BlockLibraryTree::commandOf(chosen)) emit placeRequested(command);
    });
    connect(tree_, &BlockLibraryTree::placeRequested, this, &BlockLibraryPanel::placeRequested);
    refresh();
}

void BlockLibraryPanel::refresh() {
    // Leaving early matters because a refill drops the current item and opens the groups again,
    // and the frame calls this each time it refreshes its menus.
    if (blocksMenuBuilt() && revision_ == blocksMenuRevision()) return;
    fill();
}

void BlockLibraryPanel::fill() {
    const std::vector<BlockLibraryGroup> groups =
        filterBlockLibrary(blockLibrary(), search_->text().toStdString());
    revision_ = blocksMenuRevision();
    tree_->clear();
    QTreeWidgetItem* firstBlock = nullptr;
    for (const BlockLibraryGroup& g : groups) {
        if (g.title.empty()) {
            for (const BlockLibraryEntry& e : g.entries) {
                QTreeWidgetItem* item = blockItem(e);
                tree_->addTopLevelItem(item);
                if (!firstBlock) firstBlock = item;
            }
            continue;
        }
        auto* group = new QTreeWidgetItem(QStringList(QString::fromStdString(g.title)));
        // Enabled only: a group can be neither selected nor dragged.
        group->setFlags(Qt::ItemIsEnabled);
        QFont bold = group->font(0);
        bold.setBold(true);
        group->setFont(0, bold);
        tree_->addTopLevelItem(group);
        for (const BlockLibraryEntry& e : g.entries) {
            QTreeWidgetItem* item = blockItem(e);
            group->addChild(item);
            if (!firstBlock) firstBlock = item;
        }
        // Takes effect only once the group is in the tree, so it follows addTopLevelItem.
        group->setExpanded(true);
    }
    // While searching, the first match is the one Enter places.
    if (!search_->text().trimmed().isEmpty() && firstBlock) tree_->setCurrentItem(firstBlock);
}

QStringList BlockLibraryPanel::shownTypeNames() const {
    QStringList out;
    for (QTreeWidgetItemIterator it(tree_); *it; ++it)
        if (BlockLibraryTree::commandOf(*it) && !(*it)->isHidden())
            out << (*it)->data(0, kTypeNameRole).toString();
    return out;
}

// Hiding the panel from code sends no close event, so closedByUser stays silent then.
void BlockLibraryPanel::closeEvent(QCloseEvent* e) {
    QDockWidget::closeEvent(e);
    if (e->isAccepted()) emit closedByUser();
}

}  // namespace dvx::ui
