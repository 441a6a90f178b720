/*
 * Hands out the installed view, or a built-in headless one while none is set.
 */
#include "model/util/view.h"

#include "model/util/host.h"

namespace dvx {

bool HeadlessView::askCompoundName(Node*) {
    return host().messageBox("Compound &Name", DVX_MB_OKCANCEL | DVX_MB_ICONQUESTION) == DVX_IDOK;
}

namespace {

struct ViewState {
    HeadlessView headless;
    View* current = nullptr;
};

ViewState& state() {
    static ViewState s;
    return s;
}

}  // namespace

View& view() {
    ViewState& s = state();
    // Chosen anew on each call, so a reference kept across setView still names the earlier view.
    return s.current ? *s.current : s.headless;
}

void setView(View* v) { state().current = v; }

}  // namespace dvx
