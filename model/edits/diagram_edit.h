// Edits as objects. A command, a gesture or a dialog describes the change
// it wants as a DiagramEdit and hands it to applyEdit, the one place edits
// are made: there an edit that would delete or move blocks, connectors or
// signal storage is refused during a run (the step loop holds their
// addresses), the change is made, and it becomes a step of the edit
// history (Undo and Redo take it back and do it again).
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "model/history.h"

namespace dvx {

class DiagramEdit {
public:
    virtual ~DiagramEdit() = default;
    // The step's name in the Undo and Redo items ("Wire", "Move").
    virtual const char* name() const = 0;
    // Makes the change; false when nothing changed (a rule refused it and
    // said so).
    virtual bool apply() = 0;
    // A pure move is kept as the moved blocks' offsets, any other edit as
    // the change of the diagram's text.
    virtual std::vector<BlockShift> shifts() const { return {}; }

    // Refused during a run, or allowed (changes the step loop does not
    // read: a gesture's move or wire is taken up by the next run).
    bool refusedDuringRun = true;
    // How the step is recorded: committed now, or named and left to the
    // command, gesture or dialog around it, whose commit ends the step
    // (its other changes join it); or not at all (New starts the history
    // afresh).
    enum class Record { commit, name, none };
    Record record = Record::commit;
};

// Applies `edit`: refused during a run when it says so (a beep, "Stop the
// simulation before changing the diagram" on the status line, nothing
// changes, false); otherwise apply() and the step recorded as the edit
// asks. Returns what apply() returned. An edit applied by another edit's
// apply() is part of it: neither refused nor recorded on its own.
bool applyEdit(std::shared_ptr<DiagramEdit> edit);

template <typename E, typename... Args>
bool applyNew(Args&&... args) {
    return applyEdit(std::make_shared<E>(std::forward<Args>(args)...));
}

// The last edit applyEdit made or refused (tests look at what a gesture
// produced; the blocks it names may have gone since). Null after a reset.
const DiagramEdit* lastAppliedEdit();
// Whether the last edit was refused during a run.
bool lastEditRefused();
void resetEditsForTests();

}  // namespace dvx
