/*
 * Moves the process working directory to the code-generation folder for the dialog, has the C file
 * written from there, then moves back to the diagram's folder. Callers enter first, then either
 * run, which also leaves, or just leave after a cancel. The folder is kept in one static record
 * that lasts between commands and is backed by a setting.
 */
#include "codegen/code_gen_command.h"

#include <filesystem>
#include <system_error>

#include "model/shell_state.h"
#include "codegen/code_generator.h"
#include "files/settings.h"
#include "files/settings_keys.h"

namespace dvx {

namespace {

namespace fs = std::filesystem;

struct CodeGenCommandState {
    std::string folder;   // the remembered code-generation folder
};

CodeGenCommandState& state() {
    static CodeGenCommandState s;
    return s;
}

// The folder of the diagram's file, or the working directory of the
// program for a diagram not saved yet.
fs::path diagramFolder() {
    const fs::path file = currentFileName();
    if (file.has_parent_path() && file.is_absolute()) return file.parent_path();
    if (file.has_parent_path()) return fs::path(shellState().currentDirectory) / file.parent_path();
    return shellState().currentDirectory;
}

}  // namespace

std::string proposedCodeFileName() {
    fs::path name = fs::path(currentFileName()).filename();
    name.replace_extension(".c");
    return name.string();
}

std::string enterCodeGenFolder() {
    CodeGenCommandState& s = state();
    if (s.folder.empty()) readSettingText(kCodeGenDirKey, s.folder, kCodeGenDirMaxChars);
    if (!s.folder.empty()) {
        std::error_code ec;
        fs::current_path(s.folder, ec);
    }
    return s.folder;
}

bool runCodeGen(const std::string& outputName) {
    const bool written = generateCode(outputName);
    std::error_code ec;
    if (written) {
        // The folder is taken before leaveCodeGenFolder() moves away from it. If the query fails,
        // the folder becomes empty and the next enterCodeGenFolder() reads the setting again.
        state().folder = fs::current_path(ec).string();
        if (!ec) writeSettingText(kCodeGenDirKey, state().folder);
    }
    leaveCodeGenFolder();
    return written;
}

void leaveCodeGenFolder() {
    const fs::path back = diagramFolder();
    std::error_code ec;
    if (!back.empty()) fs::current_path(back, ec);
}

void resetCodeGenCommandForTests() { state() = CodeGenCommandState{}; }

}  // namespace dvx
