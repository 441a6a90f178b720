// Fixture for the integration, delay-block and linearization tests: a fresh
// model, run state and settings per test, blocks made by type name and
// wired port to port, and an evaluation counter on the "gain" type.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "app/batch_run.h"
#include "app/core_startup.h"
#include "engine/execution_lists.h"
#include "engine/integration_methods.h"
#include "engine/integrator_blocks.h"
#include "engine/run_control.h"
#include "engine/run_state.h"
#include "engine/sim_commands.h"
#include "engine/sim_settings.h"
#include "model/blocks.h"
#include "model/catalogue/block_params.h"
#include "model/catalogue/catalogue.h"
#include "model/connect.h"
#include "model/model_state.h"
#include "model/shell_state.h"
#include "model/wart_lookup.h"
#include "support/scripted_host.h"

namespace dvx::test {

// Counts every evaluation of a "gain" block, then does what gain does; an
// optional observer sees the block first.
struct GainCounter {
    long long count = 0;
    std::function<void(Node*)> observer;
};

inline GainCounter& gainCounter() {
    static GainCounter c;
    return c;
}

inline void countingGain(Node* b) {
    ++gainCounter().count;
    if (gainCounter().observer) gainCounter().observer(b);
    const SigElem* e = b->inSignals.curSize > 0 ? static_cast<const SigElem*>(b->inSignals.items[0]) : nullptr;
    b->out.v.d = b->params[0] * (e ? sigValue(e) : 0.0);
}

class IntegrationTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetCoreForTests();
        resetIntegrationCounters();
        testHost().clear();
        gainCounter() = GainCounter{};
        originalGain_ = findBlockType("gain")->evaluate;
        setEvaluate("gain", countingGain);
    }
    void TearDown() override {
        setEvaluate("gain", originalGain_);
        gainCounter() = GainCounter{};
        resetCoreForTests();
    }

    static Node* make(const char* name) {
        const BlockType* entry = findBlockType(name);
        EXPECT_NE(entry, nullptr) << name;
        return entry ? createBlockOfType(entry, 10, 10) : nullptr;
    }
    static Node* constant(double v) {
        Node* c = make("const");
        setParam(c, 0, v);
        return c;
    }
    static Node* gain(double k) {
        Node* g = make("gain");
        setParam(g, 0, k);
        return g;
    }
    static Node* integrator(double initial, const char* type = "integrator") {
        Node* x = make(type);
        setParam(x, 0, initial);
        return x;
    }
    // Output 1 of `from` into input `port` of `to`.
    static void wire(Node* from, Node* to, int port = 1) {
        ASSERT_EQ(connectWarts(outputWart(from, 1), inputWart(to, port)), 1);
    }
    static void setParam(Node* block, int i, double value) { ASSERT_TRUE(storeSetValue(block, i, value)); }
    // A plot on `block`'s output, so the ordering reaches it.
    static void observe(Node* block) { wire(block, make("plot")); }

    static void setRange(double start, double end, double step, int method) {
        SimSettings& s = simSettings();
        s.startTime = start;
        s.endTime = end;
        s.stepSize = step;
        s.method = method;
    }

    // x1' = x2, x2' = -x1 from (1, 0): x1 = cos t. Returns {x1, x2}.
    static std::pair<Node*, Node*> oscillator() {
        Node* x1 = integrator(1.0);
        Node* x2 = integrator(0.0);
        Node* minus = gain(-1.0);
        wire(x2, x1);
        wire(x1, minus);
        wire(minus, x2);
        observe(x1);
        return {x1, x2};
    }

private:
    EvaluateFn originalGain_ = nullptr;
};

}  // namespace dvx::test
