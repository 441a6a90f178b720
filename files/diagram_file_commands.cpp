/*
 * Checks a Save As name in a fixed order: complete it, test its length if that rule is on, ask
 * before overwriting, then prove it can be opened for writing. The first failure ends the sequence
 * with false. The name is edited in place, so an appended extension stays even after a refusal.
 */
#include "files/diagram_file_commands.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "dravex.h"
#include "files/diagram_reader.h"
#include "files/diagram_writer.h"
#include "model/shell_state.h"

namespace dvx {

SaveAsRules& saveAsRules() {
    static SaveAsRules rules;
    return rules;
}

namespace {

std::size_t baseStart(const std::string& name) {
    auto p = name.find_last_of("/\\:");
    return p == std::string::npos ? 0 : p + 1;
}

bool hasExtension(const std::string& name) {
    // The dot must lie in the base name: "a.b/plan" has no extension, while "plan." and ".dvx"
    // count as having one.
    auto dot = name.find_last_of('.');
    return dot != std::string::npos && dot >= baseStart(name);
}

}  // namespace

bool exceedsDosNameLimits(const std::string& name) {
    const std::size_t start = baseStart(name);
    auto dot = name.find_last_of('.');
    if (dot == std::string::npos || dot < start) return name.size() - start > 8;
    // Only the last dot splits the name: "archive.tar.gz" gives 11 characters before it and is
    // refused.
    return dot - start > 8 || name.size() - dot - 1 > 3;
}

bool confirmSaveAsName(std::string& name) {
    if (name.empty()) return false;
    if (!hasExtension(name)) name += kDiagramExtension;
    if (saveAsRules().enforceDosNames && exceedsDosNameLimits(name)) {
        _MBOX(DVX_MB_OK | DVX_MB_ICONEXCLAMATION,
              "'%s' exceeds DOS <8 char>.<3 char> file name limits", name.c_str());
        return false;
    }
    struct stat st {};
    // Must run before the open below, whose O_CREAT would make every new name look like an
    // existing file.
    if (::stat(name.c_str(), &st) == 0) {
        int answer = _MBOX(DVX_MB_YESNOCANCEL | DVX_MB_ICONQUESTION, "Overwrite existing file %s?",
                           name.c_str());
        if (answer != DVX_IDYES) return false;
    }
    // Opened without truncation: the old contents stay until the save
    // replaces the file as a whole.
    int fd = ::open(name.c_str(), O_WRONLY | O_CREAT, 0666);
    if (fd < 0 || (::stat(name.c_str(), &st) == 0 && S_ISDIR(st.st_mode))) {
        if (fd >= 0) ::close(fd);
        _MBOX(DVX_MB_OK | DVX_MB_ICONHAND, "Can not create %s", name.c_str());
        return false;
    }
    ::close(fd);
    return true;
}

}  // namespace dvx
