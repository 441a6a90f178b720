// Loading add-on libraries (shared objects opened with dlopen) by the name a
// diagram, the settings file or the program gives.
//
// Name rule:
//  - a name without "." gets ".so" appended; a name ending in ".dll" (any
//    case), as diagrams from the old platform carry, is looked up with
//    ".so" in its place;
//  - a name without "/" is searched in the user's add-on folder
//    ($XDG_DATA_HOME/dravex/addons when XDG_DATA_HOME is absolute, else
//    ~/.local/share/dravex/addons), then in the program's own library
//    folder (the folder holding the core library: build/lib in the build
//    tree, the installed lib folder otherwise); never in the current
//    directory;
//  - a name with "/" (a path, relative or absolute) loads nothing: the
//    names come from diagram files, which anyone may hand the user, and a
//    loaded library runs its own code at once. Only libraries the user
//    or the program installed in the two folders are ever loaded.
//
// A file is loaded only when it is a complete shared object of this
// system (shared_object_check.h); a cut or damaged one is refused as a
// file that is not a library.
//
// Failures are reported as "Can't load User DLL '%s': %s" (Abort/Retry/
// Ignore; Abort aborts a run in progress) with the name after the
// extension rule and the reason: "No such file" when neither folder holds
// the file, "No such path" for a name with "/", "Bad exe" when the file is
// not a complete library, "Wrong Win version" when the library says it was
// built for another interface (dvxInterfaceVersion: newer than the
// program's, or older than the 32-bit list counts), "?" otherwise (an
// unresolved symbol, for one).
//
// While an AddonLoadingOff guard lives (printing a diagram to a file,
// generating its C code: neither needs the libraries its blocks name)
// nothing is loaded and nothing is reported.
#pragma once

#include <string>

namespace dvx {

// Reason codes of a failed load (the loader's numbering).
enum AddonLoadReason {
    kLoadOutOfMemory = 0,
    kLoadNoSuchFile = 2,
    kLoadNoSuchPath = 3,
    kLoadBadExe = 11,
    kLoadWrongVersion = 10,
    kLoadOther = -1,
};

// The reason text of a code ("?" for codes without one).
const char* addonLoadReasonText(int reason);

// The file name after the extension rule ("minmax" -> "minmax.so",
// "MINMAX.DLL" -> "MINMAX.so").
std::string addonFileName(const std::string& name);

// The user's add-on folder and the program's library folder.
std::string userAddonFolder();
std::string programLibraryFolder();

// The name (after the extension rule) names a folder too.
bool addonNameHasFolder(const std::string& name);

// The path that would be opened for `name` (the first existing candidate,
// or the last candidate when none exists; empty for a name with "/"), and
// the reason it cannot be when no file exists (else `missingReason` is not
// written).
std::string resolveAddonPath(const std::string& name, int* missingReason = nullptr);

// Loads `name`. Returns the dlopen handle, or null; on failure, with
// `report`, shows the message above. `reason` receives the code when not
// null.
void* loadAddonLibrary(const std::string& name, bool report, int* reason = nullptr);

// Releases a handle from loadAddonLibrary (null does nothing).
void releaseAddonLibrary(void* handle);

// The export `symbol` of a loaded library, or null.
void* addonExport(void* handle, const char* symbol);

// Libraries loaded and not yet released (tests check the balance).
int loadedAddonLibraryCount();

// No library is loaded while a guard lives (guards nest).
class AddonLoadingOff {
public:
    AddonLoadingOff();
    ~AddonLoadingOff();
    AddonLoadingOff(const AddonLoadingOff&) = delete;
    AddonLoadingOff& operator=(const AddonLoadingOff&) = delete;
};
bool addonLoadingOff();

}  // namespace dvx
