// The apply path of edits: the run refusal, the change, the history step.
#include "model/edits/diagram_edit.h"

#include <utility>

#include "model/run_guard.h"

namespace dvx {

namespace {
struct AppliedEdits {
    std::shared_ptr<const DiagramEdit> last;
    bool lastRefused = false;
    int depth = 0;   // edits being applied now (an edit may apply others)
};
AppliedEdits& applied() {
    static AppliedEdits a;
    return a;
}

void recordStep(const DiagramEdit& e, bool changed) {
    switch (e.record) {
    case DiagramEdit::Record::commit: {
        std::vector<BlockShift> shifts = e.shifts();
        if (!shifts.empty()) {
            commitMove(shifts, e.name());
        } else {
            // Changes noted before the edit (a wire taken off an input at
            // the press) end in the same step.
            nameEdit(e.name());
            commitEdit();
        }
        break;
    }
    case DiagramEdit::Record::name:
        if (changed) nameEdit(e.name());
        break;
    case DiagramEdit::Record::none:
        break;
    }
}
}  // namespace

bool applyEdit(std::shared_ptr<DiagramEdit> edit) {
    AppliedEdits& a = applied();
    if (a.depth > 0) return edit->apply();
    if (edit->refusedDuringRun && refuseWhileRunning()) {
        a.last = std::move(edit);
        a.lastRefused = true;
        return false;
    }
    bool changed;
    {
        struct Depth {
            int& d;
            explicit Depth(int& v) : d(v) { ++d; }
            ~Depth() { --d; }
        } depth(a.depth);
        changed = edit->apply();
    }
    recordStep(*edit, changed);
    a.last = std::move(edit);
    a.lastRefused = false;
    return changed;
}

const DiagramEdit* lastAppliedEdit() { return applied().last.get(); }
bool lastEditRefused() { return applied().lastRefused; }

void resetEditsForTests() { applied() = AppliedEdits{}; }

}  // namespace dvx
