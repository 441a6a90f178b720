// Fixture of the add-on tests: a fresh model, run state, settings and add-on
// area per test; a private user add-on folder (XDG_DATA_HOME) holding copies
// of the test libraries and a private settings folder (XDG_CONFIG_HOME);
// blocks made by type name and wired port to port; runs at a recovery point.
// The program's library folder is the build tree's lib/, which holds the
// example libraries and the stub driver.
#pragma once

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "addons/host/addon_loader.h"
#include "addons/host/realtime_driver.h"
#include "addons/host/startup_addons.h"
#include "addons/host/user_function.h"
#include "app/batch_run.h"
#include "app/core_startup.h"
#include "model/shell_state.h"
#include "model/catalogue/addon_area.h"
#include "model/catalogue/block_params.h"
#include "model/catalogue/blocks_menu.h"
#include "model/catalogue/catalogue.h"
#include "engine/execution_lists.h"
#include "engine/run_control.h"
#include "engine/run_state.h"
#include "engine/sim_commands.h"
#include "engine/sim_settings.h"
#include "files/diagram_file_hooks.h"
#include "files/unknown_records.h"
#include "model/blocks.h"
#include "model/connect.h"
#include "model/model_state.h"
#include "model/signal_record.h"
#include "model/util/recovery.h"
#include "model/wart_lookup.h"
#include "support/scripted_host.h"

namespace dvx::test {

namespace fs = std::filesystem;

class AddonTest : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() / ("dravex-addons-" + std::to_string(::getpid()) + "-" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root_);
        userFolder_ = root_ / "data" / "dravex" / "addons";
        fs::create_directories(userFolder_);
        fs::create_directories(root_ / "config");
        const char* config = std::getenv("XDG_CONFIG_HOME");
        hadConfig_ = config != nullptr;
        savedConfig_ = config ? config : "";
        ::setenv("XDG_DATA_HOME", (root_ / "data").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (root_ / "config").c_str(), 1);
        for (const char* lib : {"addontest.so", "addonunresolved.so"})
            fs::copy_file(fs::path(DRAVEX_ADDON_TEST_LIBS) / lib, userFolder_ / lib,
                          fs::copy_options::overwrite_existing);

        resetCoreForTests();
        unloadRealTimeDriver();   // the stub is loaded again on first use
        testHost().clear();
    }
    void TearDown() override {
        addonUiHooks() = {};
        resetCoreForTests();
        releaseStartupAddons();
        unloadRealTimeDriver();
        EXPECT_EQ(loadedAddonLibraryCount(), 0) << "every library loaded is released";
        ::unsetenv("XDG_DATA_HOME");
        // Back to the folder the test run was given, not the user's own.
        if (hadConfig_)
            ::setenv("XDG_CONFIG_HOME", savedConfig_.c_str(), 1);
        else
            ::unsetenv("XDG_CONFIG_HOME");
        std::error_code ec;
        fs::remove_all(root_, ec);
    }

    static Node* make(const char* name, int nIn = -1, int nOut = -1) {
        const BlockType* entry = findBlockType(name);
        EXPECT_NE(entry, nullptr) << name;
        if (!entry) return nullptr;
        return createBlock(entry, 10, 10, nIn < 0 ? entry->inputCount : nIn, nOut < 0 ? entry->outputCount : nOut);
    }
    // A userFunction block with `nIn` inputs and `nOut` outputs naming `text`.
    static Node* userBlock(const char* text, int nIn, int nOut) {
        Node* b = make("userFunction", nIn, nOut);
        setBlockName(b, text);
        return b;
    }
    static Node* constant(double value) {
        Node* c = make("const");
        EXPECT_TRUE(storeSetValue(c, 0, value));
        c->params[0] = value;
        return c;
    }
    static void wire(Node* from, Node* to, int port = 1, int fromPort = 1) {
        ASSERT_EQ(connectWarts(outputWart(from, fromPort), inputWart(to, port)), 1);
    }
    // An output block fed by output `fromPort` of `from`, so that `from` is
    // evaluated (a block no output block reads is never evaluated).
    static Node* observe(Node* from, int fromPort = 1) {
        Node* sink = userBlock("addontest.RUN", 1, 0);
        wire(from, sink, 1, fromPort);
        return sink;
    }
    static double output(const Node* b, int port) {
        const SignalRecord* r = signalRecord(b);
        return r ? sigValue(&r->elems[port - 1]) : sigValue(&b->out);
    }
    static void setRange(double start, double end, double step) {
        SimSettings& s = simSettings();
        s.startTime = start;
        s.endTime = end;
        s.stepSize = step;
        s.method = kMethodEuler;
    }
    // Go at a recovery point; the unwind code (0: the run ended by itself).
    static int go() {
        return runAtRecoveryPoint([] { goCommand(); });
    }
    static UserFunctionRecord& record(const Node* b) { return *userFunctionRecord(b); }

    // The observations record of a loaded test library.
    template <typename State>
    static State* libraryState(const fs::path& file, const char* getter) {
        void* handle = ::dlopen(file.c_str(), RTLD_NOW | RTLD_NOLOAD);
        if (!handle) return nullptr;
        auto fn = reinterpret_cast<State* (*)()>(::dlsym(handle, getter));
        ::dlclose(handle);   // NOLOAD took a reference of its own
        return fn ? fn() : nullptr;
    }

    fs::path root_;
    fs::path userFolder_;
    bool hadConfig_ = false;
    std::string savedConfig_;
};

}  // namespace dvx::test
