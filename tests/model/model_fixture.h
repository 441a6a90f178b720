// Fixture for the model tests: a fresh model per test, blocks made by type
// name, and the invariant check after every test.
#pragma once

#include <gtest/gtest.h>

#include "app/core_startup.h"
#include "model/blocks.h"
#include "model/catalogue/catalogue.h"
#include "model/connect.h"
#include "model/invariants.h"
#include "model/model_state.h"
#include "model/wart_lookup.h"
#include "support/scripted_host.h"

namespace dvx::test {

class ModelTest : public ::testing::Test {
protected:
    void SetUp() override { resetCoreForTests(); }
    void TearDown() override {
        EXPECT_EQ(checkModelInvariants(), "");
        shutdownModel();
    }

    static const BlockType* type(const char* name) {
        const BlockType* entry = findBlockType(name);
        if (!entry)
            for (int i = 0; i < vectorCatalogueSize(); ++i)
                if (vectorCatalogue()[i].name && std::string(vectorCatalogue()[i].name) == name)
                    entry = &vectorCatalogue()[i];
        EXPECT_NE(entry, nullptr) << name;
        return entry;
    }
    // A block of the named type with the catalogue's connector counts, or
    // with the counts given.
    static Node* make(const char* name, int nIn = -1, int nOut = -1) {
        const BlockType* entry = type(name);
        if (!entry) return nullptr;
        return createBlock(entry, 10, 10, nIn < 0 ? entry->inputCount : nIn,
                           nOut < 0 ? entry->outputCount : nOut);
    }
    static Node* makeCompound(int nIn, int nOut) {
        return createBlock(&compoundBlockType(), 0, 0, nIn, nOut);
    }
    static Wart* in(Node* b, int port) { return inputWart(b, port); }
    static Wart* out(Node* b, int port) { return outputWart(b, port); }
    static ScriptedHost& hostLog() { return testHost(); }
};

}  // namespace dvx::test
