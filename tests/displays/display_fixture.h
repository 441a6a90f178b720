// Fixture of the display tests: a fresh model, run state and settings per
// test, blocks made by type name and wired, and whole runs through Go.
#pragma once

#include <gtest/gtest.h>

#include "app/batch_run.h"
#include "app/core_startup.h"
#include "model/shell_state.h"
#include "model/catalogue/block_params.h"
#include "blocks/block_routines.h"
#include "model/catalogue/catalogue.h"
#include "engine/execution_lists.h"
#include "engine/integration_methods.h"
#include "engine/run_control.h"
#include "engine/run_state.h"
#include "engine/sim_commands.h"
#include "engine/sim_settings.h"
#include "files/unknown_records.h"
#include "model/blocks.h"
#include "model/connect.h"
#include "model/model_state.h"
#include "model/util/list.h"
#include "model/wart_lookup.h"
#include "support/scripted_host.h"

namespace dvx::test {

// Tests derive from this class, and its static helpers create blocks in the shared model that
// SetUp has just reset.
class DisplayTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetCoreForTests();
        // The adaptive integration state is put back to its defaults explicitly, in addition to
        // the core reset.
        adaptiveState() = AdaptiveState{};
        SimSettings& s = simSettings();
        s.startTime = 0;
        s.endTime = 1;
        s.stepSize = 0.1;
        s.method = kMethodEuler;
    }
    // Resetting afterwards too keeps blocks and settings from reaching tests that do not use this
    // fixture.
    void TearDown() override { resetCoreForTests(); }

    static Node* make(const char* name) {
        const BlockType* entry = findBlockType(name);
        // An ASSERT cannot be used in a function returning a value, so an unknown type is reported
        // and null is returned.
        EXPECT_NE(entry, nullptr) << name;
        return entry ? createBlock(entry, 10, 10, entry->inputCount, entry->outputCount) : nullptr;
    }
    static Node* makeConst(double value) {
        Node* c = make("const");
        storeSetValue(c, 0, value);
        return c;
    }
    static void wire(Node* from, Node* to, int port = 1) {
        // Connector numbers start at 1. A failed ASSERT leaves only this helper, so the calling
        // test continues.
        ASSERT_EQ(connectWarts(outputWart(from, 1), inputWart(to, port)), 1);
    }
};

}  // namespace dvx::test
