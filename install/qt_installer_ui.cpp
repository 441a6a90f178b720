/*
 * Shows the installer's questions and progress as Qt windows. Each question builds a local dialog,
 * places it, runs it modally and turns the button pressed into the interface's answer. The
 * progress window alone outlives a call: openProgress makes it, closeProgress or a confirmed abort
 * destroys it, and the setters do nothing while it is absent. Its Cancel button, F3 and close box
 * merely set a flag, so the copying code has to call abortRequested regularly: that call handles
 * pending events and turns the flag into the abort question.
 */
#include "install/qt_installer_ui.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QStyle>
#include <QVBoxLayout>

#include "install/installer.h"
#include "install/messages.h"

namespace dvx::install {

ProgressBarWidget::ProgressBarWidget(QWidget* parent) : QWidget(parent) {
    setMinimumSize(200, 22);
}

// The label is drawn twice at the same place, once clipped to the empty part and once to the
// filled part, so a digit crossed by the bar's edge changes colour exactly there.
void ProgressBarWidget::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QColor bar = twoColours_ ? Qt::black : Qt::blue;
    // drawRect with a one-pixel pen covers one pixel more than the rectangle's width and height,
    // hence the -1. For a 200-pixel widget the frame lies on columns 0 and 199, and inner covers 1
    // to 198.
    QRect outer = rect().adjusted(0, 0, -1, -1);
    p.setPen(Qt::black);
    p.setBrush(Qt::white);
    p.drawRect(outer);
    QRect inner = outer.adjusted(1, 1, 0, 0);
    int fill = state_.fillWidth(inner.width());
    QRect filled(inner.left(), inner.top(), fill, inner.height());
    QRect empty(inner.left() + fill, inner.top(), inner.width() - fill, inner.height());
    p.fillRect(filled, bar);
    const QString label = QString::fromStdString(state_.text());
    // The save and restore pair drops the first clip and pen before the second pass sets its own.
    p.save();
    p.setClipRect(empty);
    p.setPen(bar);
    p.drawText(inner, Qt::AlignCenter, label);
    p.restore();
    p.setClipRect(filled);
    p.setPen(Qt::white);
    p.drawText(inner, Qt::AlignCenter, label);
}

// Centres the window across the screen and puts its middle a third of the way down. In an area 900
// high, a window of 200 starts 200 below the top; one of 700 would start at -50 and is held at the
// top edge.
void placeAtThirdOfScreen(QWidget* w) {
    // The position depends on the size, so the layout's size is settled before measuring.
    w->adjustSize();
    QScreen* screen = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    QRect area = screen->availableGeometry();
    QSize size = w->size();
    int x = area.left() + (area.width() - size.width()) / 2;
    int y = area.top() + std::max(0, area.height() / 3 - size.height() / 2);
    w->move(x, y);
}

// The progress window: action text (4001), file text (4002), a description
// area (4003), the bar, the F3 hint and Cancel. Cancel and F3 only note the
// request; the copy loop asks the question at its next progress point.
class ProgressWindow : public QWidget {
public:
    // The widgets get this window as parent, directly or through the layout, so Qt deletes them
    // with it and the raw pointers below need no cleanup.
    ProgressWindow() {
        setWindowTitle(kCaption);
        auto* layout = new QVBoxLayout(this);
        action_ = new QLabel(this);
        file_ = new QLabel(this);
        description_ = new QPlainTextEdit(this);
        description_->setReadOnly(true);
        description_->setMaximumHeight(64);
        bar_ = new ProgressBarWidget(this);
        auto* hint = new QLabel(QStringLiteral("Press F3 to exit Install."), this);
        auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
        layout->addWidget(action_);
        layout->addWidget(file_);
        layout->addWidget(bar_);
        layout->addWidget(description_);
        auto* row = new QHBoxLayout;
        row->addWidget(hint);
        row->addStretch();
        row->addWidget(cancel);
        layout->addLayout(row);
        QObject::connect(cancel, &QPushButton::clicked, this, [this] { requested_ = true; });
        auto* f3 = new QShortcut(QKeySequence(Qt::Key_F3), this);
        // With application scope F3 also works when the focus is in another of the program's
        // windows.
        f3->setContext(Qt::ApplicationShortcut);
        QObject::connect(f3, &QShortcut::activated, this, [this] { requested_ = true; });
        resize(420, 200);
    }
    ProgressBarWidget* bar() const { return bar_; }
    void setText(ProgressText which, const QString& text) {
        switch (which) {
            // repaint() draws at once. A normal update would wait for the event loop, which may
            // not run again until the next abortRequested. The description is left to that normal
            // update.
            case ProgressText::Action: action_->setText(text); action_->repaint(); break;
            case ProgressText::File: file_->setText(text); file_->repaint(); break;
            case ProgressText::Description: description_->setPlainText(text); break;
        }
    }
    // Reading clears the flag, so one press leads to one question, and several presses before the
    // read count as one.
    bool takeRequest() {
        bool r = requested_;
        requested_ = false;
        return r;
    }
    QString textOf(ProgressText which) const {
        switch (which) {
            case ProgressText::Action: return action_->text();
            case ProgressText::File: return file_->text();
            case ProgressText::Description: return description_->toPlainText();
        }
        return {};
    }

protected:
    // Closing the window counts as Cancel. The event is ignored so that the window stays up until
    // the question has been answered with Yes.
    void closeEvent(QCloseEvent* e) override {
        requested_ = true;
        e->ignore();
    }

private:
    QLabel* action_;
    QLabel* file_;
    QPlainTextEdit* description_;
    ProgressBarWidget* bar_;
    bool requested_ = false;
};

