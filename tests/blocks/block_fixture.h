// Fixture for the block routine tests: a fresh model and run state per
// test, blocks made by type name, inputs fed from test signal elements
// (the block's resolved input list points at them, as after an ordering),
// and the run clock set by hand.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <optional>
#include <vector>

#include "app/core_startup.h"
#include "blocks/block_routines.h"
#include "blocks/pulse_train.h"
#include "blocks/random_generator.h"
#include "engine/execution_lists.h"
#include "engine/integration_methods.h"
#include "engine/run_state.h"
#include "engine/sim_settings.h"
#include "model/blocks.h"
#include "model/catalogue/catalogue.h"
#include "model/model_state.h"
#include "model/wart_lookup.h"
#include "support/scripted_host.h"

namespace dvx::test {

// One input of a case: a double, an integer or unconnected.
struct In {
    enum Kind { none, real, integer } kind = none;
    double value = 0.0;
    static In off() { return {}; }
    static In d(double v) { return {real, v}; }
    static In i(int v) { return {integer, static_cast<double>(v)}; }
};

class BlockTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetCoreForTests();
        adaptiveState() = AdaptiveState{};
    }
    void TearDown() override { resetCoreForTests(); }

    // A block of the named type, with the catalogue's input count or nIn.
    static Node* make(const char* name, int nIn = -1) {
        const BlockType* entry = findBlockType(name);
        EXPECT_NE(entry, nullptr) << name;
        if (!entry) return nullptr;
        return createBlock(entry, 10, 10, nIn < 0 ? entry->inputCount : nIn, entry->outputCount);
    }

    // Points the block's inputs at fresh signal elements holding `inputs`
    // (an unconnected input gets a null entry).
    void feed(Node* b, const std::vector<In>& inputs) {
        b->inSignals.curSize = 0;
        for (const In& in : inputs) {
            SigElem* e = nullptr;
            if (in.kind != In::none) {
                e = &elems_.emplace_back();
                if (in.kind == In::integer) {
                    e->type = kSigInteger;
                    e->v.i = static_cast<std::int16_t>(in.value);
                } else {
                    e->type = kSigDouble;
                    e->v.d = in.value;
                }
            }
            _ADDLISTMEMBER(&b->inSignals, e);
        }
    }
    void feed(Node* b, std::initializer_list<double> values) {
        std::vector<In> inputs;
        for (double v : values) inputs.push_back(In::d(v));
        feed(b, inputs);
    }

    // Changes the value of input `port` after feed().
    static void setInput(Node* b, int port, double v) {
        static_cast<SigElem*>(b->inSignals.items[port - 1])->v.d = v;
    }

    static void eval(Node* b) {
        ASSERT_NE(b->blockType->evaluate, nullptr) << b->blockType->name;
        b->blockType->evaluate(b);
    }
    static double out(const Node* b) { return b->out.v.d; }
    static int logicOut(const Node* b) { return b->out.v.i; }

    static void at(double t) { runState().simTime = t; }

    static ScriptedHost& hostLog() { return testHost(); }

private:
    std::deque<SigElem> elems_;   // stable addresses
};

}  // namespace dvx::test
