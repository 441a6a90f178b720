/*
 * Prints each dialog as text with the answer it gives in brackets, then returns that answer
 * without reading input. Progress lines begin with the text of bar_, which the range and position
 * calls keep up to date, so a line shows the progress reached when it is printed. The count of
 * setup dialogs is the other state that changes between calls.
 */
#include "install/headless_installer_ui.h"

namespace dvx::install {

namespace {
// Multi-line texts print on one line each, indented.
std::string oneBlock(const std::string& text) {
    std::string out;
    // Each newline becomes a newline and four spaces, so "a\nb" prints b indented under a.
    for (char c : text) out += c == '\n' ? std::string("\n    ") : std::string(1, c);
    return out;
}
}  // namespace

void HeadlessInstallerUi::message(const std::string& text, const std::string& caption) {
    std::fprintf(out_, "%s: %s\n", caption.c_str(), oneBlock(text).c_str());
}

bool HeadlessInstallerUi::confirmAbort(const std::string& text, const std::string& caption) {
    std::fprintf(out_, "%s: %s [Yes]\n", caption.c_str(), oneBlock(text).c_str());
    return true;
}

std::optional<SetupChoice> HeadlessInstallerUi::setupDialog(const SetupChoice& initial) {
    // The count is raised before the test: the first call accepts the initial choice, and later
    // ones cancel.
    if (++setupShown_ > 1) {
        std::fprintf(out_, "Setup: cancelled\n");
        return std::nullopt;
    }
    std::fprintf(out_, "Setup: copy to %s, %s [Continue]\n", initial.destination.c_str(),
                 initial.askBeforeOverwriting ? "asking before overwriting" : "overwriting without asking");
    return initial;
}

void HeadlessInstallerUi::setProgressText(ProgressText which, const std::string& text) {
    // Descriptions are dropped; action and file texts are printed.
    if (which == ProgressText::Description) return;
    std::fprintf(out_, "%s %s\n", bar_.text().c_str(), oneBlock(text).c_str());
}

std::optional<std::string> HeadlessInstallerUi::diskRequest(const std::string& label, const std::string& path) {
    std::fprintf(out_, "Install needs the following disk: %s (%s) [Cancel]\n", label.c_str(), path.c_str());
    return std::nullopt;
}

CopyErrorChoice HeadlessInstallerUi::copyError(const std::string& text) {
    std::fprintf(out_, "File Copy Error: %s [Exit]\n", oneBlock(text).c_str());
    return CopyErrorChoice::Exit;
}

OverwriteChoice HeadlessInstallerUi::overwriteQuestion(const std::string& details) {
    std::fprintf(out_, "Overwrite existing file: %s [Yes]\n", oneBlock(details).c_str());
    return OverwriteChoice::Yes;
}

}  // namespace dvx::install
