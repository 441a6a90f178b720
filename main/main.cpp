// The dravex program: the command line decides the road. --help and
// --version answer at once; a batch run (-re), or a start without a
// display, takes the headless road, which needs no window system at all;
// otherwise the window opens. Nothing of the window system is touched
// before that decision.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/shell_main.h"
#include "model/util/exit_codes.h"

#if DRAVEX_HAVE_WINDOW
#include "ui/print/pdf_export.h"
#include "ui/shell/window_main.h"
#endif

namespace {

// A display the window could open on. QT_QPA_PLATFORM, when set, decides
// (offscreen and minimal show nothing to anyone); otherwise X11 or Wayland.
bool displayAvailable() {
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if (platform && *platform) {
        const std::string p = platform;
        return p.rfind("offscreen", 0) != 0 && p.rfind("minimal", 0) != 0;
    }
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 && *x11) || (wayland && *wayland);
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> words;
    for (int i = 1; i < argc; ++i) words.emplace_back(argv[i]);
    const dvx::CommandLineRequest request = dvx::classifyCommandLine(words);
    if (request.help) {
        std::fputs(dvx::usageText().c_str(), stdout);
        return 0;
    }
    if (request.version) {
        std::printf("%s\n", dvx::versionText().c_str());
        return 0;
    }
    if (request.batch && request.diagrams.empty()) {
        // A batch run with nothing to run is a mistake of the caller's.
        std::fputs(dvx::usageLine().c_str(), stderr);
        return dvx::kExitUsage;
    }
    int code = 0;
#if DRAVEX_HAVE_WINDOW
    if (request.printPdfWanted) return dvx::ui::printPdfMain(argc, argv, request.printPdf, request.diagrams);
    if (!request.batch && displayAvailable())
        code = dvx::ui::windowMain(argc, argv);
    else
#endif
        code = dvx::shellMain(argc, argv);
    if (code == 0 && request.batch && request.unknownOptions > 0) code = dvx::kExitUnknownOption;
    return code;
}
