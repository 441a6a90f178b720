// The block library window: a dockable panel listing the Blocks menu's
// groups and blocks (the catalogue and the loaded add-ons) as a tree under a
// search field that filters as the user types (model/catalogue/
// block_library.h). A click or Enter on a block asks for it to be placed
// (placeRequested with its Blocks menu command, which the frame runs as the
// menu item would); dragging a block out carries its command in the mime
// type kBlockCommandMime, which the canvas takes as a placement at the drop
// point.
#pragma once

#include <QDockWidget>
#include <QTreeWidget>

class QLineEdit;

namespace dvx::ui {

inline constexpr const char* kBlockCommandMime = "application/x-dravex-block-command";

// The tree: block items carry their command (Qt::UserRole) and type name
// (Qt::UserRole + 1); group items carry neither.
class BlockLibraryTree : public QTreeWidget {
    Q_OBJECT
public:
    explicit BlockLibraryTree(QWidget* parent);
    static int commandOf(const QTreeWidgetItem* item);

signals:
    void placeRequested(int command);

protected:
    QMimeData* mimeData(const QList<QTreeWidgetItem*>& items) const override;
    QStringList mimeTypes() const override;
    void keyPressEvent(QKeyEvent* e) override;
};

class BlockLibraryPanel : public QDockWidget {
    Q_OBJECT
public:
    explicit BlockLibraryPanel(QWidget* parent);

    QLineEdit* searchField() const { return search_; }
    BlockLibraryTree* tree() const { return tree_; }
    // Lists the library again when the Blocks menu changed (an add-on group
    // arrived); cheap otherwise.
    void refresh();
    // The block items shown, in order (their type names).
    QStringList shownTypeNames() const;

signals:
    void placeRequested(int command);
    // The user closed the panel with its own close button.
    void closedByUser();

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void fill();

    QLineEdit* search_;
    BlockLibraryTree* tree_;
    int revision_ = -1;
};

}  // namespace dvx::ui
