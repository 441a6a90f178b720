// Fixture for the block tree and edit tests: a fresh model and fresh edit
// state per test, blocks made by type name, the invariant check on demand
// and after every test.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "app/core_startup.h"
#include "model/blocks.h"
#include "model/catalogue/catalogue.h"
#include "model/clipboard.h"
#include "model/compound.h"
#include "model/connect.h"
#include "model/edit.h"
#include "model/edit_menu.h"
#include "model/extensions.h"
#include "model/invariants.h"
#include "model/model_state.h"
#include "model/selection.h"
#include "model/signal_record.h"
#include "model/tree.h"
#include "model/undo.h"
#include "model/variables.h"
#include "model/vectors.h"
#include "model/wart_lookup.h"
#include "support/scripted_host.h"

namespace dvx::test {

class EditTest : public ::testing::Test {
protected:
    void SetUp() override { resetCoreForTests(); }
    void TearDown() override {
        EXPECT_EQ(checkModelInvariants(), "");
        resetEditStateForTests();
        shutdownModel();
        EXPECT_EQ(liveSignalRecords(), 0);
    }

    static Node* make(const char* name, int x = 10, int y = 10) {
        const BlockType* entry = findBlockType(name);
        EXPECT_NE(entry, nullptr) << name;
        if (!entry) return nullptr;
        return createBlock(entry, x, y, entry->inputCount, entry->outputCount);
    }
    static Node* makeVariable(const char* name, int y = 10) {
        Node* v = make("variable", 10, y);
        setBlockName(v, name);
        linkVariableByName(v);
        return v;
    }
    static void wire(Node* from, int outPort, Node* to, int inPort) {
        ASSERT_EQ(connectWarts(outputWart(from, outPort), inputWart(to, inPort)), 1);
    }
    static void select(std::initializer_list<Node*> blocks) {
        deselectAll();
        for (Node* b : blocks) selectBlock(b);
    }
    static bool inList(const List* list, const Node* b) {
        for (int i = 0; list && i < list->curSize; ++i)
            if (list->items[i] == b) return true;
        return false;
    }
    // The owner of the real output feeding input `port` of `block`.
    static Node* feeder(Node* block, int port) { return getIndirectInputNode(block, port); }
    // Makes a compound of the blocks, answering the name question with OK.
    static Node* compoundOf(std::initializer_list<Node*> blocks, const char* name = nullptr) {
        select(blocks);
        testHost().answer(DVX_IDOK);
        Node* c = createCompoundFromSelection();
        if (c && name) setBlockName(c, name);
        return c;
    }
    static void expectSound(const char* when) {
        EXPECT_EQ(checkModelInvariants(), "") << when;
    }
};

}  // namespace dvx::test
