// The user solver library "dsolver" (implicit method 3), found by the add-on
// loading rule and loaded afresh at every run from the start; its export
// "userSolver" does each step through the solver requests of DVXREQUEST.
#include "addons/host/addon_loader.h"
#include "addons/host/user_function.h"
#include "engine/implicit_solver.h"

namespace dvx {
namespace {

void*& userSolverLibrary() {
    static void* library = nullptr;
    return library;
}

void releaseUserSolver() {
    releaseAddonLibrary(userSolverLibrary());
    userSolverLibrary() = nullptr;
}

UserSolverFn loadUserSolver() {
    releaseUserSolver();
    userSolverLibrary() = loadAddonLibrary("dsolver", true);
    return reinterpret_cast<UserSolverFn>(addonExport(userSolverLibrary(), "userSolver"));
}

}  // namespace

void installUserSolver() {
    userSolverHooks().load = loadUserSolver;
    userSolverHooks().release = releaseUserSolver;
}

}  // namespace dvx
