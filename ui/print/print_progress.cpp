/*
 * Shows the progress of a print and records a wish to stop, without ever closing itself. The print
 * loop calls setPage, lets events through and reads the flag that reject sets; the page line stays
 * empty until the first setPage.
 */
#include "ui/print/print_progress.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "model/util/messages.h"

namespace dvx::ui {

PrintProgressDialog::PrintProgressDialog(const QString& printer, const QString& port, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName("PrintDlgBox");
    setWindowTitle(kProductName);
    setWindowModality(Qt::ApplicationModal);
    auto* layout = new QVBoxLayout(this);
    destination_ = new QLabel(QString::asprintf("Printing to %s on %s", printer.toLocal8Bit().constData(),
                                                port.toLocal8Bit().constData()),
                              this);
    page_ = new QLabel(this);
    destination_->setAlignment(Qt::AlignHCenter);
    page_->setAlignment(Qt::AlignHCenter);
    auto* cancel = new QPushButton("Cancel", this);
    cancel->setDefault(true);
    connect(cancel, &QPushButton::clicked, this, &PrintProgressDialog::reject);
    layout->addWidget(destination_);
    layout->addWidget(page_);
    layout->addWidget(cancel, 0, Qt::AlignHCenter);
}

void PrintProgressDialog::setPage(int page, int count) { page_->setText(QString::asprintf("Page %d of %d", page, count)); }

QString PrintProgressDialog::pageText() const { return page_->text(); }
QString PrintProgressDialog::destinationText() const { return destination_->text(); }

// Does not call the base class, which would hide the dialog: it stays up until its owner destroys
// it, and the flag is never set back.
void PrintProgressDialog::reject() { aborted_ = true; }

// Ignoring the event keeps the dialog visible while pages are still being drawn.
void PrintProgressDialog::closeEvent(QCloseEvent* e) { e->ignore(); }

}  // namespace dvx::ui
