// Pictures of the window, its menus and the shell's dialogs, as a user
// sees them: every one is laid out at least at its size hint (nothing
// clipped) and draws something. With DRAVEX_RENDER_DIR set the pictures
// are written there as PNG files for review.
#include <QDialog>
#include <QDir>
#include <QImage>
#include <QListWidget>
#include <cstring>
#include <set>
#include <QStatusBar>

#include "model/util/command_numbers.h"
#include "ui/shell/about_box.h"
#include "ui/shell/analysis_dialogs.h"
#include "ui/shell/appearance_dialogs.h"
#include "ui/shell/control_panel.h"
#include "ui/shell/help_window.h"
#include "window_fixture.h"

namespace dvx::test {
namespace {

// Distinct colours in the picture: a blank widget has one or two.
int colourCount(const QImage& image) {
    std::set<QRgb> colours;
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2) colours.insert(image.pixel(x, y));
    return static_cast<int>(colours.size());
}

void check(QWidget* w, const char* name) {
    w->show();
    QCoreApplication::processEvents();
    EXPECT_GE(w->width(), w->minimumSizeHint().width()) << name;
    EXPECT_GE(w->height(), w->minimumSizeHint().height()) << name;
    const QImage image = w->grab().toImage();
    EXPECT_GT(colourCount(image), 3) << name;
    const QByteArray dir = qgetenv("DRAVEX_RENDER_DIR");
    if (!dir.isEmpty()) {
        QDir().mkpath(QString::fromLocal8Bit(dir));
        image.save(QString::fromLocal8Bit(dir) + "/" + name + ".png");
    }
}

TEST_F(WindowTest, WindowMenusAndDialogsRender) {
    ASSERT_TRUE(openDiagramFile(example("oscillator.dvx")));
    trigger(kCmdStatusBar);
    trigger(kCmdControlPanel);
    QCoreApplication::processEvents();
    check(window.get(), "main-window");
    check(window->controlPanel(), "control-panel");
    for (QMenu* m : {window->fileMenu(), window->editMenu(), window->simulateMenu(), window->blocksMenu(),
                     window->viewMenu(), window->helpMenu()}) {
        m->popup(window->mapToGlobal(QPoint(0, 0)));
        check(m, ("menu-" + m->objectName()).toUtf8().constData());
        m->hide();
    }
    QMenu* group = window->blocksMenu()->actions().at(1)->menu();
    ASSERT_NE(group, nullptr);
    group->popup(window->mapToGlobal(QPoint(0, 0)));
    check(group, "menu-blocks-group");
    group->hide();

    ui::FontsDialog fonts(window.get());
    check(&fonts, "dialog-fonts");
    ui::ColoursDialog colours(window.get());
    colours.names()->setCurrentRow(2);
    check(&colours, "dialog-colours");
    ui::PreferencesDialog preferences(window.get());
    check(&preferences, "dialog-preferences");
    showHelpTopic(window.get(), "Wiring Blocks");
    ASSERT_NE(ui::helpWindow(), nullptr);
    check(ui::helpWindow(), "help-window");
    ui::helpWindow()->close();
    // The modal ones are captured while open.
    const char* analysis[] = {"LINEARIZE", "ANL_OPTIONS", "ANL_PREFERENCES"};
    for (const char* name : analysis) {
        whenModalOpens([name](QWidget* d) {
            check(d, (std::string("dialog-") + name).c_str());
            qobject_cast<QDialog*>(d)->reject();
        });
        DvxAnalyzeDialogData data{};
        std::strcpy(data.resultFile, "lin.m");
        ui::runAnalysisDialog(window.get(), name, &data);
    }
    whenModalOpens([](QWidget* d) {
        check(d, "dialog-about");
        qobject_cast<QDialog*>(d)->accept();
    });
    trigger(kCmdAbout);
}

}  // namespace
}  // namespace dvx::test
