// The neural net block: connectors from its setup, the evaluation of the
// five learning methods against independent calculations on the kit's
// weights, the messages of its edge cases, and kit status reports.
#include <cmath>

#include "model/clone.h"
#include "neural_fixture.h"

namespace dvx::test {
namespace {

double sigmoid(double x) { return 1.0 / (1.0 + std::exp(-x)); }

// Forward pass of a back-propagation network in double precision, from
// weight rows of `from + 1` values (bias last).
std::vector<double> forward(const std::vector<std::vector<float>>& links, const std::vector<int>& sizes,
                            std::vector<double> x) {
    for (std::size_t l = 0; l < links.size(); ++l) {
        const int from = sizes[l], to = sizes[l + 1];
        std::vector<double> y(to);
        for (int j = 0; j < to; ++j) {
            double s = links[l][j * (from + 1) + from];
            for (int i = 0; i < from; ++i) s += links[l][j * (from + 1) + i] * x[i];
            y[j] = sigmoid(s);
        }
        x = y;
    }
    return x;
}

double halfSquaredError(const std::vector<std::vector<float>>& links, const std::vector<int>& sizes,
                        const std::vector<double>& x, const std::vector<double>& t) {
    const std::vector<double> o = forward(links, sizes, x);
    double e = 0.0;
    for (std::size_t k = 0; k < o.size(); ++k) e += 0.5 * (t[k] - o[k]) * (t[k] - o[k]);
    return e;
}

// dE/dw for every weight, by central differences.
std::vector<std::vector<double>> numericGradient(std::vector<std::vector<float>> links,
                                                 const std::vector<int>& sizes, const std::vector<double>& x,
                                                 const std::vector<double>& t) {
    std::vector<std::vector<double>> g(links.size());
    for (std::size_t l = 0; l < links.size(); ++l)
        for (std::size_t i = 0; i < links[l].size(); ++i) {
            const float w = links[l][i];
            const float h = 1e-2f;
            links[l][i] = w + h;
            const double up = halfSquaredError(links, sizes, x, t);
            links[l][i] = w - h;
            const double down = halfSquaredError(links, sizes, x, t);
            links[l][i] = w;
            g[l].push_back((up - down) / (2.0 * static_cast<double>(h)));
        }
    return g;
}

TEST_F(NeuralTest, NewBlockHasOneTrainingInputOnePatternInputAndOneOutput) {
    Node* b = makeNet();
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(b->inputs.curSize, 2);
    EXPECT_EQ(label(b, 1), 't');
    EXPECT_EQ(label(b, 2), 0);
    EXPECT_EQ(b->outputs.curSize, 1);
    const NeuralNetRecord& r = rec(b);
    EXPECT_GE(r.netNumber, 0);
    EXPECT_EQ(r.patternInputs, 1);
    EXPECT_EQ(r.outputNeurons, 1);
    EXPECT_EQ(r.learningMethod, 0);
    EXPECT_EQ(r.learnRate, 0.5);
    EXPECT_EQ(r.weightRange, 0.5);
    EXPECT_EQ(r.learn, 0);
    // Its network is a 1-1 back-propagation net: one weight and a bias,
    // both within the weight range.
    const std::vector<float> w = weights(b, 0);
    ASSERT_EQ(w.size(), 2u);
    for (float v : w) EXPECT_LE(std::fabs(v), 0.5f);
    // Two blocks have networks of their own.
    Node* other = makeNet();
    EXPECT_NE(rec(other).netNumber, r.netNumber);
    EXPECT_TRUE(hostLog().messages.empty()) << hostLog().lastMessage();
}

TEST_F(NeuralTest, PatternInputsAreClampedToOneThroughSixtyFour) {
    struct Case {
        int set, inputs;
    } cases[] = {{100, 64}, {0, 1}, {-3, 1}, {64, 64}, {7, 7}};
    Node* b = makeNet();
    for (const Case& c : cases) {
        rec(b).patternInputs = static_cast<std::int16_t>(c.set);
        ASSERT_EQ(initNeuralNet(b), 0) << c.set;
        EXPECT_EQ(rec(b).patternInputs, c.inputs) << c.set;
        EXPECT_EQ(b->inputs.curSize, 1 + c.inputs) << c.set;
        EXPECT_EQ(label(b, 1), 't');
        EXPECT_EQ(label(b, 2), 0);
    }
}

TEST_F(NeuralTest, ConnectorsFollowTheMethodsTrainingInputs) {
    // General regression with 3 outputs: 3 training inputs and 3 outputs.
    Node* b = makeNet({.method = 4, .inputs = 2, .outputs = 3, .hidden = 0, .neurons = 5});
    ASSERT_EQ(b->inputs.curSize, 5);
    for (int p = 1; p <= 5; ++p) EXPECT_EQ(label(b, p), p <= 3 ? 't' : 0) << p;
    EXPECT_EQ(b->outputs.curSize, 3);
    // Kohonen/LVQ with 3 categories: one training input, the pattern, one
    // output; the labels are set again.
    rec(b).learningMethod = 2;
    rec(b).categoryCount = 3;
    rec(b).patternInputs = 4;
    ASSERT_EQ(initNeuralNet(b), 0);
    ASSERT_EQ(b->inputs.curSize, 5);
    for (int p = 1; p <= 5; ++p) EXPECT_EQ(label(b, p), p == 1 ? 't' : 0) << p;
    EXPECT_EQ(b->outputs.curSize, 1);
    // Outputs of the back-propagation methods stop at 64.
    rec(b).learningMethod = 0;
    rec(b).outputNeurons = 80;
    rec(b).patternInputs = 1;
    ASSERT_EQ(initNeuralNet(b), 0);
    EXPECT_EQ(b->outputs.curSize, 64);
    EXPECT_EQ(b->inputs.curSize, 65);
}

TEST_F(NeuralTest, KohonenOutputIsTheNearestPrototype) {
    Node* b = makeNet({.method = 2, .inputs = 2, .categories = 3});
    // Prototypes (0.1, 0.1), (0.5, 0.9), (0.9, 0.2).
    putWeights(b, 0, {0.1f, 0.1f, 0.5f, 0.9f, 0.9f, 0.2f});
    struct Case {
        double x, y;
        int category;
    } cases[] = {{0.0, 0.0, 0}, {0.6, 0.8, 1}, {0.8, 0.3, 2}, {0.45, 0.5, 1}};
    for (const Case& c : cases) {
        feed(b, {0.0, c.x, c.y});
        eval(b);
        EXPECT_EQ(output(b, 1), c.category) << c.x << "," << c.y;
    }
    // Kohonen/LVQ reads no range limits.
    feed(b, {0.0, 5.0, -2.0});
    eval(b);
    EXPECT_EQ(output(b, 1), 2);
    EXPECT_TRUE(hostLog().messages.empty()) << hostLog().lastMessage();
}

TEST_F(NeuralTest, OutOfRangePatternIsReportedAndUsed) {
    Node* b = makeNet();   // one input, one output, no hidden layer
    putWeights(b, 0, {0.8f, -0.3f});
    feed(b, {0.0, 1.5});
    eval(b);
    ASSERT_EQ(messagesContaining("Pattern input 1 out of range [0,1]"), 1);
    EXPECT_NEAR(output(b, 1), sigmoid(0.8 * 1.5 - 0.3), 1e-6);

    // While learning, a target outside [0,1] is reported by its number and
    // trained on as it is; the output is the error before the step.
    rec(b).learn = 1;
    feed(b, {1.25, 0.5});
    eval(b);
    EXPECT_EQ(messagesContaining("Training input 1 out of range [0,1]"), 1);
    EXPECT_NEAR(output(b, 1), 1.25 - sigmoid(0.8 * 0.5 - 0.3), 1e-6);
}

// One learning evaluation of a 2-3-1 network moves every weight by
// -rate x dE/dw of E = (t - o)^2 / 2, the gradient taken numerically.
TEST_F(NeuralTest, BackPropagationStepFollowsTheGradient) {
    Node* b = makeNet({.method = 0, .inputs = 2, .outputs = 1, .hidden = 1, .neurons = 3, .learnRate = 0.7,
                       .learn = true});
    const std::vector<int> sizes{2, 3, 1};
    const std::vector<std::vector<float>> before{weights(b, 0), weights(b, 1)};
    const std::vector<double> x{0.2, 0.9}, t{0.8};
    const auto g = numericGradient(before, sizes, x, t);
    const double o = forward(before, sizes, x)[0];
    feed(b, {t[0], x[0], x[1]});
    eval(b);
    EXPECT_NEAR(output(b, 1), std::fabs(t[0] - o), 1e-6);
    for (int l = 0; l < 2; ++l) {
        const std::vector<float> after = weights(b, l);
        for (std::size_t i = 0; i < after.size(); ++i)
            EXPECT_NEAR(after[i] - before[l][i], -0.7 * g[l][i], 2e-5) << "link " << l << " weight " << i;
    }
}

// With momentum, the second step adds momentum times the first step's
// change; without it (method 0) the momentum rate is not used.
TEST_F(NeuralTest, MomentumCarriesThePreviousChange) {
    for (int method : {0, 1}) {
        Node* b = makeNet({.method = method, .inputs = 2, .outputs = 1, .hidden = 1, .neurons = 2,
                           .learnRate = 0.5, .rate2 = 0.9, .learn = true});
        const std::vector<int> sizes{2, 2, 1};
        const std::vector<double> x{0.3, 0.6}, t{1.0};
        feed(b, {t[0], x[0], x[1]});
        const std::vector<std::vector<float>> w0{weights(b, 0), weights(b, 1)};
        eval(b);
        const std::vector<std::vector<float>> w1{weights(b, 0), weights(b, 1)};
        const auto g = numericGradient(w1, sizes, x, t);
        eval(b);
        for (int l = 0; l < 2; ++l) {
            const std::vector<float> w2 = weights(b, l);
            for (std::size_t i = 0; i < w2.size(); ++i) {
                const double carried = method == 1 ? 0.9 * (w1[l][i] - w0[l][i]) : 0.0;
                EXPECT_NEAR(w2[i] - w1[l][i], -0.5 * g[l][i] + carried, 2e-5)
                    << "method " << method << " link " << l << " weight " << i;
            }
        }
    }
}

TEST_F(NeuralTest, FifthPnnPatternWithFourNeuronsIsRefused) {
    Node* b = makeNet({.method = 3, .inputs = 1, .categories = 2, .neurons = 4, .learn = true});
    for (int n = 1; n <= 4; ++n) {
        feed(b, {n % 2 * 1.0, 0.2 * n});
        eval(b);
    }
    EXPECT_EQ(messagesContaining("Training more"), 0);
    feed(b, {0.0, 0.5});
    eval(b);
    EXPECT_EQ(messagesContaining("Training more patterns than neurons in hidden layer (4)"), 1);
    EXPECT_EQ(rec(b).patternCount, 5);

    // General regression says it with its own words.
    Node* g = makeNet({.method = 4, .inputs = 1, .outputs = 1, .neurons = 2, .learn = true});
    for (int n = 0; n < 3; ++n) {
        feed(g, {0.5, 0.1 * n});
        eval(g);
    }
    EXPECT_EQ(messagesContaining("Pattern number outside valid range (1-2)"), 1);
    // Rebuilding starts the count again.
    ASSERT_EQ(initNeuralNet(g), 0);
    EXPECT_EQ(rec(g).patternCount, 0);
}

TEST_F(NeuralTest, PnnCategoryIsTruncatedAndChecked) {
    Node* b = makeNet({.method = 3, .inputs = 1, .categories = 3, .neurons = 8, .learn = true});
    feed(b, {3.7, 0.5});
    eval(b);
    EXPECT_EQ(messagesContaining("Category greater than output neuron count (3)"), 1);
    feed(b, {2.9, 0.5});
    eval(b);
    EXPECT_EQ(messagesContaining("Category greater"), 1);
    EXPECT_EQ(output(b, 1), 2.0);   // the target trained: category 2
    // The pattern neuron of category 2 holds the pattern and its class.
    const std::vector<float> classes = weights(b, 1);   // 3 rows of 8
    EXPECT_EQ(classes[2 * 8 + 0], 1.0f);
    EXPECT_EQ(classes[0 * 8 + 0], 0.0f);
    EXPECT_EQ(weights(b, 0)[0], 0.5f);
    // A negative category is refused like one beyond the last.
    feed(b, {-1.0, 0.5});
    eval(b);
    EXPECT_EQ(messagesContaining("Category greater"), 2);
}

// PNN recall: the class score is the mean Gaussian kernel of its patterns
// (the kit scales all kernels by that of the nearest pattern, which leaves
// the winner unchanged).
TEST_F(NeuralTest, PnnRecallPicksTheClassOfLargestMeanKernel) {
    Node* b = makeNet({.method = 3, .inputs = 1, .categories = 2, .neurons = 3, .rate2 = 0.2, .learn = true});
    const double patterns[3][2] = {{0.1, 0}, {0.35, 1}, {0.9, 1}};
    for (const auto& p : patterns) {
        feed(b, {p[1], p[0]});
        eval(b);
    }
    rec(b).learn = 0;
    for (double x : {0.0, 0.2, 0.22, 0.25, 0.5, 1.0}) {
        double score[2] = {0, 0};
        int count[2] = {0, 0};
        for (const auto& p : patterns) {
            score[static_cast<int>(p[1])] += std::exp(-(x - p[0]) * (x - p[0]) / (2 * 0.2 * 0.2));
            ++count[static_cast<int>(p[1])];
        }
        const int expected = score[1] / count[1] > score[0] / count[0] ? 1 : 0;
        feed(b, {0.0, x});
        eval(b);
        EXPECT_EQ(output(b, 1), expected) << x;
    }
    // A smoothing of 0 is the kit's error, and the output stays.
    rec(b).rate2 = 0.0;
    feed(b, {0.0, 1.0});
    eval(b);
    EXPECT_EQ(messagesContaining("NeuralNet:Smoothing factor must be greater than zero"), 1);
}

TEST_F(NeuralTest, GrnnRecallIsTheKernelWeightedMeanOfTargets) {
    Node* b = makeNet({.method = 4, .inputs = 1, .outputs = 2, .neurons = 3, .rate2 = 0.1, .learn = true});
    const double patterns[3][3] = {{0.2, 0.1, 0.9}, {0.5, 0.7, 0.3}, {0.8, 0.4, 0.4}};   // x, t1, t2
    for (const auto& p : patterns) {
        feed(b, {p[1], p[2], p[0]});
        eval(b);
    }
    rec(b).learn = 0;
    for (double x : {0.0, 0.3, 0.55, 1.0}) {
        double num[2] = {0, 0}, den = 0;
        for (const auto& p : patterns) {
            const double k = std::exp(-(x - p[0]) * (x - p[0]) / (2 * 0.1 * 0.1));
            den += k;
            num[0] += k * p[1];
            num[1] += k * p[2];
        }
        feed(b, {0.0, 0.0, x});
        eval(b);
        EXPECT_NEAR(output(b, 1), num[0] / den, 1e-5) << x;
        EXPECT_NEAR(output(b, 2), num[1] / den, 1e-5) << x;
    }
}

TEST_F(NeuralTest, KohonenLearnsAtRateOverEpochAndHaltsAfterMaxEpochs) {
    Node* b = makeNet({.method = 2, .inputs = 1, .categories = 5, .learnRate = 0.5, .rate2 = 2.0,
                       .learn = true, .maxEpochs = 5});
    const std::vector<float> start{0.0f, 0.2f, 0.4f, 0.6f, 0.8f};
    // Epoch 1: neighbourhood 2 around the winner (prototype 2, at 0.4).
    putWeights(b, 0, start);
    setSystemVariable(kSysRunCount, 1.0);
    feed(b, {0.0, 0.45});
    eval(b);
    EXPECT_EQ(output(b, 1), 2.0);
    std::vector<float> w = weights(b, 0);
    for (int k = 0; k < 5; ++k) EXPECT_NEAR(w[k], start[k] + 0.5 * (0.45 - start[k]), 1e-6) << k;
    // Epoch 5 of 5: rate 0.5 / 5, neighbourhood 2 x 1 / 5 = 0: the winner only.
    putWeights(b, 0, start);
    setSystemVariable(kSysRunCount, 5.0);
    eval(b);
    w = weights(b, 0);
    for (int k = 0; k < 5; ++k) EXPECT_NEAR(w[k], k == 2 ? 0.4 + 0.1 * 0.05 : start[k], 1e-6) << k;
    EXPECT_EQ(runState().stopRequest, 0);
    // The sixth run halts at its first evaluation and trains nothing.
    setSystemVariable(kSysRunCount, 6.0);
    feed(b, {0.0, 0.95});
    eval(b);
    EXPECT_EQ(runState().stopRequest, 2);
    EXPECT_EQ(weights(b, 0), w);
    EXPECT_EQ(output(b, 1), 2.0);   // not written
    // A negative neighbourhood is the kit's error.
    runState().stopRequest = 0;
    rec(b).rate2 = -1.0;
    setSystemVariable(kSysRunCount, 1.0);
    eval(b);
    EXPECT_EQ(messagesContaining("NeuralNet:Neighborhood for Lvq must be >= 0."), 1);
}

TEST_F(NeuralTest, KitStatusesAreShownWithTheirText) {
    EXPECT_EQ(reportKitStatus(0), 0);
    EXPECT_TRUE(hostLog().messages.empty());
    struct Case {
        int status;
        const char* text;
    } cases[] = {
        {1, "NeuralNet:Not enough global memory was available for the request."},
        {13, "NeuralNet:Slab already has maximum number of links to it."},
        {31, "NeuralNet:Pattern number passed to Pnn or Grnn did not already exist, or exceeded hidden neurons."},
        {39, "NeuralNet:PC network attempted an Evaluate from Store on NeuroBoard"},
        {40, "NeuralNet:status 40"},
    };
    for (const Case& c : cases) {
        hostLog().clear();
        EXPECT_EQ(reportKitStatus(c.status), c.status);
        EXPECT_EQ(hostLog().lastMessage(), c.text);
        ASSERT_FALSE(hostLog().messages.empty());
        EXPECT_EQ(hostLog().messages.back().style & DVX_MB_TYPEMASK, static_cast<unsigned>(DVX_MB_ABORTRETRYIGNORE));
    }
    for (int s = 0; s <= 39; ++s) EXPECT_EQ(kitStatusText(s) == nullptr, s == 21) << s;
}

TEST_F(NeuralTest, FailedBuildIsReportedAndKeepsTheConnectors) {
    Node* b = makeNet();
    rec(b).hiddenLayers = 1;   // but no neurons per layer
    rec(b).patternInputs = 3;
    EXPECT_EQ(initNeuralNet(b), NK_EMPTY_SLAB);
    EXPECT_EQ(hostLog().lastMessage(), "NeuralNet:At least one neuron must be specified in every slab.");
    EXPECT_EQ(b->inputs.curSize, 2);
    // An unknown method has no network type.
    rec(b).hiddenLayers = 0;
    rec(b).learningMethod = 7;
    EXPECT_EQ(initNeuralNet(b), NK_UNKNOWN_TYPE);
    EXPECT_EQ(hostLog().lastMessage(), "NeuralNet:Unknown network type.");
    // The failed build keeps no network number, so the evaluation reports
    // the missing network and writes nothing.
    EXPECT_EQ(rec(b).netNumber, -1);
    signalRecord(b)->elems[0].v.d = 42.0;
    feed(b, {0.0, 0.5, 0.5, 0.5});
    eval(b);
    EXPECT_EQ(hostLog().lastMessage(), "NeuralNet:Invalid network number.");
    EXPECT_EQ(output(b, 1), 42.0);
}

// A block whose build failed (an unknown method) kept the number it had
// been given; the kit, which never took it, gave the same number to the
// next block, so the first block's evaluation put its pattern into the
// second block's network - copying that network's 64 inputs out of its own
// one-value buffer, past the buffer's end.
TEST_F(NeuralTest, FailedBuildLeavesNoNetworkNumberForTheNextBlockToShare) {
    Node* failed = makeNet();
    rec(failed).learningMethod = 9;
    EXPECT_EQ(initNeuralNet(failed), NK_UNKNOWN_TYPE);
    EXPECT_EQ(rec(failed).netNumber, -1);
    Node* wide = makeNet({.method = 0, .inputs = 64, .outputs = 1, .hidden = 0, .neurons = 0});
    ASSERT_GE(rec(wide).netNumber, 0);
    std::vector<double> pattern(65, 0.25);
    feed(wide, pattern);
    eval(wide);
    // The wide network's input slab holds its own pattern...
    std::vector<float> slab(64, -1.0f);
    std::int16_t net = rec(wide).netNumber, layer = 0, length = 64;
    ASSERT_EQ(GETSLAB(&net, &layer, slab.data(), &length), 0);
    EXPECT_EQ(slab, std::vector<float>(64, 0.25f));
    // ...and still does after the failed block is evaluated.
    hostLog().answer(DVX_IDIGNORE);
    feed(failed, {0.0, 0.75});
    eval(failed);
    ASSERT_EQ(GETSLAB(&net, &layer, slab.data(), &length), 0);
    EXPECT_EQ(slab, std::vector<float>(64, 0.25f));
}

TEST_F(NeuralTest, CopyHasItsOwnNetworkWithTheOriginalsWeights) {
    Node* b = makeNet({.method = 4, .inputs = 5, .outputs = 3, .hidden = 0, .neurons = 3});
    ASSERT_EQ(b->inputs.curSize, 8);
    putWeights(b, 1, {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f, 0.9f});
    Node* c = cloneBlock(b);   // as Duplicate and Copy do
    ASSERT_NE(c, nullptr);
    EXPECT_NE(rec(c).netNumber, rec(b).netNumber);
    EXPECT_EQ(c->inputs.curSize, 8);
    EXPECT_EQ(c->outputs.curSize, 3);
    EXPECT_EQ(label(c, 3), 't');
    EXPECT_EQ(label(c, 4), 0);
    EXPECT_EQ(weights(c, 0), weights(b, 0));
    EXPECT_EQ(weights(c, 1), weights(b, 1));
}

TEST_F(NeuralTest, CopyHookGivesTheOriginalsSetupAndWeights) {
    Node* b = makeNet({.method = 0, .inputs = 2, .outputs = 1, .hidden = 1, .neurons = 3});
    putWeights(b, 1, {0.1f, 0.2f, 0.3f, 0.4f});
    Node* c = makeNet();
    kindHooks(kKindNeuralNet)->copy(c, b);
    EXPECT_NE(rec(c).netNumber, rec(b).netNumber);
    EXPECT_EQ(c->inputs.curSize, 3);
    EXPECT_EQ(weights(c, 0), weights(b, 0));
    EXPECT_EQ(weights(c, 1), weights(b, 1));
    // Deleting the original leaves the copy's network.
    const std::vector<float> kept = weights(c, 1);
    ASSERT_TRUE(deleteBlock(b, true));
    EXPECT_EQ(weights(c, 1), kept);
}

}  // namespace
}  // namespace dvx::test
