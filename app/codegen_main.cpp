// dravex-codegen DIAGRAM.dvx OUT.c [--runtime]
// dravex-codegen --embed DIAGRAM.dvx DIR/NAME
//
// Runs the C code generator without a window: opens the diagram, writes the
// generated file and, with --runtime, copies the run-time library (cgen.h,
// cgen.c, installed beside this program) next to it. Messages go to stderr
// as in a batch run; the exit code is 0 on success, 1 when the diagram
// could not be opened, 2 when generation failed, 3 when the run-time
// library could not be copied, 64 for a wrong command line. The add-on
// libraries the diagram's blocks name are never loaded: the generated code
// calls the blocks' functions by name.
//
// --embed writes DIR/NAME.c and DIR/NAME.h, the diagram as a reentrant C99
// model for use inside another program (NAME, a C identifier, prefixes
// every external symbol); a diagram with blocks that have no embedded form
// is refused, naming them (exit 2).
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "addons/host/addon_loader.h"
#include "app/core_startup.h"
#include "app/diagram_commands.h"
#include "app/headless_host.h"
#include "model/shell_state.h"
#include "codegen/code_generator.h"
#include "model/model_state.h"
#include "model/util/host.h"
#include "model/util/recovery.h"

namespace {

namespace fs = std::filesystem;

bool isCIdentifier(const std::string& s) {
    if (s.empty() || std::isdigit(static_cast<unsigned char>(s[0]))) return false;
    for (char c : s)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
    return true;
}

bool writeText(const fs::path& file, const std::string& text) {
    std::FILE* f = std::fopen(file.c_str(), "wb");
    if (!f) {
        std::fprintf(stderr, "Dravex: Can not create %s\n", file.c_str());
        return false;
    }
    const bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    if (std::fclose(f) != 0 || !ok) {
        std::fprintf(stderr, "Dravex: Can not write %s\n", file.c_str());
        return false;
    }
    return true;
}

// The embedded model of the open diagram, written as DIR/NAME.c and .h.
bool writeEmbedded(const fs::path& target) {
    const std::string name = target.filename().string();
    const dvx::EmbeddedModel model = dvx::generateEmbeddedModel(name);
    if (!model.refused.empty()) {
        std::string list;
        for (const std::string& b : model.refused) list += (list.empty() ? "" : ", ") + b;
        std::fprintf(stderr, "Dravex: These blocks have no form in an embedded model: %s\n", list.c_str());
        return false;
    }
    fs::path c = target, h = target;
    c += ".c";
    h += ".h";
    return writeText(h, model.header) && writeText(c, model.source);
}

fs::path programFolder() {
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::current_path() : self.parent_path();
}

bool copyRuntime(const fs::path& outFile) {
    const fs::path from = programFolder();
    fs::path to = outFile.parent_path();
    if (to.empty()) to = ".";
    for (const char* name : {"cgen.h", "cgen.c"}) {
        std::error_code ec;
        fs::copy_file(from / name, to / name, fs::copy_options::overwrite_existing, ec);
        if (ec) {
            std::fprintf(stderr, "Cannot copy %s to %s: %s\n", (from / name).c_str(), to.c_str(),
                         ec.message().c_str());
            return false;
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    bool runtime = false, embed = false;
    std::string diagram, output;
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        if (word == "--runtime")
            runtime = true;
        else if (word == "--embed")
            embed = true;
        else if (diagram.empty())
            diagram = word;
        else if (output.empty())
            output = word;
        else
            diagram.clear(), output.clear(), i = argc;
    }
    if (diagram.empty() || output.empty() || (embed && runtime)) {
        std::fprintf(stderr, "usage: dravex-codegen DIAGRAM.dvx OUT.c [--runtime]\n"
                             "       dravex-codegen --embed DIAGRAM.dvx DIR/NAME\n");
        return 64;
    }
    if (embed && !isCIdentifier(fs::path(output).filename().string())) {
        std::fprintf(stderr, "Dravex: %s: the model's name must be a C identifier (letters, digits, _)\n",
                     output.c_str());
        return 64;
    }
    const dvx::AddonLoadingOff noLibraries;
    dvx::HeadlessHost host;
    dvx::setHost(&host);
    dvx::installCore();
    std::error_code ec;
    dvx::shellState().currentDirectory = fs::current_path(ec).string();
    const std::string outPath = fs::absolute(output, ec).string();

    int code = 0;
    bool opened = false;
    dvx::runAtRecoveryPoint([&] { opened = dvx::openDiagramFile(diagram); });
    if (!opened) {
        code = 1;
    } else {
        bool written = false;
        // The output is named from the folder the tool was started in, not
        // the diagram's (opening a diagram moves into its folder).
        if (embed)
            dvx::runAtRecoveryPoint([&] { written = writeEmbedded(outPath); });
        else
            dvx::runAtRecoveryPoint([&] { written = dvx::generateCode(output, outPath); });
        if (!written) code = 2;
        else if (runtime && !copyRuntime(outPath)) code = 3;
    }
    dvx::shutdownModel();
    dvx::setHost(nullptr);
    return code;
}
