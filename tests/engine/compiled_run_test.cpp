// Compiled runs in process: the lowered text holds no address (the same
// diagram built twice gives one text, so the cache serves every run of it),
// a parameter changed between runs is read at run time without a new
// object, gated blocks and routines are called back in their place, and a
// compiled lag integrates to the closed-form result as the interpreted
// run does, to the bit.
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/compiled_run.h"
#include "engine/engine_fixture.h"
#include "model/blocks.h"

namespace dvx::test {
namespace {

namespace fs = std::filesystem;

class CompiledRunTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        char folder[] = "/tmp/dravex_compiled_run_XXXXXX";
        ASSERT_NE(::mkdtemp(folder), nullptr);
        cache_ = folder;
        ::setenv("XDG_CACHE_HOME", folder, 1);
    }
    void TearDown() override {
        ::unsetenv("XDG_CACHE_HOME");
        fs::remove_all(cache_);
        EngineTest::TearDown();
    }
    // const -> sum(+, -) <- integrator, sum -> integrator: y' = u - y, and
    // a gain of y into a plot.
    struct Lag {
        Node* source;
        Node* y;
        Node* gain;
    };
    static Lag buildLag(double u) {
        Node* c = make("const");
        setParam(c, 0, u);
        Node* sum = make("summingJunction");
        Node* y = make("integrator");
        wire(c, sum, 1);
        wire(y, sum, 2);
        inputWart(sum, 2)->label = '-';
        wire(sum, y);
        Node* gain = make("gain");
        setParam(gain, 0, 3.0);
        wire(y, gain);
        wire(gain, make("plot"));
        return {c, y, gain};
    }
    static std::string loweredText() {
        std::vector<const void*> addresses;
        return lowerTableToC(lists().compiledExecution, addresses);
    }
    fs::path cache_;
};

int entryOf(const Node* block) {
    const auto& entries = executionLists().compiledExecution.entries;
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (entries[i].block == block) return static_cast<int>(i);
    return -1;
}

TEST_F(CompiledRunTest, TheSameDiagramBuiltTwiceLowersToOneText) {
    buildLag(1.0);
    ASSERT_EQ(orderAtRecoveryPoint(false), 0);
    const std::string first = loweredText();
    resetCoreForTests();
    Lag again = buildLag(1.0);
    ASSERT_EQ(orderAtRecoveryPoint(false), 0);
    std::vector<const void*> addresses;
    EXPECT_EQ(lowerTableToC(lists().compiledExecution, addresses), first);
    // The addresses are handed over at the call, never written in the text.
    EXPECT_EQ(first.find("0x"), std::string::npos) << first;
    ASSERT_FALSE(addresses.empty());
    EXPECT_EQ(addresses.front(), &again.source->out.v.d);
    // The sum and the gain are statements (the const sets its output at
    // the run's start and is not in the table).
    EXPECT_NE(first.find("= (0.0 + D("), std::string::npos) << first;
    EXPECT_NE(first.find(") * D("), std::string::npos) << first;
    EXPECT_EQ(entryOf(again.source), -1);
}

TEST_F(CompiledRunTest, AGatedBlockIsCalledBackInItsPlace) {
    Lag lag = buildLag(1.0);
    ASSERT_NE(addControlConnector(lag.gain), nullptr);
    Node* on = make("const");
    setParam(on, 0, 1.0);
    ASSERT_EQ(connectWarts(outputWart(on, 1), lag.gain->control), 1);
    ASSERT_EQ(orderAtRecoveryPoint(false), 0);
    const std::string text = loweredText();
    const int gainAt = entryOf(lag.gain);
    ASSERT_GE(gainAt, 0);
    EXPECT_NE(text.find("call(t, " + std::to_string(gainAt) + ");"), std::string::npos) << text;
    EXPECT_EQ(text.find(") * D("), std::string::npos) << text;
}

