// The neural net examples (examples/neural) run in batch mode, on data
// written by examples/neural/make_data.py: back propagation learns XOR over
// an auto-restart series and saves its weights, a recall-only run answers
// from them; a PNN classifies two Gaussian clusters; a GRNN fits a sine.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "model/util/exit_codes.h"
#include "neural_fixture.h"

namespace dvx::test {
namespace {

namespace fs = std::filesystem;

std::vector<std::vector<double>> rows(const fs::path& file) {
    std::ifstream in(file);
    std::vector<std::vector<double>> out;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("#", 0) == 0) continue;
        std::istringstream fields(line);
        std::vector<double> row;
        for (double v; fields >> v;) row.push_back(v);
        if (!row.empty()) out.push_back(row);
    }
    return out;
}

class NeuralExamples : public ::testing::Test {
protected:
    void SetUp() override {
        binary_ = fs::path(DRAVEX_BINARY_DIR) / "bin" / "dravex";
        if (!fs::exists(binary_)) GTEST_SKIP() << "dravex is not built: " << binary_;
        char pattern[] = "/tmp/dravex-neural-examples-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir_ = pattern;
        for (const auto& entry : fs::directory_iterator(fs::path(DRAVEX_SOURCE_DIR) / "examples" / "neural"))
            fs::copy_file(entry.path(), dir_ / entry.path().filename());
    }
    void TearDown() override {
        std::error_code ec;
        if (!dir_.empty()) fs::remove_all(dir_, ec);
    }
    // Runs `diagram` with -re; the program's messages go to `log`.
    void run(const std::string& diagram, std::string& log) {
        ASSERT_EQ(exitCodeOf(diagram, log), 0) << diagram << ":\n" << log;
    }
    // The same, giving the exit code (-1 when the program did not exit).
    int exitCodeOf(const std::string& diagram, std::string& log) {
        const std::string command = "cd '" + dir_.string() + "' && '" + binary_.string() + "' -re " + diagram +
                                    " > run.log 2>&1";
        const int status = std::system(command.c_str());
        std::ifstream in(dir_ / "run.log");
        log.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    fs::path binary_, dir_;
};

double sigmoid(double x) { return 1.0 / (1.0 + std::exp(-x)); }

TEST_F(NeuralExamples, BackPropagationLearnsXorAndARecallRunAnswersFromTheSavedWeights) {
    std::string log;
    ASSERT_NO_FATAL_FAILURE(run("xor_train.dvx", log));
    EXPECT_EQ(log, "");
    // The saved network: the header and two links, 9 and 4 weights.
    std::ifstream in(dir_ / "xor.net");
    std::string header, line0, line1;
    std::getline(in, header);
    std::getline(in, line0);
    std::getline(in, line1);
    EXPECT_EQ(header, "#2,1,0,1,3,0.5,0.9,0.5,1,1,0,0,1");
    std::vector<double> w0, w1;
    std::istringstream s0(line0), s1(line1);
    for (double v; s0 >> v;) w0.push_back(v);
    for (double v; s1 >> v;) w1.push_back(v);
    ASSERT_EQ(w0.size(), 9u);
    ASSERT_EQ(w1.size(), 4u);

    ASSERT_NO_FATAL_FAILURE(run("xor_recall.dvx", log));
    EXPECT_EQ(log, "");
    const auto answers = rows(dir_ / "xor_recall.dat");
    ASSERT_EQ(answers.size(), 4u);
    for (const auto& r : answers) {
        ASSERT_EQ(r.size(), 3u);
        const double target = (r[0] != r[1]) ? 1.0 : 0.0;
        EXPECT_LT(std::fabs(r[2] - target), 0.05) << r[0] << " xor " << r[1];
        // The output is the saved network's answer, computed here.
        double hidden[3];
        for (int j = 0; j < 3; ++j) hidden[j] = sigmoid(w0[j * 3] * r[0] + w0[j * 3 + 1] * r[1] + w0[j * 3 + 2]);
        const double o = sigmoid(w1[0] * hidden[0] + w1[1] * hidden[1] + w1[2] * hidden[2] + w1[3]);
        EXPECT_NEAR(r[2], o, 1e-5);
    }
}

// A recall run whose weight file is missing, garbage or cut short used to
// answer from the untrained network (0.44, 0.42, 0.45, 0.43 for XOR) and
// exit 0. The weight file that cannot be read is the block's error: exit 4
// with the block named, and the block answers nothing (its output keeps
// its start value 0 in every row).
TEST_F(NeuralExamples, RecallWithAnUnreadableWeightFileIsABlockError) {
    struct Case {
        const char* name;
        const char* text;   // null: no file
        const char* message;
    };
    for (const Case& c : {Case{"missing", nullptr, "Can't open file xor.net"},
                          Case{"garbage", "hello, weights\n", "Weight file xor.net: link 0 is incomplete"},
                          Case{"cut short", "#2,1,0,1,3,0.5,0.9,0.5,1,1,0,0,1\n0.1 0.2 0.3 0.4 0.5 0.6 0.7 0.8 0.9 \n1 2",
                               "Weight file xor.net: link 1 is incomplete"}}) {
        fs::remove(dir_ / "xor.net");
        if (c.text) std::ofstream(dir_ / "xor.net") << c.text;
        std::string log;
        EXPECT_EQ(exitCodeOf("xor_recall.dvx", log), kExitBlockError) << c.name << ":\n" << log;
        EXPECT_NE(log.find(std::string(c.message) + " [block neuralNet2]"), std::string::npos) << c.name << ":\n" << log;
        const auto answers = rows(dir_ / "xor_recall.dat");
        ASSERT_EQ(answers.size(), 4u) << c.name;
        for (const auto& r : answers) {
            ASSERT_EQ(r.size(), 3u);
            EXPECT_EQ(r[2], 0.0) << c.name << ": " << r[0] << " xor " << r[1];
        }
    }
}

TEST_F(NeuralExamples, ProbabilisticNetworkClassifiesTwoGaussianClusters) {
    std::string log;
    ASSERT_NO_FATAL_FAILURE(run("clusters_train.dvx", log));
    EXPECT_EQ(log, "");
    ASSERT_NO_FATAL_FAILURE(run("clusters_classify.dvx", log));
    EXPECT_EQ(log, "");
    const auto result = rows(dir_ / "clusters_result.dat");
    ASSERT_EQ(result.size(), 200u);
    int right = 0;
    for (const auto& r : result) {
        ASSERT_EQ(r.size(), 4u);
        right += r[2] == r[3];
    }
    RecordProperty("accuracy_percent", right / 2);
    EXPECT_GE(right, 190) << right << " of 200";
}

TEST_F(NeuralExamples, GeneralRegressionFitsASine) {
    std::string log;
    ASSERT_NO_FATAL_FAILURE(run("sine_train.dvx", log));
    EXPECT_EQ(log, "");
    ASSERT_NO_FATAL_FAILURE(run("sine_recall.dvx", log));
    EXPECT_EQ(log, "");
    const auto result = rows(dir_ / "sine_recall.dat");
    ASSERT_EQ(result.size(), 100u);
    double worst = 0;
    for (const auto& r : result) {
        ASSERT_EQ(r.size(), 3u);
        EXPECT_NEAR(r[1], std::sin(2 * M_PI * r[0]), 1e-8);   // the data are what they claim
        worst = std::max(worst, std::fabs(r[2] - r[1]));
    }
    EXPECT_LT(worst, 1e-2);
}

// Kohonen learning over an auto-restart series: the network halts it in
// the sixth run (maxEpochs 5) and its two prototypes have moved to the
// centres of the two clusters.
TEST_F(NeuralExamples, KohonenHaltsTheSixthRunWithPrototypesAtTheClusterCentres) {
    std::string log;
    ASSERT_NO_FATAL_FAILURE(run("clusters_kohonen.dvx", log));
    EXPECT_EQ(log, "");
    const auto steps = rows(dir_ / "kohonen_log.dat");
    // The halt is asked for in the first step and taken at the next one.
    ASSERT_GE(steps.size(), 1u);
    EXPECT_LE(steps.size(), 2u);
    for (const auto& r : steps) EXPECT_EQ(r[0], 6.0);

    std::ifstream in(dir_ / "kohonen.net");
    std::string header, line;
    std::getline(in, header);
    std::getline(in, line);
    EXPECT_EQ(header, "#2,1,2,0,0,0.5,1,0.5,1,1,0,5,2");
    std::istringstream s(line);
    std::vector<double> w;
    for (double v; s >> v;) w.push_back(v);
    ASSERT_EQ(w.size(), 4u);
    // The centres of make_data.py's clusters.
    const double centres[2][2] = {{0.3, 0.35}, {0.7, 0.65}};
    for (const auto& c : centres) {
        const double d0 = std::hypot(w[0] - c[0], w[1] - c[1]);
        const double d1 = std::hypot(w[2] - c[0], w[3] - c[1]);
        EXPECT_LT(std::min(d0, d1), 0.08) << c[0] << "," << c[1];
    }
}

// The XOR network of xor_train.dvx (same setup, same patterns in the same
// order) reaches an error below 0.05 on all four patterns within the 800
// epochs the diagram's series runs.
TEST_F(NeuralTest, XorSetupOfTheExampleLearnsWithinItsRuns) {
    Node* b = makeNet({.method = 1, .inputs = 2, .outputs = 1, .hidden = 1, .neurons = 3, .learnRate = 0.5,
                       .rate2 = 0.9, .learn = true});
    const double patterns[4][3] = {{0, 0, 0}, {0, 1, 1}, {1, 0, 1}, {1, 1, 0}};
    int learntAt = 0;
    for (int epoch = 1; epoch <= 800 && !learntAt; ++epoch) {
        double worst = 0;
        for (const auto& p : patterns) {
            feed(b, {p[2], p[0], p[1]});
            eval(b);
            worst = std::max(worst, output(b, 1));
        }
        if (worst < 0.05) learntAt = epoch;
    }
    RecordProperty("epochs_to_error_below_0_05", learntAt);
    std::printf("XOR: every pattern's error below 0.05 in epoch %d\n", learntAt);
    EXPECT_GT(learntAt, 0);
    }

}  // namespace
}  // namespace dvx::test
