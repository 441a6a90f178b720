// What the window's commands call for printing and the picture copy:
//   "&Print..." (104) and a display block's "&Print": Qt's print dialog
//     with a "Print Range" page ("&All", "Current Level and &Below",
//     "Current &Level", the initial choice), then the print;
//   "Printer && System Confi&g..." (98): Qt's printer dialog for choosing
//     the printer and its options, kept for the following prints;
//   copy picture (209): the current level on the clipboard as SVG
//     ("image/svg+xml") and as a bitmap.
// The printer chosen lasts for the program's session.
#pragma once

#include <QWidget>

class QPrinter;
class QRadioButton;

namespace dvx {
struct Node;
}

namespace dvx::ui {

class LevelView;
enum class PrintRange;

// The printer of this session (the system's default printer at first).
QPrinter& sessionPrinter();

// The "Print Range" page added to the print dialog.
class PrintRangePage : public QWidget {
    Q_OBJECT
public:
    explicit PrintRangePage(QWidget* parent = nullptr);
    PrintRange range() const;
    void setRange(PrintRange range);

private:
    QRadioButton* all_;
    QRadioButton* below_;
    QRadioButton* level_;
};

// The print of `given` (a display block; null: the maximized display if
// there is one, else the current level) from the window `window` whose
// canvas is `view`. Nothing happens when the dialog is cancelled.
void printFromWindow(QWidget* window, LevelView* view, dvx::Node* given);

// Command 98.
void openPrinterSetup(QWidget* window);

// Command 209: the current level of `view` to the clipboard.
void copyPictureOf(LevelView* view);

}  // namespace dvx::ui