TEST_F(CompiledRunTest, ALagRunsToTheClosedFormAndToTheInterpretedBits) {
    Lag lag = buildLag(2.0);
    setRange(0, 1, 1e-3, kMethodRK4);
    goCommand();
    const double interpreted = lag.gain->out.v.d;
    {
        const CompiledRunScope compiled(true);
        goCommand();
    }
    EXPECT_EQ(compiledRunCounters().compiles, 1);
    EXPECT_NE(lists().compiledExecution.native.fn, nullptr);
    EXPECT_EQ(lag.gain->out.v.d, interpreted);
    // y(T) = 2 (1 - e^-T) at the state's time, read through the gain of 3.
    EXPECT_NEAR(lag.gain->out.v.d, 3.0 * 2.0 * (1.0 - std::exp(-runState().simTime)), 1e-9);
    EXPECT_TRUE(hostLog().notes.empty());
}

// Sums and products of more than two inputs (one left unconnected, one
// subtracted): statements, not calls, with the interpreted run's bits.
TEST_F(CompiledRunTest, ManyInputSumsAndProductsAreStatementsWithTheInterpretedBits) {
    Node* wave = make("sinusoid");
    Lag lag = buildLag(0.7);
    Node* sum = make("summingJunction", 4);
    wire(wave, sum, 1);
    wire(lag.gain, sum, 2);
    inputWart(sum, 2)->label = '-';
    wire(lag.y, sum, 4);
    Node* product = make("*", 3);
    wire(sum, product, 1);
    wire(wave, product, 2);
    wire(lag.gain, product, 3);
    Node* y = make("integrator");
    wire(product, y);
    wire(y, make("plot"));
    setRange(0, 2, 1e-2, kMethodRK4);
    goCommand();
    const double interpreted = y->out.v.d;
    const double interpretedSum = sum->out.v.d;
    const CompiledRunScope compiled(true);
    goCommand();
    const std::string text = loweredText();
    EXPECT_EQ(text.find("call(t, " + std::to_string(entryOf(sum)) + ");"), std::string::npos) << text;
    EXPECT_EQ(text.find("call(t, " + std::to_string(entryOf(product)) + ");"), std::string::npos) << text;
    EXPECT_NE(text.find("(((0.0 + D("), std::string::npos) << text;
    EXPECT_NE(text.find("(((1.0 * D("), std::string::npos) << text;
    EXPECT_NE(lists().compiledExecution.native.fn, nullptr);
    EXPECT_EQ(y->out.v.d, interpreted);
    EXPECT_EQ(sum->out.v.d, interpretedSum);
    EXPECT_NE(interpreted, 0.0);
}

TEST_F(CompiledRunTest, AParameterChangedBetweenRunsIsReadWithoutANewObject) {
    Lag lag = buildLag(2.0);
    setRange(0, 1, 1e-3, kMethodEuler);
    const CompiledRunScope compiled(true);
    goCommand();
    const double before = lag.gain->out.v.d;
    setParam(lag.gain, 0, 5.0);
    setParam(lag.source, 0, 4.0);
    goCommand();
    EXPECT_EQ(compiledRunCounters().compiles, 1);
    EXPECT_EQ(compiledRunCounters().fallbacks, 0);
    // Twice the input and 5/3 the gain: 10/3 the output, to rounding.
    EXPECT_NEAR(lag.gain->out.v.d, before * 10.0 / 3.0, 1e-12);
    int objects = 0;
    for (const auto& entry : fs::directory_iterator(cache_ / "dravex" / "compiled"))
        objects += entry.path().extension() == ".so";
    EXPECT_EQ(objects, 1);
}

TEST_F(CompiledRunTest, WithoutACompilerTheRunIsInterpretedAndSaysSoOnce) {
    Lag lag = buildLag(2.0);
    setRange(0, 1, 1e-3, kMethodEuler);
    goCommand();
    const double interpreted = lag.gain->out.v.d;
    compiledRunOptions().compiler = "/nonexistent/cc";
    const CompiledRunScope compiled(true);
    goCommand();
    goCommand();
    EXPECT_EQ(lists().compiledExecution.native.fn, nullptr);
    EXPECT_EQ(lag.gain->out.v.d, interpreted);
    ASSERT_EQ(hostLog().notes.size(), 1u);
    EXPECT_EQ(hostLog().notes[0], "Compiled run: no C compiler (\"/nonexistent/cc\" cannot be run); the run goes "
                                  "interpreted");
}

}  // namespace
}  // namespace dvx::test
