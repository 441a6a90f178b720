// Quick insert: a small popup at the pointer with the block library's
// search. The list under the field shows the matches best first
// (rankedLibraryMatches); Enter chooses the highlighted match, the first
// one unless the arrow keys moved; Escape or a click elsewhere closes it.
#pragma once

#include <QFrame>

class QLineEdit;
class QListWidget;

namespace dvx::ui {

class QuickInsertPopup : public QFrame {
    Q_OBJECT
public:
    explicit QuickInsertPopup(QWidget* parent);

    QLineEdit* searchField() const { return search_; }
    QListWidget* matches() const { return list_; }
    // Shows the popup with its top-left corner at `global`, kept on screen.
    void popUpAt(QPoint global);

signals:
    void chosen(int command);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fill();
    void choose();

    QLineEdit* search_;
    QListWidget* list_;
};

}  // namespace dvx::ui
