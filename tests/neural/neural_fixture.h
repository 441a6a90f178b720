// Fixture for the neural net tests: a fresh core per test, a temporary
// folder that holds the diagram (weight file names are relative to it),
// neural net blocks set up from a small description, inputs fed from test
// signal elements, and the kit's weights read back for independent
// calculations.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/core_startup.h"
#include "blocks/neural_net.h"
#include "engine/read_input.h"
#include "engine/run_state.h"
#include "engine/system_variables.h"
#include "model/blocks.h"
#include "model/catalogue/catalogue.h"
#include "model/extensions.h"
#include "model/shell_state.h"
#include "model/signal_record.h"
#include "neurokit/neurokit.h"
#include "support/scripted_host.h"

namespace dvx::test {

// Gives each test a clean core and its own folder, and wraps the block and kit calls the tests
// need. A test describes a network in a NetSetup, whose defaults mean one input, one output and no
// hidden layer, and makeNet copies it into the block's record before building the network. Signals
// then go through feed, eval and output in that order, while weights and putWeights reach the kit
// directly through the record's net number. File helpers work in the same folder that the shell
// state names as the diagram's.
struct NetSetup {
    int method = 0;
    int inputs = 1;
    int outputs = 1;
    int categories = 0;
    int hidden = 0;
    int neurons = 0;
    double learnRate = 0.5;
    double rate2 = 0.0;
    bool learn = false;
    int maxEpochs = 0;
};

// Owns the temporary folder and the signal elements. Blocks belong to the core and last until the
// next resetCoreForTests.
class NeuralTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetCoreForTests();
        // mkdtemp writes the final name over the X characters, so this must be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/dravex-neural-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir_ = pattern;
        shellState().currentFileName = (dir_ / "model.dvx").string();
        shellState().currentDirectory = dir_.string();
    }
    void TearDown() override {
        // Resetting first lets the core drop its blocks while the elements their inputs point at
        // still exist, since elems_ is destroyed only with the fixture.
        resetCoreForTests();
        std::error_code ec;
        // The error_code overload reports a failed removal without throwing, so leftovers in the
        // folder don't fail a test.
        std::filesystem::remove_all(dir_, ec);
    }

    // Returns null with a recorded failure when the type isn't in the catalogue. The check is
    // non-fatal because gtest's ASSERT macros can't be used in a function that returns a value.
    static Node* makeNet() {
        const BlockType* entry = findBlockType("neuralNet");
        EXPECT_NE(entry, nullptr);
        return entry ? createBlockOfType(entry, 10, 10) : nullptr;
    }
    // Record fields without a NetSetup counterpart, such as weightRange, readAtStart and
    // saveAtEnd, keep their creation values; tests set them through rec afterwards.
    static Node* makeNet(const NetSetup& s) {
        Node* b = makeNet();
        if (!b) return nullptr;
        NeuralNetRecord& r = rec(b);
        r.learningMethod = static_cast<std::int16_t>(s.method);
        r.patternInputs = static_cast<std::int16_t>(s.inputs);
        r.outputNeurons = static_cast<std::int16_t>(s.outputs);
        r.categoryCount = static_cast<std::int16_t>(s.categories);
        r.hiddenLayers = static_cast<std::int16_t>(s.hidden);
        r.neuronsPerLayer = static_cast<std::int16_t>(s.neurons);
        r.learnRate = s.learnRate;
        r.rate2 = s.rate2;
        r.learn = s.learn ? 1 : 0;
        r.maxEpochs = static_cast<std::int16_t>(s.maxEpochs);
        // Must follow the assignments, since the network is built from the record. Changing a size
        // in the record later does not resize it by itself.
        EXPECT_EQ(initNeuralNet(b), 0);
        return b;
    }
    // Dereferences without a check, so b must be a neural net block. The reference leads to the
    // block's own record, and writes through it change the block.
    static NeuralNetRecord& rec(const Node* b) { return *neuralNetRecord(b); }

    // Points the block's inputs at fresh elements holding `values`.
    void feed(Node* b, std::initializer_list<double> values) { feed(b, std::vector<double>(values)); }
    // Values go in port order: the desired outputs first, then the pattern, as in {1, 0, 1} for
    // target 1 and inputs 0 and 1. Earlier elements are dropped from the list but stay allocated.
    void feed(Node* b, const std::vector<double>& values) {
        b->inSignals.curSize = 0;
        for (double v : values) {
            SigElem* e = &elems_.emplace_back();
            e->type = kSigDouble;
            e->v.d = v;
            _ADDLISTMEMBER(&b->inSignals, e);
        }
    }
    static void eval(Node* b) { b->blockType->evaluate(b); }
    // Ports count from 1, elements from 0.
    static double output(const Node* b, int port) { return signalRecord(b)->elems[port - 1].v.d; }
    static std::uint8_t label(const Node* b, int port) {
        return static_cast<const Wart*>(b->inputs.items[port - 1])->label;
    }

    // The kit's weights of link `link` (W(link) values).
    static std::vector<float> weights(const Node* b, int link) {
        // The buffer gets its full size first, because GETLINK is handed only a pointer and fills
        // it.
        std::vector<float> w(static_cast<std::size_t>(neuralLinkWeights(rec(b), link)));
        std::int16_t net = rec(b).netNumber, l = static_cast<std::int16_t>(link);
        EXPECT_EQ(GETLINK(&net, &l, w.data()), 0);
        return w;
    }
    // The vector must hold exactly the link's number of weights; its size is neither checked nor
    // passed on. It is taken by value so the kit gets a modifiable buffer of its own.
    static void putWeights(const Node* b, int link, std::vector<float> w) {
        std::int16_t net = rec(b).netNumber, l = static_cast<std::int16_t>(link);
        ASSERT_EQ(PUTLINK(&net, &l, w.data()), 0);
    }

    std::string path(const std::string& file) const { return (dir_ / file).string(); }
    void writeFile(const std::string& file, const std::string& text) const {
        std::ofstream out(path(file), std::ios::binary | std::ios::trunc);
        out << text;
    }
    // Binary mode keeps line endings as written. A missing file yields an empty string, not an
    // error.
    std::string readFile(const std::string& file) const {
        std::ifstream in(path(file), std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    static ScriptedHost& hostLog() { return testHost(); }
    // Counts messages, not occurrences: a message that holds the text twice adds one.
    static int messagesContaining(const std::string& text) {
        int n = 0;
        for (const auto& m : testHost().messages)
            if (m.text.find(text) != std::string::npos) ++n;
        return n;
    }

    std::filesystem::path dir_;

private:
    // A deque, because adding at the end leaves existing elements in place. Blocks keep raw
    // pointers to them, which a growing vector would invalidate.
    std::deque<SigElem> elems_;
};

}  // namespace dvx::test
