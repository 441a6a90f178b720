// Fixture for the engine tests: a fresh model, run state, lists and
// settings per test; blocks made by type name and wired port to port; probe
// routines attached to catalogue types for the length of one test.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app/batch_run.h"
#include "app/core_startup.h"
#include "engine/engine_hooks.h"
#include "engine/execution_lists.h"
#include "engine/run_control.h"
#include "engine/run_state.h"
#include "engine/sim_commands.h"
#include "engine/sim_settings.h"
#include "engine/system_variables.h"
#include "engine/walktree/order.h"
#include "model/blocks.h"
#include "model/catalogue/block_params.h"
#include "model/catalogue/catalogue.h"
#include "model/connect.h"
#include "model/model_state.h"
#include "model/shell_state.h"
#include "model/util/recovery.h"
#include "model/wart_lookup.h"
#include "support/scripted_host.h"

namespace dvx::test {

// The probe routine of the current test: a capturing callable behind a
// plain evaluation routine.
inline std::function<void(Node*)>& probeAction() {
    static std::function<void(Node*)> action;
    return action;
}
inline void probeRoutine(Node* block) {
    if (probeAction()) probeAction()(block);
}

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetCoreForTests();
        testHost().clear();
        probeAction() = nullptr;
    }
    void TearDown() override {
        // Last first, so a type attached twice gets its original back.
        for (auto it = savedRoutines_.rbegin(); it != savedRoutines_.rend(); ++it)
            setEvaluate(it->first.c_str(), it->second);
        probeAction() = nullptr;
        resetCoreForTests();
    }

    // Replaces the evaluation routine of a type for this test.
    void attach(const char* typeName, EvaluateFn fn) {
        const BlockType* type = findBlockType(typeName);
        ASSERT_NE(type, nullptr) << typeName;
        savedRoutines_.emplace_back(typeName, type->evaluate);
        setEvaluate(typeName, fn);
    }
    // Makes `typeName` the probe: its routine calls `action`.
    void probe(const char* typeName, std::function<void(Node*)> action) {
        attach(typeName, probeRoutine);
        probeAction() = std::move(action);
    }

    static Node* make(const char* name, int nIn = -1, int nOut = -1) {
        const BlockType* entry = findBlockType(name);
        EXPECT_NE(entry, nullptr) << name;
        if (!entry) return nullptr;
        return createBlock(entry, 10, 10, nIn < 0 ? entry->inputCount : nIn,
                           nOut < 0 ? entry->outputCount : nOut);
    }
    // Output 1 of `from` into input `port` of `to`.
    static void wire(Node* from, Node* to, int port = 1) {
        ASSERT_EQ(connectWarts(outputWart(from, 1), inputWart(to, port)), 1);
    }
    static void setParam(Node* block, int i, double value) { ASSERT_TRUE(storeSetValue(block, i, value)); }

    static std::vector<Node*> members(const List& list) {
        std::vector<Node*> out;
        for (int i = 0; i < list.curSize; ++i) out.push_back(static_cast<Node*>(list.items[i]));
        return out;
    }
    static ExecutionLists& lists() { return executionLists(); }
    static ScriptedHost& hostLog() { return testHost(); }

    // Orders at a recovery point; returns the unwind code.
    static int orderAtRecoveryPoint(bool run) {
        return runAtRecoveryPoint([&] { order(run); });
    }
    static void setRange(double start, double end, double step, int method = kMethodEuler) {
        SimSettings& s = simSettings();
        s.startTime = start;
        s.endTime = end;
        s.stepSize = step;
        s.method = method;
    }

private:
    std::vector<std::pair<std::string, EvaluateFn>> savedRoutines_;
};

}  // namespace dvx::test
