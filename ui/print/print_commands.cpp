/*
 * Connects the window's print, printer setup and picture copy commands to the drawing code. Setup
 * and print share one printer object, so choices accepted in either dialog are still there the
 * next time. A print gathers the block, range and canvas settings into a request and hands it on;
 * a copy takes the current level directly.
 */
#include "ui/print/print_commands.h"

#include <QGroupBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QRadioButton>
#include <QVBoxLayout>

#include "model/catalogue/block_type.h"
#include "model/model_state.h"
#include "model/node.h"
#include "ui/canvas/level_view.h"
#include "ui/print/copy_picture.h"
#include "ui/print/print_job.h"

namespace dvx::ui {
QPrinter& sessionPrinter() {
    // Built on the first call instead of at program load, because QPrinter needs the application
    // object to exist.
    static QPrinter printer(QPrinter::ScreenResolution);
    return printer;
}

PrintRangePage::PrintRangePage(QWidget* parent) : QWidget(parent) {
    setWindowTitle("Print Range");
    setObjectName("printRange");
    auto* box = new QGroupBox("Print Range", this);
    // Sharing box as parent makes the three buttons exclude one another.
    all_ = new QRadioButton("&All", box);
    below_ = new QRadioButton("Current Level and &Below", box);
    level_ = new QRadioButton("Current &Level", box);
    auto* inner = new QVBoxLayout(box);
    inner->addWidget(all_);
    inner->addWidget(below_);
    inner->addWidget(level_);
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(box);
    outer->addStretch(1);
    setRange(PrintRange::CurrentLevel);
}

PrintRange PrintRangePage::range() const {
    if (all_->isChecked()) return PrintRange::All;
    if (below_->isChecked()) return PrintRange::LevelAndBelow;
    return PrintRange::CurrentLevel;
}

void PrintRangePage::setRange(PrintRange range) {
    // Qt does not let the checked button of an exclusive group be unchecked directly. The one call
    // that passes true moves the choice and clears the old button, so the order of these lines
    // does not matter.
    all_->setChecked(range == PrintRange::All);
    below_->setChecked(range == PrintRange::LevelAndBelow);
    level_->setChecked(range == PrintRange::CurrentLevel);
}

void printFromWindow(QWidget* window, LevelView* view, Node* given) {
    // A block named by the caller takes precedence over the maximized one.
    if (!given && view) given = view->maximizedBlock();
    QPrinter& printer = sessionPrinter();
    QPrintDialog dialog(&printer, window);
    dialog.setWindowTitle("Print");
    dialog.setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintCollateCopies |
                      QAbstractPrintDialog::PrintShowPageSize);
    auto* range = new PrintRangePage;
    // Each print starts at the current level; the range is not remembered as the printer's
    // settings are.
    range->setRange(PrintRange::CurrentLevel);
    dialog.setOptionTabs({range});
    // Cancelling ends here, before any request is built.
    if (dialog.exec() != QDialog::Accepted) return;
    PrintRequest request;
    request.given = given;
    request.range = range->range();
    request.window = window;
    if (view) {
        request.screen = view->paintOptions();
        // The surface's size is the reference from which block positions are scaled to the page.
        // Without a view it is not set.
        request.canvasClient = view->surface()->size();
    } else {
        request.screen = defaultPaintOptions();
    }
    // The progress dialog is application modal: the window takes no input
    // while the pages go out.
    printDiagram(printer, request);
    if (view) view->invalidateBlock(nullptr);
}

void openPrinterSetup(QWidget* window) {
    QPrintDialog dialog(&sessionPrinter(), window);
    dialog.setWindowTitle("Printer Setup");
    dialog.setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintCollateCopies |
                      QAbstractPrintDialog::PrintShowPageSize);
    // The result is not needed: accepting stores the choices in the session printer, where the
    // next print finds them.
    dialog.exec();
}

void copyPictureOf(LevelView* view) {
    if (!view) return;
    // Falls back to the root as printPages does, so copy and print agree on the current level.
    Node* level = currentCompound() ? currentCompound() : rootCompound();
    putPictureOnClipboard(drawLevelPicture(level, view->paintOptions(), view->surface()->size()));
}

}  // namespace dvx::ui
