// The progress dialog of a print ("PrintDlgBox"): titled with the program
// name, "Printing to %s on %s" (printer and port) over "Page %d of %d",
// and Cancel. Cancel and Esc set the abort flag; the window's close
// button is not offered and a close request is refused. While it is up
// the other windows of the program take no input (application modal), and
// the print lets events through between pages.
#pragma once

#include <QDialog>

class QLabel;

namespace dvx::ui {

class PrintProgressDialog : public QDialog {
    Q_OBJECT
public:
    PrintProgressDialog(const QString& printer, const QString& port, QWidget* parent = nullptr);

    void setPage(int page, int count);
    bool aborted() const { return aborted_; }
    const bool* abortFlag() const { return &aborted_; }
    QString pageText() const;
    QString destinationText() const;

public slots:
    void reject() override;     // Cancel, Esc

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    QLabel* destination_;
    QLabel* page_;
    bool aborted_ = false;
};

}  // namespace dvx::ui
