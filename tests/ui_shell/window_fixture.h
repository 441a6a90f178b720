// A main window on an empty diagram with the Qt host installed, a fresh
// settings folder, and helpers that act as the user does: trigger menu
// items, press keys, answer message boxes and dialogs when they open.
#pragma once

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "app/batch_run.h"
#include "app/core_startup.h"
#include "app/command_table.h"
#include "app/diagram_commands.h"
#include "app/linear_analysis.h"
#include "app/message_loop.h"
#include "model/shell_state.h"
#include "engine/engine_hooks.h"
#include "engine/run_control.h"
#include "engine/run_state.h"
#include "engine/sim_commands.h"
#include "engine/sim_settings.h"
#include "files/diagram_font.h"
#include "files/settings.h"
#include "files/view_scroll.h"
#include "model/edit_menu.h"
#include "model/model_state.h"
#include "model/tree.h"
#include "model/util/host.h"
#include "model/util/recovery.h"
#include "ui/canvas/canvas_metrics.h"
#include "ui/canvas/draw_resources.h"
#include "ui/canvas/view_settings.h"
#include "ui/shell/main_window.h"
#include "ui/shell/qt_host.h"
#include "ui/shell/qt_view.h"
#include "ui/shell/shell_commands.h"

#pragma push_macro("slots")
#undef slots
#include "app/recent_files.h"
#pragma pop_macro("slots")

namespace dvx::test {

// What happened to one modal box or dialog the helpers answered.
struct ModalSeen {
    bool opened = false;
    QString text;        // a message box's text, else the window title
    QString objectName;
};

// One expected modal box or dialog: the class it must be (empty: any) and
// what to do with it (the action closes it).
struct ModalStep {
    const char* className;
    std::function<void(QWidget*)> act;
};

// Answers modal widgets as they open, one step each in order; a widget is
// taken by the next step only after the modal widget changed since the
// last step (so a dialog shown again counts again). Returns what each
// step saw.
inline std::vector<std::shared_ptr<ModalSeen>> respondInOrder(std::vector<ModalStep> steps) {
    std::vector<std::shared_ptr<ModalSeen>> seen;
    for (std::size_t i = 0; i < steps.size(); ++i) seen.push_back(std::make_shared<ModalSeen>());
    auto* timer = new QTimer;
    timer->setInterval(5);
    auto next = std::make_shared<std::size_t>(0);
    // A guarded pointer: a new box made where a deleted one lived is not
    // taken for the one already answered.
    auto last = std::make_shared<QPointer<QWidget>>();
    QObject::connect(timer, &QTimer::timeout, [timer, seen, steps, next, last] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal != *last) *last = nullptr;
        if (!modal || !modal->isVisible() || modal == *last) return;
        const ModalStep& step = steps[*next];
        if (*step.className && !modal->inherits(step.className)) return;
        ModalSeen& record = *seen[*next];
        record.opened = true;
        record.objectName = modal->objectName();
        if (auto* box = qobject_cast<QMessageBox*>(modal)) record.text = box->text();
        else record.text = modal->windowTitle();
        *last = modal;
        if (++*next == steps.size()) {
            timer->stop();
            timer->deleteLater();
        }
        step.act(modal);
    });
    timer->start();
    return seen;
}

// Waits for the next modal widget and hands it to `act` (which closes it).
inline std::shared_ptr<ModalSeen> whenModalOpens(std::function<void(QWidget*)> act) {
    return respondInOrder({{"", std::move(act)}}).front();
}

// The action that clicks the button labelled `button` of a message box.
inline std::function<void(QWidget*)> clickButton(const QString& button) {
    return [button](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        if (!box) return;
        for (QAbstractButton* b : box->buttons())
            if (b->text().remove('&') == button) {
                b->click();
                return;
            }
        box->reject();
    };
}

// Answers the next message box with the button labelled `button` ("Yes").
inline std::shared_ptr<ModalSeen> answerNextBox(const QString& button) {
    return respondInOrder({{"QMessageBox", clickButton(button)}}).front();
}

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        savedDirectory_ = std::filesystem::current_path();
        char pattern[] = "/tmp/dravex-window-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        tempDir_ = pattern;
        setenv("XDG_CONFIG_HOME", (tempDir_ / "config").c_str(), 1);
        setenv("DRAVEX_LOG_DIR", tempDir_.c_str(), 1);
        setenv("DRAVEX_ANALYSIS_LIBRARY", "", 1);
        unsetenv("DRAVEX_HELP_DIR");
        qtHost = std::make_unique<ui::QtHost>();
        setHost(qtHost.get());
        resetAll();
        window = std::make_unique<ui::MainWindow>(*qtHost);
        shellState().windowSession = true;
        installView(window->view());
        ui::installWindowCommands(*window);
        beforeShow();
        window->resize(900, 650);
        window->show();
        QApplication::setActiveWindow(window.get());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        // A box nobody answers fails the test instead of hanging it.
        watchdog_ = std::make_unique<QTimer>();
        watchdog_->setInterval(250);
        QObject::connect(watchdog_.get(), &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            // Ticks are counted for one box: boxes answered one after the
            // other (no tick in between on a busy machine) are not one box
            // left open.
            if (!modal || modal != watchedModal_) {
                watchedModal_ = modal;
                modalTicks_ = 0;
                return;
            }
            if (++modalTicks_ < 12) return;
            modalTicks_ = 0;
            auto* box = qobject_cast<QMessageBox*>(modal);
            ADD_FAILURE() << "unanswered " << modal->objectName().toStdString() << ": "
                          << (box ? box->text() : modal->windowTitle()).toStdString();
            if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->reject();
            else modal->close();
        });
        watchdog_->start();
    }

    void TearDown() override {
        watchdog_.reset();
        ui::uninstallWindowCommands();
        installView(nullptr);
        window.reset();
        resetAll();
        setHost(nullptr);
        qtHost.reset();
        std::filesystem::current_path(savedDirectory_);
        std::error_code ec;
        std::filesystem::remove_all(tempDir_, ec);
    }

    virtual void beforeShow() {}

    static void resetAll() {
        resetCoreForTests();
        resetTreeForTests();
        resetDiagramFont();
        ui::resetViewSettings();
        ui::currentUserColours() = ui::defaultUserColours();
    }

    // A copy of an example in the temporary folder.
    std::string example(const char* name) {
        const std::filesystem::path to = tempDir_ / name;
        std::filesystem::copy_file(std::filesystem::path(DRAVEX_SOURCE_DIR) / "examples" / name, to,
                                   std::filesystem::copy_options::overwrite_existing);
        return to.string();
    }

    // The value of `key` in the settings file, "" when missing.
    static std::string setting(const char* key) {
        std::string value;
        readSettingText(key, value, 4095);
        return value;
    }

    // The title the window system shows (Qt's "[*]" turned into its mark).
    std::string shownTitle() const {
        return window->windowHandle() ? window->windowHandle()->title().toStdString() : std::string();
    }

    QAction* item(int command) const { return window->action(command); }
    void trigger(int command) { item(command)->trigger(); }
    void key(QKeySequence sequence) {
        QTest::keySequence(window.get(), sequence);
        QCoreApplication::processEvents();
    }

    const std::filesystem::path& tempDir() const { return tempDir_; }

    std::unique_ptr<ui::QtHost> qtHost;
    std::unique_ptr<ui::MainWindow> window;

private:
    std::unique_ptr<QTimer> watchdog_;
    QPointer<QWidget> watchedModal_;
    int modalTicks_ = 0;
    std::filesystem::path savedDirectory_;
    std::filesystem::path tempDir_;
};

}  // namespace dvx::test