// The constructor and destructor are defined here because the owning pointer needs the complete
// ProgressWindow, which exists only in this source file.
QtInstallerUi::QtInstallerUi() = default;
QWidget* QtInstallerUi::progressWindow() const { return progress_.get(); }
QtInstallerUi::~QtInstallerUi() = default;

// resourceText is both the name looked up in the script and the last resort. An unchanged result
// from scriptText is taken as "no value", so a fallback, if given, wins over showing the bare
// name.
QString QtInstallerUi::text(const char* resourceText, const char* fallback) const {
    if (script_) {
        std::string replaced = scriptText(*script_, resourceText);
        if (replaced != resourceText) return QString::fromStdString(replaced);
    }
    return QString::fromUtf8(fallback ? fallback : resourceText);
}

void QtInstallerUi::message(const std::string& text, const std::string& caption) {
    QMessageBox box(QMessageBox::Warning, QString::fromStdString(caption), QString::fromStdString(text),
                    QMessageBox::Ok);
    placeAtThirdOfScreen(&box);
    box.exec();
}

// Any result but Yes counts as No, so dismissing the box lets the installation go on.
bool QtInstallerUi::confirmAbort(const std::string& text, const std::string& caption) {
    QMessageBox box(QMessageBox::Question, QString::fromStdString(caption), QString::fromStdString(text),
                    QMessageBox::Yes | QMessageBox::No);
    box.setDefaultButton(QMessageBox::No);
    box.setWindowModality(Qt::ApplicationModal);
    placeAtThirdOfScreen(&box);
    return box.exec() == QMessageBox::Yes;
}

// Returns what was entered without checking it; whether the directory is usable is for the caller
// to find out.
std::optional<SetupChoice> QtInstallerUi::setupDialog(const SetupChoice& initial) {
    QDialog dlg;
    dlg.setWindowTitle(text("dialog.caption", "Dravex Setup"));
    auto* layout = new QVBoxLayout(&dlg);
    // Each pair is the script name of a line and the wording used when the script has no value for
    // it.
    for (auto [key, fallback] : {std::pair{"dialog.line1", "Install will copy Dravex to the directory below."},
                                 std::pair{"dialog.line2", "Type another directory to install it elsewhere."},
                                 std::pair{"dialog.line3", "Choose Continue to start copying."}})
        layout->addWidget(new QLabel(text(key, fallback), &dlg));
    auto* row = new QHBoxLayout;
    auto* label = new QLabel(QStringLiteral("Copy to:"), &dlg);
    auto* edit = new QLineEdit(QString::fromStdString(initial.destination), &dlg);
    // The object names here and below let findChild reach the input fields from outside.
    edit->setObjectName("copyTo");
    edit->setMaxLength(65);
    label->setBuddy(edit);
    row->addWidget(label);
    row->addWidget(edit, 1);
    layout->addLayout(row);
    auto* ask = new QCheckBox(QStringLiteral("Ask before overwriting existing files"), &dlg);
    ask->setObjectName("askBeforeOverwriting");
    ask->setChecked(initial.askBeforeOverwriting);
    layout->addWidget(ask);
    auto* buttons = new QDialogButtonBox(&dlg);
    // The button's role, not its text, decides whether the box emits accepted or rejected, which
    // the connections below turn into the dialog's result.
    auto* cont = buttons->addButton(QStringLiteral("&Continue"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("Ca&ncel"), QDialogButtonBox::RejectRole);
    cont->setDefault(true);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
    layout->addWidget(buttons);
    dlg.resize(440, dlg.sizeHint().height());
    placeAtThirdOfScreen(&dlg);
    // Cancel, Escape and the close box all end as Rejected, so they share the empty answer.
    if (dlg.exec() != QDialog::Accepted) return std::nullopt;
    return SetupChoice{edit->text().toStdString(), ask->isChecked()};
}

void QtInstallerUi::openProgress() {
    // A second call reuses the window with its texts and bar state; a new one starts at position 0
    // of 100.
    if (!progress_) progress_ = std::make_unique<ProgressWindow>();
    // A one-bit display has no blue, so the bar is drawn in black there. Without a primary screen
    // the test is false and blue stays.
    progress_->bar()->setTwoColourDisplay(QGuiApplication::primaryScreen() &&
                                          QGuiApplication::primaryScreen()->depth() <= 1);
    placeAtThirdOfScreen(progress_.get());
    progress_->show();
}

// A later openProgress starts with a fresh window, and an unanswered Cancel request is lost with
// the old one.
void QtInstallerUi::closeProgress() { progress_.reset(); }

// The state object is plain data and does not redraw itself, so this and the next two setters
// repaint after changing it.
void QtInstallerUi::setProgressRange(int range) {
    if (!progress_) return;
    progress_->bar()->state().setRange(range);
    progress_->bar()->repaint();
}

void QtInstallerUi::setProgressPosition(int position) {
    if (!progress_) return;
    progress_->bar()->state().setPosition(position);
    progress_->bar()->repaint();
}

void QtInstallerUi::advanceProgress(int by) {
    if (!progress_) return;
    progress_->bar()->state().advance(by);
    progress_->bar()->repaint();
}

void QtInstallerUi::setProgressText(ProgressText which, const std::string& text) {
    if (progress_) progress_->setText(which, QString::fromStdString(text));
}

// The directory comes back as edited and unchecked. An emptied field still counts as an answer;
// only a dismissed dialog gives nullopt.
std::optional<std::string> QtInstallerUi::diskRequest(const std::string& label, const std::string& path) {
    QDialog dlg;
    dlg.setWindowTitle(kCaption);
    auto* layout = new QVBoxLayout(&dlg);
    auto* top = new QHBoxLayout;
    auto* icon = new QLabel(&dlg);
    icon->setPixmap(dlg.style()->standardIcon(QStyle::SP_DriveFDIcon).pixmap(32, 32));
    top->addWidget(icon);
    auto* texts = new QVBoxLayout;
    texts->addWidget(new QLabel(QStringLiteral("Install needs the following disk"), &dlg));
    auto* labelText = new QLabel(QString::fromStdString(label), &dlg);
    labelText->setObjectName("diskLabel");
    texts->addWidget(labelText);
    top->addLayout(texts, 1);
    layout->addLayout(top);
    auto* edit = new QLineEdit(QString::fromStdString(path), &dlg);
    edit->setObjectName("diskPath");
    layout->addWidget(edit);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dlg);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
    layout->addWidget(buttons);
    dlg.resize(420, dlg.sizeHint().height());
    placeAtThirdOfScreen(&dlg);
    if (dlg.exec() != QDialog::Accepted) return std::nullopt;
    return edit->text().toStdString();
}

