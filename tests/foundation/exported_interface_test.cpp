// What a program that loads add-ons exports: the public C interface, and
// nothing of the core's C++ inside (this test program exports the core the
// way the dravex program does).
#include <gtest/gtest.h>

#include <dlfcn.h>

namespace {

// One or more functions of each public header.
const char* const kExported[] = {
    "GALLOC", "GFREE", "_MBOX", "_WINMSG", "_DEBMSG", "_SIMLOG",         // dravex.h
    "MATDECL", "_MATMUL", "_GAUSSJORDAN", "SINGULARVALUEDECOMP",          // dravex_matrix.h
    "_GETINPUTWART", "_GETOUTSIGADDRESS", "_NODENAME",                     // dravex_model.h
    "_OPERATENODETREE",                                                    // dravex_tree.h
    "GETSIMTIME", "STOPSIMULATION", "SETBLOCKERR", "_ITERATENODELIST",     // dravex_engine.h
    "_CALCACMATRIX", "_GETSTATEDERIVLIST",                                 // dravex_linearization.h
    "_SETUSERBLOCKMENU", "DVXREQUEST",                                     // dravex_addon.h
};

// Core functions an add-on must not reach (or interpose).
const char* const kHidden[] = {
    "_ZN3dvx8runStateEv",         // dvx::runState()
    "_ZN3dvx11simSettingsEv",     // dvx::simSettings()
    "_ZN3dvx4hostEv",             // dvx::host()
    "_ZN3dvx11installCoreEv",     // dvx::installCore()
    "_ZN3dvx13runSimulationEd",   // dvx::runSimulation(double)
};

TEST(ExportedInterface, TheCInterfaceIsExportedAndTheCoreInsideIsNot) {
    void* self = ::dlopen(nullptr, RTLD_NOW);
    ASSERT_NE(self, nullptr) << ::dlerror();
    for (const char* name : kExported) EXPECT_NE(::dlsym(self, name), nullptr) << name;
    for (const char* name : kHidden) EXPECT_EQ(::dlsym(self, name), nullptr) << name;
    ::dlclose(self);
}

}  // namespace
