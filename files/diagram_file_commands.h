// The checks of a name chosen in the Save As dialog (the File commands read
// and write through loadDiagram and saveDiagram, wired by installCore).
#pragma once

#include <string>

namespace dvx {

constexpr const char* kDiagramFilter = "*.dvx";

// True when the base name (after the last "/", "\" or ":") is longer than
// 8 characters or the extension (after the last ".") longer than 3.
bool exceedsDosNameLimits(const std::string& name);

// Whether Save As refuses names beyond the DOS 8.3 limits. Off on Linux:
// its file systems take long names, and diagram names of other lengths are
// normal there. Turned on only where files must stay readable by the
// original 16-bit program on an 8.3 medium.
struct SaveAsRules {
    bool enforceDosNames = false;
};
SaveAsRules& saveAsRules();

// Save As checks on `name` (the dialog's text; the current directory
// applies to a relative name): ".dvx" is appended when the name has no
// extension; with the DOS rule on, a name beyond 8.3 is refused with
// "'%s' exceeds DOS <8 char>.<3 char> file name limits"; an existing file
// needs "Overwrite existing file %s?" answered Yes; a file that cannot be
// created gives "Can not create %s". True when `name` (completed) may be
// written; the dialog stays open otherwise.
bool confirmSaveAsName(std::string& name);

}  // namespace dvx
