// Recovery copies of a diagram with unsaved changes, so that a crash or a
// kill loses at most the last few seconds of work.
//
// While the diagram is modified the window writes a copy every "AutoSave"
// seconds (settings key, default 60, 0: never) into the recovery folder:
// "<pid>.dvx", the diagram text, and "<pid>.info", three lines: the
// diagram's file name, the time the copy was written (seconds since 1970)
// and the modification time its file had when the diagram was read or last
// saved (0: no such file). Both are replaced atomically. A clean save,
// closing the diagram and quitting remove them; copies whose program is no
// longer running are offered at the next start.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace dvx {

constexpr const char* kAutoSaveKey = "AutoSave";
constexpr int kDefaultAutoSaveSeconds = 60;

// $XDG_STATE_HOME/dravex/recovery, else ~/.local/state/dravex/recovery.
std::string recoveryFolder();
// The "AutoSave" setting in seconds (0: off; negative values read as off).
int autoSaveSeconds();

// Writes this program's copy of the diagram when it is modified. True when
// a copy was written.
bool writeRecoveryCopy();
// Removes this program's copy (nothing when none was written).
void removeRecoveryCopy();

// The modification time of `path` (0 when it does not exist).
std::int64_t fileModificationTime(const std::string& path);
// The diagram's file as it was when read or saved: Save after a restore
// asks when the file has changed since.
struct DiagramFileStamp {
    std::string path;
    std::int64_t modified = 0;
    bool fromRecovery = false;   // the diagram is a restored recovery copy
};
DiagramFileStamp& diagramFileStamp();
// Stamps the current file name with its file's modification time now.
void stampDiagramFile();

struct RecoveryCopy {
    std::string copyPath;        // the diagram text
    std::string infoPath;
    std::string diagramName;     // the file name of the diagram it copies
    std::int64_t writtenAt = 0;
    std::int64_t fileModifiedAt = 0;
};
// Reads the three lines of an info file into `copy` (name, times); false
// when the name is missing. Numbers that do not read are 0.
bool parseRecoveryInfo(const std::string& text, RecoveryCopy& copy);

// Copies left by programs that are no longer running, oldest first.
std::vector<RecoveryCopy> orphanedRecoveryCopies();
// Removes a copy's two files.
void discardRecoveryCopy(const RecoveryCopy& copy);

void resetRecoveryCopiesForTests();

}  // namespace dvx
