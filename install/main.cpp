// dravex-install: puts Dravex onto a machine from distribution folders
// described by "appsetup.inf".
//
//   dravex-install [--batch] [+w|-w] [+d|-d] [SOURCE [DESTINATION]]
//
// With a display it shows its dialogs; without one, or with --batch, every
// dialog takes its default and what it would have shown goes to stderr.
#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "install/headless_installer_ui.h"
#include "install/installer.h"
#include "install/qt_installer_ui.h"

namespace {

void printUsage() {
    std::printf(
        "Usage: dravex-install [--batch] [+w|-w] [+d|-d] [SOURCE [DESTINATION]]\n"
        "Installs Dravex as described by appsetup.inf (looked for in the current\n"
        "folder, then in SOURCE, then beside this program).\n"
        "  +w, -w     ask (default) or do not ask before overwriting existing files\n"
        "  +d, -d     accepted for compatibility, no effect\n"
        "  SOURCE     the distribution folder (default: the current folder)\n"
        "  DESTINATION  where to install; naming a folder skips the setup dialog\n"
        "             and the free-space check\n"
        "  --batch    no dialogs: defaults are taken and reported on stderr\n"
        "Exit codes: 0 installed, 1 no usable appsetup.inf, 2 cancelled or aborted,\n"
        "3 installed without the script entries that would have written outside\n"
        "their folders (each is named on its section and line).\n");
}

}  // namespace

int main(int argc, char** argv) {
    bool batch = std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr;
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--batch") == 0) {
            batch = true;
        } else if (std::strcmp(argv[i], "--help") == 0) {
            printUsage();
            return 0;
        } else {
            args.emplace_back(argv[i]);
        }
    }
    auto env = dvx::install::defaultEnvironment(argv[0]);
    if (batch) {
        dvx::install::HeadlessInstallerUi ui;
        return dvx::install::Installer(ui, env).run(args);
    }
    QApplication app(argc, argv);
    dvx::install::QtInstallerUi ui;
    return dvx::install::Installer(ui, env).run(args);
}
