// Fixture for the add-on export tests: a fresh model, run state, shell
// state and add-on area per test, and blocks whose resolved inputs point at
// test signal elements (as after an ordering).
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <initializer_list>

#include "app/core_startup.h"
#include "engine/run_state.h"
#include "model/blocks.h"
#include "model/catalogue/addon_area.h"
#include "model/catalogue/blocks_menu.h"
#include "model/catalogue/catalogue.h"
#include "model/compound.h"
#include "model/model_state.h"
#include "model/selection.h"
#include "model/shell_state.h"
#include "numerics/matrix.h"
#include "support/scripted_host.h"

namespace dvx::test {

// One resolved input: a double, a 16-bit integer or unconnected.
struct Feed {
    enum Kind { none, real, integer } kind = none;
    double value = 0.0;
};
inline Feed off() { return {}; }
inline Feed real(double v) { return {Feed::real, v}; }
inline Feed integer(int v) { return {Feed::integer, static_cast<double>(v)}; }

class ExportsTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetCoreForTests();
        matSetIndexBase(true);
    }
    void TearDown() override {
        resetCoreForTests();
        matSetIndexBase(true);
    }

    static Node* make(const char* type) {
        const BlockType* entry = findBlockType(type);
        EXPECT_NE(entry, nullptr) << type;
        return entry ? createBlockOfType(entry, 10, 10) : nullptr;
    }

    // A compound holding `block`, named by answering its question with OK.
    static Node* enclose(Node* block) {
        deselectAll();
        selectBlock(block);
        testHost().answer(DVX_IDOK);
        return createCompoundFromSelection();
    }

    void feed(Node* block, std::initializer_list<Feed> inputs) {
        block->inSignals.curSize = 0;
        for (const Feed& in : inputs) {
            SigElem* e = nullptr;
            if (in.kind != Feed::none) {
                e = &elements_.emplace_back();
                e->type = in.kind == Feed::integer ? kSigInteger : kSigDouble;
                if (in.kind == Feed::integer)
                    e->v.i = static_cast<std::int16_t>(in.value);
                else
                    e->v.d = in.value;
            }
            _ADDLISTMEMBER(&block->inSignals, e);
        }
    }

private:
    std::deque<SigElem> elements_;   // stable addresses
};

}  // namespace dvx::test