// Exit has the reject role, so Escape acts as Exit, while Enter takes the preselected Retry.
CopyErrorChoice QtInstallerUi::copyError(const std::string& text) {
    QMessageBox box(QMessageBox::Critical, QStringLiteral("File Copy Error"), QString::fromStdString(text));
    auto* retry = box.addButton(QStringLiteral("&Retry"), QMessageBox::AcceptRole);
    auto* ignore = box.addButton(QStringLiteral("&Ignore"), QMessageBox::DestructiveRole);
    box.addButton(QStringLiteral("&Exit"), QMessageBox::RejectRole);
    box.setDefaultButton(retry);
    placeAtThirdOfScreen(&box);
    box.exec();
    if (box.clickedButton() == retry) return CopyErrorChoice::Retry;
    if (box.clickedButton() == ignore) return CopyErrorChoice::Ignore;
    // Whatever is neither Retry nor Ignore ends here, so a box closed without a choice does not
    // skip a file silently.
    return CopyErrorChoice::Exit;
}

// "Yes to all" is only reported, not remembered: another call asks again, so the caller has to
// stop asking.
OverwriteChoice QtInstallerUi::overwriteQuestion(const std::string& details) {
    QMessageBox box(QMessageBox::Question, kCaption, QStringLiteral("Overwrite existing file:"));
    box.setInformativeText(QString::fromStdString(details));
    auto* yes = box.addButton(QStringLiteral("&Yes"), QMessageBox::YesRole);
    auto* all = box.addButton(QStringLiteral("Yes to &all"), QMessageBox::YesRole);
    box.addButton(QStringLiteral("&No"), QMessageBox::NoRole);
    // Enter therefore overwrites, while a dismissed box falls through to No below.
    box.setDefaultButton(yes);
    placeAtThirdOfScreen(&box);
    box.exec();
    if (box.clickedButton() == yes) return OverwriteChoice::Yes;
    if (box.clickedButton() == all) return OverwriteChoice::YesToAll;
    return OverwriteChoice::No;
}

// The answer is sticky: after a confirmed abort each further call returns true without asking
// again.
bool QtInstallerUi::abortRequested() {
    // Delivers waiting clicks and key presses; without it a busy copy loop would not see the
    // request flag change.
    QApplication::processEvents();
    if (abortConfirmed_) return true;
    // takeRequest comes before the question, so the request is used up even when the answer is No,
    // and copying goes on until the next press.
    if (progress_ && progress_->takeRequest() && confirmAbort(kAbortQuestion, kAbortCaption)) {
        abortConfirmed_ = true;
        // The window's own handlers only set the flag, so none of them is still running when it is
        // destroyed here. Progress calls made after this find no window and return.
        progress_.reset();
    }
    return abortConfirmed_;
}

}  // namespace dvx::install
