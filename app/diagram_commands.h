// The File commands on the current diagram: New, Open, Add, Save, Save As,
// the recent-file entries and Exit.
//
// The diagram reader and writer, deleting every block and the run state
// belong to other modules; they fill DiagramHooks at start-up. Without a
// reader every read fails ("Can't open %s"); without a writer every save
// fails. The file dialogs are the view's; the headless view's are always
// cancelled, so the commands that need a name do nothing.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace dvx {

// What the last read found wrong with its file (beyond failing outright).
enum class ReadDamage {
    none,
    recovered,    // damaged: what could be read is there, with messages
    incomplete,   // empty, or cut off inside a record: its end is missing
};

struct DiagramHooks {
    // Reads the diagram file at `path`; `add` merges it into the current
    // level instead of a cleared diagram. True on success.
    std::function<bool(const std::string& path, bool add)> read;
    // The damage the last read found; none when not set.
    std::function<ReadDamage()> lastReadDamage;
    // Writes the whole diagram to `path`. True on success; the writer shows
    // its own failure messages.
    std::function<bool(const std::string& path)> write;
    // Deletes every block of the diagram.
    std::function<void()> clearDiagram;
    // Sets the simulation time back to the start time (New).
    std::function<void()> resetSimulationTime;
    // Tear-down of the modules when the main window closes (end DDE,
    // unload add-on libraries), after the diagram is deleted and before the
    // view is told (View::mainWindowClosing).
    std::function<void()> onDestroy;
};

DiagramHooks& diagramHooks();
void resetDiagramHooksForTests();

// "Save changes to %s?" when the diagram is modified. True when the caller
// may go on (Yes and the save succeeded, or No, or nothing to save); false
// for Cancel or a save that failed.
bool confirmDiscardChanges();

// New. False when the user cancelled.
bool newDiagram();

// Opens a diagram by file name (command line, recent files, Open dialog):
// ".dvx" is appended when the name has no extension; New first; the working
// directory becomes the file's folder; "Can't open %s" when the read fails.
// A damaged file's diagram is kept, marked recovered (ShellState), and
// stays off the recent-file list; in a batch run (-re) a file whose end is
// missing fails instead, since running it would run another diagram.
// True when the diagram was read. With `remember` false the recent-file
// list is left as it is (a program that opens diagrams for its own use, as
// the Python module does, is no entry of the user's list).
bool openDiagramFile(const std::string& name, bool readOnlyChosen = false, bool remember = true);

// Add: reads `name` into the current level; the working directory is
// restored afterwards. True when the read succeeded.
bool addDiagramFile(const std::string& name);

// Save: writes to the current file name; an unnamed, read-only or
// recovered diagram goes to Save As. True when written.
bool saveDiagram();
bool saveDiagramAs(const std::string& path);

// Restore of a recovery copy (files/recovery_copies.h): New (Cancel there
// abandons), then the copy is read as the diagram named `diagramName`,
// modified, so that Save writes it to that name; Save asks first when that
// file's modification time is no longer `fileModifiedAt`. The copy's files
// are removed once it is read. True when it was read.
bool restoreRecoveryCopy(const std::string& copyPath, const std::string& diagramName,
                         std::int64_t fileModifiedAt);

// Opens recent-file entry k (0 newest).
void openRecentFile(int k);

// Exit: refused silently while a run is active; the unsaved-changes
// question (Cancel keeps the program open); then closeMainWindow. True
// when the program is closing.
bool exitProgram();

// Destroys the main window: deletes the diagram, runs onDestroy, tells the
// view and ends the message loop. Does nothing the second time.
void closeMainWindow();

// Registers New (100), Open (101), Add (97), Save (102), Save As (103),
// Exit (105) and the recent-file entries (90..93) in the command table.
void registerDiagramCommands();

}  // namespace dvx
