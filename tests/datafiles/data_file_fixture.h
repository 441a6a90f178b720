// Fixture for the data file block tests: a fresh model and run state per
// test, a temporary folder that holds the diagram (so block file names are
// relative to it), files written from text, inputs fed from test signal
// elements and the calendar clock set by hand.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "app/core_startup.h"
#include "blocks/data_file.h"
#include "engine/execution_lists.h"
#include "engine/run_state.h"
#include "engine/sim_settings.h"
#include "engine/system_variables.h"
#include "model/blocks.h"
#include "model/catalogue/catalogue.h"
#include "model/model_state.h"
#include "model/shell_state.h"
#include "model/signal_record.h"
#include "support/scripted_host.h"
#include "support/scripted_view.h"

namespace dvx::test {

class DataFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetCoreForTests();
        char pattern[] = "/tmp/dravex-datafiles-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir_ = pattern;
        shellState().currentFileName = (dir_ / "model.dvx").string();
        shellState().currentDirectory = dir_.string();
        dataFileHooks().now = [this] { return clock_; };
    }
    void TearDown() override {
        resetCoreForTests();
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }

    static Node* make(const char* type, int nIn = -1) {
        const BlockType* entry = findBlockType(type);
        EXPECT_NE(entry, nullptr) << type;
        if (!entry) return nullptr;
        return createBlock(entry, 10, 10, nIn < 0 ? entry->inputCount : nIn, entry->outputCount);
    }
    // A block reading or writing `file` (relative to the diagram's folder).
    Node* makeWithFile(const char* type, const std::string& file, int nIn = -1) {
        Node* b = make(type, nIn);
        if (b) setBlockName(b, file.c_str());
        return b;
    }

    std::string path(const std::string& file) const { return (dir_ / file).string(); }
    void writeFile(const std::string& file, const std::string& text) const {
        std::ofstream out(path(file), std::ios::binary | std::ios::trunc);
        out << text;
    }
    std::string readFile(const std::string& file) const {
        std::ifstream in(path(file), std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    bool fileExists(const std::string& file) const { return std::filesystem::exists(path(file)); }

    // Points the block's inputs at fresh elements holding `values`.
    void feed(Node* b, std::initializer_list<double> values) {
        b->inSignals.curSize = 0;
        for (double v : values) {
            SigElem* e = &elems_.emplace_back();
            e->type = kSigDouble;
            e->v.d = v;
            _ADDLISTMEMBER(&b->inSignals, e);
        }
    }
    // Feeds the first inputs and leaves the rest unconnected.
    void feedSome(Node* b, std::initializer_list<double> values, int unconnected) {
        feed(b, values);
        for (int i = 0; i < unconnected; ++i) _ADDLISTMEMBER(&b->inSignals, nullptr);
    }
    static void setInput(Node* b, int port, double v) {
        static_cast<SigElem*>(b->inSignals.items[port - 1])->v.d = v;
    }

    static void eval(Node* b) { b->blockType->evaluate(b); }
    static double output(const Node* b, int port) { return signalRecord(b)->elems[port - 1].v.d; }
    static void at(double t) { runState().simTime = t; }
    static DataFileRecord& rec(const Node* b) { return *dataFileRecord(b); }
    static ScriptedHost& hostLog() { return testHost(); }
    static bool sawNote(const std::string& text) {
        for (const auto& n : testHost().notes)
            if (n.find(text) != std::string::npos) return true;
        return false;
    }

    std::filesystem::path dir_;
    std::uint32_t clock_ = 1000000;

private:
    std::deque<SigElem> elems_;
};

}  // namespace dvx::test
