// The edit history: steps as text spans or block offsets, Undo and Redo.
#include "model/history.h"

#include <algorithm>
#include <deque>
#include <utility>

#include "model/blocks.h"
#include "model/edit_menu.h"
#include "model/model_state.h"
#include "model/node.h"
#include "model/run_guard.h"
#include "model/shell_state.h"
#include "model/util/host.h"

namespace dvx {

namespace {

// The span of the diagram's text that one step changes: from `prefix` on,
// `before` stood where `after` stands now; `suffix` characters follow.
struct TextChange {
    std::size_t prefix = 0;
    std::size_t suffix = 0;
    std::string before;
    std::string after;
};

// Blocks firstId .. firstId + count - 1 moved by (dx, dy).
struct ShiftRun {
    int firstId;
    int count;
    int dx;
    int dy;
};

struct Step {
    std::string name;
    bool isMove = false;
    TextChange text;
    std::vector<ShiftRun> shifts;

    std::size_t bytes() const {
        return sizeof(Step) + name.capacity() + text.before.capacity() + text.after.capacity() +
               shifts.capacity() * sizeof(ShiftRun);
    }
};

struct HistoryRecord {
    HistoryHooks hooks;
    HistoryLimits limits;
    bool recording = false;
    std::string text;             // the diagram's text after the steps done
    std::deque<Step> steps;
    std::size_t done = 0;         // steps[0, done) are done, the rest undone
    long savedAt = 0;             // `done` when the diagram was saved; -1: gone
    std::size_t bytes = 0;
    bool pending = false;
    std::string pendingName;
    bool replaying = false;       // an undo or redo is changing the model
    bool held = false;            // an edit spanning several events is under way
    bool restartDue = false;      // an undo or redo was cut short
};

HistoryRecord& record() {
    static HistoryRecord r;
    return r;
}

TextChange changeBetween(const std::string& before, const std::string& after) {
    const std::size_t shorter = std::min(before.size(), after.size());
    std::size_t prefix = 0;
    while (prefix < shorter && before[prefix] == after[prefix]) ++prefix;
    std::size_t suffix = 0;
    while (suffix < shorter - prefix &&
           before[before.size() - 1 - suffix] == after[after.size() - 1 - suffix])
        ++suffix;
    TextChange c;
    c.prefix = prefix;
    c.suffix = suffix;
    c.before = before.substr(prefix, before.size() - prefix - suffix);
    c.after = after.substr(prefix, after.size() - prefix - suffix);
    return c;
}

// Replaces `from` by `to` at the change's place in `text`; false (text
// untouched) when `text` is not the text the change was made on.
bool applyChange(std::string& text, const TextChange& c, const std::string& from, const std::string& to) {
    if (text.size() != c.prefix + from.size() + c.suffix) return false;
    if (text.compare(c.prefix, from.size(), from) != 0) return false;
    text.replace(c.prefix, from.size(), to);
    return true;
}

std::vector<ShiftRun> runsOf(const std::vector<BlockShift>& shifts) {
    std::vector<std::pair<int, std::pair<int, int>>> byId;
    byId.reserve(shifts.size());
    for (const BlockShift& s : shifts)
        if (s.block && (s.dx || s.dy)) byId.push_back({s.block->id, {s.dx, s.dy}});
    std::sort(byId.begin(), byId.end());
    std::vector<ShiftRun> runs;
    for (const auto& [id, d] : byId) {
        if (!runs.empty()) {
            ShiftRun& last = runs.back();
            if (last.firstId + last.count == id && last.dx == d.first && last.dy == d.second) {
                ++last.count;
                continue;
            }
        }
        runs.push_back(ShiftRun{id, 1, d.first, d.second});
    }
    return runs;
}

std::int32_t shifted(std::int32_t v, int by) { return static_cast<std::int32_t>(v + by); }

// Moves the blocks of `runs` by `sign` times their offsets. False when a
// block of a run is missing (the diagram is not the one the step was made
// on).
bool applyShifts(const std::vector<ShiftRun>& runs, int sign) {
    for (const ShiftRun& run : runs)
        if (run.firstId < 1 || run.firstId + run.count - 1 > blockCount()) return false;
    for (const ShiftRun& run : runs) {
        for (int id = run.firstId; id < run.firstId + run.count; ++id) {
            Node* b = blockById(id);
            const int dx = sign * run.dx, dy = sign * run.dy;
            b->rect.left = shifted(b->rect.left, dx);
            b->rect.right = shifted(b->rect.right, dx);
            b->rect.top = shifted(b->rect.top, dy);
            b->rect.bottom = shifted(b->rect.bottom, dy);
            host().invalidateBlock(b);
        }
    }
    return true;
}

void dropRedoSteps(HistoryRecord& h) {
    while (h.steps.size() > h.done) {
        h.bytes -= h.steps.back().bytes();
        h.steps.pop_back();
    }
    if (h.savedAt > static_cast<long>(h.done)) h.savedAt = -1;
}

void push(HistoryRecord& h, Step step) {
    dropRedoSteps(h);
    h.bytes += step.bytes();
    h.steps.push_back(std::move(step));
    ++h.done;
    while (h.bytes > h.limits.maxBytes && h.steps.size() > 1) {
        h.bytes -= h.steps.front().bytes();
        h.steps.pop_front();
        --h.done;
        h.savedAt = h.savedAt > 0 ? h.savedAt - 1 : -1;
    }
}

void clearSteps(HistoryRecord& h) {
    h.held = false;
    h.steps.clear();
    h.done = 0;
    h.bytes = 0;
    h.savedAt = 0;
    h.pending = false;
    h.pendingName.clear();
}

std::string takeName(HistoryRecord& h) {
    std::string name = h.pendingName.empty() ? std::string("Edit") : h.pendingName;
    h.pendingName.clear();
    return name;
}

// After an undo or redo: the diagram is unmodified exactly at the saved
// point.
void afterReplay(HistoryRecord& h) {
    setDiagramModified(h.savedAt != static_cast<long>(h.done));
    h.pending = false;
    updateTitle();
    // The block count and the simulation settings may have changed.
    for (int kind = kStatusBlocks; kind <= kStatusMethod; ++kind) updateStatusField(kind);
    updateEditMenu();
}

// Takes step `s` back (undo) or does it again (redo). False when the
// diagram is not the one the step belongs to; the history then starts
// afresh from the diagram as it stands.
bool replay(HistoryRecord& h, const Step& s, bool undo) {
    // An unwind (memory ran out while the text was read) leaves a diagram
    // the steps do not belong to: they go, and the history starts afresh
    // from what is there at its next use (not here, inside the unwind).
    struct Replaying {
        HistoryRecord& h;
        bool done = false;
        explicit Replaying(HistoryRecord& r) : h(r) { h.replaying = true; }
        ~Replaying() {
            h.replaying = false;
            if (done) return;
            clearSteps(h);
            h.restartDue = true;
        }
        Replaying(const Replaying&) = delete;
        Replaying& operator=(const Replaying&) = delete;
    } scope(h);
    bool ok;
    if (s.isMove) {
        ok = applyShifts(s.shifts, undo ? -1 : 1);
        if (ok) h.text = h.hooks.snapshot();
    } else {
        std::string next = h.text;
        ok = undo ? applyChange(next, s.text, s.text.after, s.text.before)
                  : applyChange(next, s.text, s.text.before, s.text.after);
        if (ok) {
            h.hooks.restore(next);
            h.text = std::move(next);
        }
    }
    scope.done = true;
    if (!ok) {
        h.replaying = false;
        startHistory();
    }
    return ok;
}

}  // namespace

HistoryHooks& historyHooks() { return record().hooks; }
HistoryLimits& historyLimits() { return record().limits; }

void startHistory() {
    HistoryRecord& h = record();
    clearSteps(h);
    h.recording = h.hooks.snapshot && h.hooks.restore;
    h.text = h.recording ? h.hooks.snapshot() : std::string();
    updateEditMenu();
}

void stopHistory() {
    HistoryRecord& h = record();
    clearSteps(h);
    h.recording = false;
    h.text = std::string();
}

bool historyRecording() { return record().recording; }

void noteModelChanged() {
    HistoryRecord& h = record();
    if (h.recording && !h.replaying) h.pending = true;
}

void nameEdit(const char* name) {
    HistoryRecord& h = record();
    if (h.recording && !h.replaying && name) h.pendingName = name;
}

void commitEdit(const char* name) {
    record().held = false;
    nameEdit(name);
    commitEdit();
}

void holdEdit(bool held) { record().held = held; }
bool editHeld() { return record().held; }

// After an undo or redo cut short, the diagram as it stands is the start
// (which is on disk no more than the rest).
static void restartIfDue(HistoryRecord& h) {
    if (!h.restartDue) return;
    h.restartDue = false;
    startHistory();
    h.savedAt = -1;
}

void commitEdit() {
    HistoryRecord& h = record();
    restartIfDue(h);
    if (!h.recording || h.replaying || h.held || !h.pending) return;
    h.pending = false;
    std::string now = h.hooks.snapshot();
    if (now == h.text) {
        h.pendingName.clear();
        return;
    }
    Step step;
    step.name = takeName(h);
    step.text = changeBetween(h.text, now);
    h.text = std::move(now);
    push(h, std::move(step));
    updateEditMenu();
}

void commitMove(const std::vector<BlockShift>& shifts, const char* name) {
    HistoryRecord& h = record();
    if (!h.recording || h.replaying) return;
    h.held = false;
    std::vector<ShiftRun> runs = runsOf(shifts);
    if (runs.empty()) {
        commitEdit();
        return;
    }
    setDiagramModified(true);
    h.pending = false;
    h.pendingName.clear();
    Step step;
    step.name = name ? name : "Move";
    step.isMove = true;
    step.shifts = std::move(runs);
    step.shifts.shrink_to_fit();
    h.text = h.hooks.snapshot();
    push(h, std::move(step));
    updateEditMenu();
}

bool undoEdit() {
    HistoryRecord& h = record();
    restartIfDue(h);
    if (!h.recording || h.held || refuseWhileRunning()) return false;
    commitEdit();
    if (h.done == 0) return false;
    if (!replay(h, h.steps[h.done - 1], true)) {
        afterReplay(h);
        return false;
    }
    --h.done;
    afterReplay(h);
    return true;
}

bool redoEdit() {
    HistoryRecord& h = record();
    restartIfDue(h);
    if (!h.recording || h.held || refuseWhileRunning()) return false;
    commitEdit();
    if (h.done >= h.steps.size()) return false;
    if (!replay(h, h.steps[h.done], false)) {
        afterReplay(h);
        return false;
    }
    ++h.done;
    afterReplay(h);
    return true;
}

std::string undoName() {
    const HistoryRecord& h = record();
    return h.done > 0 ? h.steps[h.done - 1].name : std::string();
}

std::string redoName() {
    const HistoryRecord& h = record();
    return h.done < h.steps.size() ? h.steps[h.done].name : std::string();
}

int undoSteps() { return static_cast<int>(record().done); }
int redoSteps() { return static_cast<int>(record().steps.size() - record().done); }

void markHistorySaved() {
    HistoryRecord& h = record();
    commitEdit();
    h.savedAt = static_cast<long>(h.done);
}

void markHistoryUnsaved() { record().savedAt = -1; }

std::size_t historyStepBytes() { return record().bytes; }
std::size_t historyTextBytes() { return record().text.capacity(); }

void resetHistoryForTests() {
    HistoryHooks hooks = record().hooks;
    record() = HistoryRecord{};
    record().hooks = std::move(hooks);
}

}  // namespace dvx
