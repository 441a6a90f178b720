// The edit history behind Undo and Redo: every completed edit of the
// diagram is one step that can be taken back and done again, as deep as
// the memory budget allows.
//
// A step is the change between two texts of the whole diagram (the text the
// diagram writer makes; only the span that differs is kept), or, for a
// move, the offsets of the moved blocks. The text is made and read back
// through hooks that a module above the model installs (the diagram writer
// and reader); the history keeps the text of the diagram as it stands.
//
// Edits report themselves in two parts: every change of the model marks
// the diagram modified (which tells the history that an edit is under
// way), and the place where a user's edit is complete (a command, the end
// of a gesture, a dialog's OK) commits it under its name. Changes made
// between two commits are one step.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace dvx {

struct Node;

struct HistoryHooks {
    // The diagram's text as it stands.
    std::function<std::string()> snapshot;
    // Makes the diagram the one `text` describes (the old blocks go).
    std::function<void(const std::string& text)> restore;
};
HistoryHooks& historyHooks();

struct HistoryLimits {
    // The steps' own bytes; the oldest steps go when they pass it. The
    // newest step always stays.
    std::size_t maxBytes = std::size_t{256} << 20;
};
HistoryLimits& historyLimits();

// Forgets every step; the diagram as it stands is the start (New, Open).
// Needs the hooks; without them nothing is recorded.
void startHistory();
// Forgets every step and records nothing until the next start (batch runs).
void stopHistory();
bool historyRecording();

// The model changed (setDiagramModified(true) says so).
void noteModelChanged();
// Names the edit under way ("Move", "Paste"); the last name given before
// the commit is the step's name.
void nameEdit(const char* name);
// The edit under way is complete: one step, when the diagram's text
// changed. Nothing when no change was noted since the last commit.
void commitEdit();
void commitEdit(const char* name);
// An edit that spans several events (a block made by a menu command that
// the next click places) is held: commitEdit() waits, Undo and Redo are
// refused, until the edit ends with commitEdit(name) or holdEdit(false).
void holdEdit(bool held);
bool editHeld();

// A completed move: each block was shifted by (dx, dy) and nothing else
// changed since the last commit. Kept as offsets, not as text.
struct BlockShift {
    Node* block;
    int dx;
    int dy;
};
void commitMove(const std::vector<BlockShift>& shifts, const char* name = "Move");

// Undo and Redo. Refused during a run; false when there is nothing to undo
// or redo (or it was refused).
bool undoEdit();
bool redoEdit();

// The names of the steps Undo and Redo would take ("" when none).
std::string undoName();
std::string redoName();
int undoSteps();
int redoSteps();

// The diagram as it stands is the one on disk (a successful save). Undo or
// redo back to this point leaves the diagram unmodified.
void markHistorySaved();
// No point of the history is on disk (a diagram restored from a copy).
void markHistoryUnsaved();

// The memory the steps hold, and the diagram text kept beside them.
std::size_t historyStepBytes();
std::size_t historyTextBytes();

void resetHistoryForTests();

}  // namespace dvx
