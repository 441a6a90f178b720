// Support for the dialog tests: a host that records messages instead of
// showing them, a fresh model per test, and driving a modal dialog that a
// gesture opens.
#pragma once

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "model/util/host.h"

namespace dvx::test {

class RecordingHost : public Host {
public:
    int messageBox(const char* text, unsigned) override {
        messages.emplace_back(text);
        int answer = DVX_IDOK;
        if (!answers.empty()) {
            answer = answers.front();
            answers.erase(answers.begin());
        }
        return answer;
    }
    void statusNote(const char* text) override { notes.emplace_back(text); }
    void invalidateStatusField(int kind) override { fields.push_back(kind); }
    void invalidateBlock(Node*) override { ++repaints; }
    void setWaitCursor(bool) override {}
    bool pumpOneMessage() override { return false; }
    void beep() override { ++beeps; }
    ScreenSize screenSize() const override { return {1024, 768}; }
    bool isBatch() const override { return false; }
    void setClipboardText(const std::string&) override {}
    std::string clipboardText() override { return {}; }

    std::string lastMessage() const { return messages.empty() ? "" : messages.back(); }
    void clear() {
        messages.clear();
        notes.clear();
        fields.clear();
        answers.clear();
        repaints = 0;
        beeps = 0;
    }

    std::vector<std::string> messages;
    std::vector<std::string> notes;
    std::vector<int> fields;
    std::vector<int> answers;
    int repaints = 0;
    int beeps = 0;
};

RecordingHost& recordingHost();

// A fresh model, settings and hooks, with the recording host installed.
void freshModel();

// Runs `act` on the modal dialog that the next call opens (once it is
// shown). `act` must end the dialog (OK or Cancel). A dialog that `act`
// leaves open, or that opens while no scenario waits for one, is rejected
// at once (so that no test hangs) and reported by takeDialogsLeftOpen().
void onNextModal(std::function<void(QWidget*)> act);

// Once, before the first test: closes every modal dialog that no scenario
// answers.
void startModalWatchdog();

// The dialogs closed for their tests since the last call; every test's
// cleanup() fails when it is not empty.
QStringList takeDialogsLeftOpen();

#define DVX_VERIFY_NO_DIALOG_LEFT_OPEN()                                                  \
    do {                                                                                  \
        const QStringList leftOpen = ::dvx::test::takeDialogsLeftOpen();                  \
        QVERIFY2(leftOpen.isEmpty(), qPrintable(leftOpen.join(QStringLiteral("; "))));    \
    } while (false)

// Replaces the text of a line edit as a user would: select all, type.
void typeInto(QWidget* field, const QString& text);

// Clicks a button, check box or radio button on its indicator.
void clickButton(QWidget* button);

// Presses OK (Enter on the dialog's default button) or Cancel (Escape).
void pressOk(QWidget* dialog);
void pressCancel(QWidget* dialog);

// The label texts of `dialog` that do not fit their widgets (measured
// against the width and height their text needs), empty when all fit.
QStringList clippedTexts(QWidget* dialog);

// The mnemonic letters ("&x") used by more than one label, button or group
// title of the dialog, with the texts that share them.
QStringList clashingMnemonics(QWidget* dialog);

// Renders the dialog to DIALOG_RENDER_DIR/<name>.png.
void renderDialog(QWidget* dialog, const QString& name);

}  // namespace dvx::test
