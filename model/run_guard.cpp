/*
 * Asks one installed query whether a run is active. With none installed no edit is refused; a
 * refusal beeps and leaves a status note before returning true.
 */
#include "model/run_guard.h"

#include "model/util/host.h"

namespace dvx {

namespace {
struct RunGuard {
    bool (*runActive)() = nullptr;
};
RunGuard& guard() {
    static RunGuard g;
    return g;
}
}  // namespace

void setRunActiveQuery(bool (*query)()) { guard().runActive = query; }

bool runIsActive() { return guard().runActive && guard().runActive(); }

bool refuseWhileRunning() {
    if (!runIsActive()) return false;
    host().beep();
    host().statusNote("Stop the simulation before changing the diagram");
    return true;
}

}  // namespace dvx
