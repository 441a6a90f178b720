// The neural net block's weight file (header, weights per link, the setup
// warning, damaged files), its run-start and end-of-run steps, its diagram
// file records and the setup dialog's hooks.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <sstream>

#include "app/dialog_rules/block_dialog_hooks.h"
#include "model/util/safe_file_replace.h"
#include "engine/engine_hooks.h"
#include "files/diagram_reader.h"
#include "files/diagram_writer.h"
#include "neural_fixture.h"

namespace dvx::test {
namespace {

// Drives a neural net block's weight file, run hooks, diagram records and dialog hooks against
// real files in the fixture's temporary folder. Most tests build a network with makeNet, name its
// file with setBlockName, then move weights with transferWeights or a run hook and compare the
// text with what the kit holds. The file name and the settings record belong to the block, while
// the weights are fetched from the kit by net number. Messages collect in the host log, so a test
// that checks for silence after an earlier message clears the log first.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// Reading stops at the first field that is not a number, so a malformed line shows up as a short
// vector in the caller's size check.
std::vector<double> numbers(const std::string& line) {
    std::istringstream in(line);
    std::vector<double> out;
    for (double v; in >> v;) out.push_back(v);
    return out;
}

// Each neuron takes one weight per input plus a bias: three hidden neurons with 2 + 1 weights make
// 9, and the single output with 3 + 1 makes 4.
TEST_F(NeuralTest, WeightFileOfATwoThreeOneNetworkHasNineAndFourWeights) {
    Node* b = makeNet({.method = 0, .inputs = 2, .outputs = 1, .hidden = 1, .neurons = 3, .rate2 = 0.25});
    // Set after makeNet has built the network, so here it only has to reach the eighth field of
    // the header.
    rec(b).weightRange = 0.75;
    setBlockName(b, "xor.net");
    ASSERT_TRUE(transferWeights(b, true));
    const auto text = lines(readFile("xor.net"));
    ASSERT_EQ(text.size(), 3u);
    EXPECT_EQ(text[0], "#2,1,0,1,3,0.5,0.25,0.75,0,0,0,0,0");
    for (int link = 0; link < 2; ++link) {
        const std::vector<double> file = numbers(text[link + 1]);
        const std::vector<float> kit = weights(b, link);
        ASSERT_EQ(file.size(), link == 0 ? 9u : 4u);
        // The file holds decimal text of floats, so the values are compared within a tolerance and
        // not exactly.
        for (std::size_t i = 0; i < kit.size(); ++i) EXPECT_NEAR(file[i], kit[i], 1e-5) << link << "," << i;
    }
    EXPECT_EQ(text[1].back(), ' ');   // each number is followed by a blank
}

// Only a first line starting with # counts as a header. Without one there is no setup to compare,
// hence neither an error mark nor a warning.
TEST_F(NeuralTest, WeightFileWithoutHeaderIsReadAsWeights) {
    Node* b = makeNet({.method = 0, .inputs = 2, .outputs = 1, .hidden = 1, .neurons = 3});
    setBlockName(b, "plain.net");
    writeFile("plain.net", "1 2 3 4 5 6 7 8 9 \n-1 -2 -3 0.5 \n");
    ASSERT_TRUE(transferWeights(b, false));
    EXPECT_EQ(weights(b, 0), (std::vector<float>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(weights(b, 1), (std::vector<float>{-1, -2, -3, 0.5f}));
    EXPECT_FALSE(hasErrorMark(b));
    EXPECT_TRUE(hostLog().messages.empty()) << hostLog().lastMessage();
}

TEST_F(NeuralTest, HeaderOfAnotherSetupMarksTheBlockAndTheWeightsFollowTheBlock) {
    Node* b = makeNet({.method = 0, .inputs = 2, .outputs = 1, .hidden = 0});
    setBlockName(b, "other.net");
    // A header for 3 inputs; the block has 2, so its one link takes 3
    // weights (2 inputs and the bias).
    writeFile("other.net", "#3,1,0,0,0,0.5,0,0.5,0,0,0,0,0\n0.25 -0.5 0.125 9 9 \n");
    // A differing setup is only a warning: the transfer still succeeds, takes the first three
    // numbers of the line and leaves the two nines unused.
    ASSERT_TRUE(transferWeights(b, false));
    EXPECT_TRUE(hasErrorMark(b));
    EXPECT_EQ(messagesContaining("Warning: `other.net' neural net setup differs from block"), 1);
    EXPECT_EQ(weights(b, 0), (std::vector<float>{0.25f, -0.5f, 0.125f}));
    // The header's other fields (rates, flags) never enter the block.
    EXPECT_EQ(rec(b).patternInputs, 2);

    // Rates and flags may differ without a warning.
    Node* c = makeNet({.method = 0, .inputs = 2, .outputs = 1, .hidden = 0});
    setBlockName(c, "rates.net");
    // The first five fields and the last one match the block. What differs is the three rates, the
    // three flags and the epoch limit of 17.
    writeFile("rates.net", "#2,1,0,0,0,0.9,0.4,2,1,1,1,17,0\n1 2 3 \n");
    hostLog().clear();
    ASSERT_TRUE(transferWeights(c, false));
    EXPECT_FALSE(hasErrorMark(c));
    EXPECT_TRUE(hostLog().messages.empty()) << hostLog().lastMessage();
    EXPECT_EQ(weights(c, 0), (std::vector<float>{1, 2, 3}));
    // The method counts as setup.
    writeFile("rates.net", "#2,1,0,0,0,0.5,0,0.5,0,0,0,0,1\n1 2 3 \n");
    // The block carried no mark after the previous read, so the mark checked next can only come
    // from the method field, 1 in the file against 0 in the block.
    ASSERT_TRUE(transferWeights(c, false));
    EXPECT_TRUE(hasErrorMark(c));
}

TEST_F(NeuralTest, WrittenWeightsReadBackIntoAFreshNetwork) {
    // Three links result: (3 + 1) * 4 = 16 weights, (4 + 1) * 4 = 20 and (4 + 1) * 2 = 10. The 20
    // zeros put into link 1 below rely on this.
    const NetSetup setup{.method = 1, .inputs = 3, .outputs = 2, .hidden = 2, .neurons = 4};
    Node* b = makeNet(setup);
    setBlockName(b, "round.net");
    ASSERT_TRUE(transferWeights(b, true));
    Node* c = makeNet(setup);
    setBlockName(c, "round.net");
    // Clearing link 1 makes sure its values come from the file, even if both networks had started
    // with equal weights.
    putWeights(c, 1, std::vector<float>(20, 0.0f));
    ASSERT_TRUE(transferWeights(c, false));
    for (int link = 0; link <= 2; ++link) {
        const std::vector<float> want = weights(b, link), got = weights(c, link);
        ASSERT_EQ(got.size(), want.size());
        // The tolerance grows with the weight, because text with a limited number of digits has an
        // error relative to the value's size.
        for (std::size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-5 * (1 + std::fabs(want[i])));
    }
    EXPECT_TRUE(hostLog().messages.empty()) << hostLog().lastMessage();
}

TEST_F(NeuralTest, DamagedOrMissingWeightFilesAreReported) {
    Node* b = makeNet({.method = 0, .inputs = 2, .outputs = 1, .hidden = 1, .neurons = 3});
    setBlockName(b, "missing.net");
    EXPECT_FALSE(transferWeights(b, false));
    EXPECT_EQ(hostLog().lastMessage(), "Can't open file missing.net");
    setBlockName(b, "no/such/folder/w.net");
    EXPECT_FALSE(transferWeights(b, true));
    EXPECT_EQ(hostLog().lastMessage(), "Can't open file no/such/folder/w.net");

    // A file that ends inside link 1: link 0 is read, link 1 keeps its
    // weights and the reader says which link is incomplete; the transfer
    // has failed.
    setBlockName(b, "short.net");
    const std::vector<float> keep = weights(b, 1);
    writeFile("short.net", "1 2 3 4 5 6 7 8 9 \n1 2 \n");
    hostLog().clear();
    ASSERT_FALSE(transferWeights(b, false));
    EXPECT_EQ(hostLog().lastMessage(), "Weight file short.net: link 1 is incomplete");
    EXPECT_EQ(weights(b, 0), (std::vector<float>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(weights(b, 1), keep);
    // Text where a weight should be, and numbers no float holds, likewise.
    for (const char* text : {"1 2 x 4 5 6 7 8 9 \n1 2 3 4 \n", "1 2 3 4 5 6 7 8 1e39 \n1 2 3 4 \n",
                             "1 2 3 4 5 6 7 8 nan \n1 2 3 4 \n"}) {
        putWeights(b, 0, std::vector<float>(9, 0.5f));
        writeFile("short.net", text);
        hostLog().clear();
        transferWeights(b, false);
        EXPECT_EQ(hostLog().lastMessage(), "Weight file short.net: link 0 is incomplete") << text;
        EXPECT_EQ(weights(b, 0), std::vector<float>(9, 0.5f)) << text;
    }
}

// The weight file was written in place (truncated, then filled): a run
// killed while saving left 50 of the 144 bytes of a trained file. It is now
// written beside the old file, flushed and renamed over it, so whichever
// step fails, the old file stays whole and no temporary file is left.
TEST_F(NeuralTest, WeightFileIsReplacedWholeOrNotAtAll) {
    Node* b = makeNet({.method = 0, .inputs = 2, .outputs = 1, .hidden = 1, .neurons = 3});
    setBlockName(b, "w.net");
    putWeights(b, 0, {1, 2, 3, 4, 5, 6, 7, 8, 9});
    putWeights(b, 1, {-1, -2, -3, -4});
    const std::string old = "#2,1,0,1,3,0.5,0,0.5,0,0,0,0,0\n9 9 9 9 9 9 9 9 9 \n9 9 9 9 \n";
    struct Case {
        const char* name;
        std::optional<ReplaceStage> failing;
        const char* message;
    };
    for (const Case& c : {Case{"temporary file", ReplaceStage::createTemporary, "Can't open file w.net"},
                          Case{"write", ReplaceStage::write, "Can't write file w.net"},
                          Case{"flush", ReplaceStage::flush, "Can't write file w.net"},
                          Case{"rename", ReplaceStage::rename, "Can't write file w.net"},
                          Case{"none", std::nullopt, ""}}) {
        writeFile("w.net", old);
        hostLog().clear();
        replaceFaultHook() = [&c](ReplaceStage s) { return !c.failing || s != *c.failing; };
        const bool written = transferWeights(b, true);
        replaceFaultHook() = nullptr;
        int files = 0;
        for (const auto& entry : std::filesystem::directory_iterator(dir_)) files += entry.is_regular_file();
        EXPECT_EQ(files, 1) << c.name << ": a temporary file was left";
        if (c.failing) {
            EXPECT_FALSE(written) << c.name;
            EXPECT_EQ(readFile("w.net"), old) << c.name;
            EXPECT_EQ(hostLog().lastMessage(), c.message) << c.name;
        } else {
            EXPECT_TRUE(written);
            EXPECT_EQ(readFile("w.net"),
                      "#2,1,0,1,3,0.5,0,0.5,0,0,0,0,0\n1 2 3 4 5 6 7 8 9 \n-1 -2 -3 -4 \n");
            EXPECT_TRUE(hostLog().messages.empty()) << hostLog().lastMessage();
        }
    }
}

TEST_F(NeuralTest, RunStartReadsOnlyInTheFirstRunAndRunEndSaves) {
    Node* b = makeNet();
    setBlockName(b, "run.net");
    rec(b).readAtStart = 1;
    writeFile("run.net", "0.5 0.25 \n");
    // The restart case has to come first. Once the file has been read, the weights would equal its
    // content and the inequality below would prove nothing.
    setSystemVariable(kSysRunCount, 2.0);   // an automatic restart
    runStartBlock(b);
    EXPECT_NE(weights(b, 0), (std::vector<float>{0.5f, 0.25f}));
    setSystemVariable(kSysRunCount, 1.0);
    runStartBlock(b);
    EXPECT_EQ(weights(b, 0), (std::vector<float>{0.5f, 0.25f}));

    runEndBlock(b);   // saveAtEnd is off
    EXPECT_EQ(readFile("run.net"), "0.5 0.25 \n");
    rec(b).saveAtEnd = 1;
    // Both values are exact in binary and short in decimal, so the saved text can be compared
    // character by character.
    putWeights(b, 0, {0.125f, -1.0f});
    runEndBlock(b);
    // Saving replaces the headerless file with one that has a header. After the three rates come
    // saveAtEnd 1, learn 0 and readAtStart 1, then maxEpochs and the method.
    EXPECT_EQ(readFile("run.net"), "#1,1,0,0,0,0.5,0,0.5,1,0,1,0,0\n0.125 -1 \n");
}

TEST_F(NeuralTest, UPRecordIsWrittenAndReadBack) {
    Node* b = makeNet({.method = 3, .inputs = 3, .outputs = 1, .categories = 4, .hidden = 0, .neurons = 6,
                       .learnRate = 0.25, .rate2 = 0.125, .learn = true, .maxEpochs = 9});
    rec(b).saveAtEnd = 1;
    setBlockName(b, "pnn.net");
    const std::string text = diagramFileText();
    ASSERT_NE(text.find("UP=3,1,4,0,6,0.25,0.125,0.5,1,1,0,9,3\r\n"), std::string::npos) << text;

    // The reset discards the first block, so b must not be used from here on. The text is a
    // separate string and survives.
    resetCoreForTests();
    ASSERT_EQ(loadDiagramFromText(text, false), 1);
    Node* c = blockById(1);
    ASSERT_NE(neuralNetRecord(c), nullptr);
    const NeuralNetRecord& r = rec(c);
    EXPECT_EQ(r.patternInputs, 3);
    EXPECT_EQ(r.categoryCount, 4);
    EXPECT_EQ(r.neuronsPerLayer, 6);
    EXPECT_EQ(r.learningMethod, 3);
    EXPECT_EQ(r.maxEpochs, 9);
    EXPECT_EQ(r.learnRate, 0.25);
    EXPECT_EQ(r.rate2, 0.125);
    EXPECT_EQ(r.saveAtEnd, 1);
    EXPECT_EQ(r.learn, 1);
    EXPECT_EQ(r.readAtStart, 0);
    EXPECT_EQ(c->inputs.curSize, 4);   // the network was rebuilt: 1 + 3
    // 18 is 6 neurons times 3 pattern inputs, which leaves no room for bias weights in this
    // method's link.
    EXPECT_EQ(neuralLinkWeights(r, 0), 18);
    EXPECT_EQ(weights(c, 0).size(), 18u);
    EXPECT_TRUE(hostLog().messages.empty()) << hostLog().lastMessage();
    // Writing the loaded diagram again must give the same text, which also covers fields not
    // checked one by one above.
    EXPECT_EQ(diagramFileText(), text);
}

TEST_F(NeuralTest, OlderRecordsAndShortUPRecordsAreRead) {
    const std::string head = "PV=1.500\nN.1=\"neuralNet\"*2x2#2,1\nn=\"w.net\"\n";
    // A UP record cut after the rates keeps the rest of the defaults.
    ASSERT_EQ(loadDiagramFromText(head + "UP=2,1,0,0,0,0.3,0.2,0.1\n", false), 1);
    Node* b = blockById(1);
    EXPECT_EQ(rec(b).patternInputs, 2);
    EXPECT_EQ(rec(b).weightRange, 0.1);
    EXPECT_EQ(rec(b).learningMethod, 0);
    // One output plus two pattern inputs give three input ports, so the short record too leads to
    // a network of the right shape.
    EXPECT_EQ(b->inputs.curSize, 3);

    // Up: method, inputs, outputs, hidden layers, neurons, three rates;
    // the network is built for that setup. Ul sets the learn flag.
    resetCoreForTests();
    // This record starts with the method, unlike UP, which ends with it. Two outputs and two
    // pattern inputs give the four ports checked below.
    ASSERT_EQ(loadDiagramFromText(head + "Up=4,2,2,1,5,0.5,0.05,0.3\nUl\n", false), 1);
    b = blockById(1);
    const NeuralNetRecord& r = rec(b);
    EXPECT_EQ(r.learningMethod, 4);
    EXPECT_EQ(r.patternInputs, 2);
    EXPECT_EQ(r.outputNeurons, 2);
    EXPECT_EQ(r.neuronsPerLayer, 5);
    EXPECT_EQ(r.rate2, 0.05);
    EXPECT_EQ(r.weightRange, 0.3);
    EXPECT_EQ(r.learn, 1);
    EXPECT_TRUE(neuralNetMatchesRecord(r));
    EXPECT_EQ(b->inputs.curSize, 4);
    EXPECT_EQ(weights(b, 0).size(), 10u);
    EXPECT_TRUE(hostLog().messages.empty()) << hostLog().lastMessage();
}

TEST_F(NeuralTest, SetupDialogHooksLoadStoreRebuildAndRead) {
    NeuralNetDialogHooks& hooks = blockDialogHooks().neuralNet;
    // The hooks are slots filled elsewhere. The fatal check stops the test before it calls through
    // an empty one.
    ASSERT_TRUE(hooks.load && hooks.store && hooks.reset && hooks.readWeights);
    Node* b = makeNet();
    setBlockName(b, "dialog.net");
    NeuralNetForm form;
    hooks.load(b, form);
    EXPECT_STREQ(form.weightFile, "dialog.net");
    EXPECT_EQ(form.patternInputs, 1);
    EXPECT_EQ(form.learnRate, 0.5);

    const std::int16_t net = rec(b).netNumber;
    const std::vector<float> w = weights(b, 0);
    form.learnRate = 0.1;   // no rebuild
    form.learn = 1;
    // With false as the last argument the settings are stored but the network stays, so its
    // weights must be unchanged. The later call with true rebuilds it for three inputs plus bias,
    // 4 weights.
    hooks.store(b, form, false);
    EXPECT_EQ(rec(b).learnRate, 0.1);
    EXPECT_EQ(rec(b).learn, 1);
    EXPECT_EQ(weights(b, 0), w);
    form.patternInputs = 3;
    hooks.store(b, form, true);
    EXPECT_EQ(b->inputs.curSize, 4);
    EXPECT_EQ(weights(b, 0).size(), 4u);
    EXPECT_EQ(rec(b).netNumber, net);   // the freed number is used again

    // "Read" takes the file named in the form and leaves the block's text.
    writeFile("other.net", "1 2 3 4 \n");
    std::snprintf(form.weightFile, sizeof form.weightFile, "other.net");
    hooks.readWeights(b, form);
    EXPECT_EQ(weights(b, 0), (std::vector<float>{1, 2, 3, 4}));
    EXPECT_STREQ(b->name, "dialog.net");

    // Unlike the read, reset takes over the form's file name into the block. It also gives the
    // network new weights and does not load those in other.net, although that file exists.
    hooks.reset(b, form);
    EXPECT_STREQ(b->name, "other.net");
    EXPECT_NE(weights(b, 0), (std::vector<float>{1, 2, 3, 4}));
}

}  // namespace
}  // namespace dvx::test
