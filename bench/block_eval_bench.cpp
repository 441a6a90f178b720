// Cost of block evaluation routines on the step path, and of watching a
// math library call for errors: ns per evaluation of gain, a two-input
// summing junction, exp and sinusoid blocks, and the ratio of the exp
// block to a bare std::exp call over the same inputs (the price of the
// flag clearing and testing plus the input read and output store).
#include <chrono>
#include <cmath>
#include <cstdio>

#include "app/core_startup.h"
#include "dravex.h"
#include "model/blocks.h"
#include "model/catalogue/catalogue.h"
#include "model/model_state.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRounds = 5'000'000;

double nsPer(Clock::time_point start, int n) {
    return std::chrono::duration<double, std::nano>(Clock::now() - start).count() / n;
}

// Evaluates `b` kRounds times with input 1 moving through small values.
double timeBlock(dvx::Node* b, dvx::SigElem* in) {
    const auto start = Clock::now();
    for (int i = 0; i < kRounds; ++i) {
        in->v.d = (i & 1023) * 1e-3;
        b->blockType->evaluate(b);
    }
    return nsPer(start, kRounds);
}

dvx::Node* blockFedBy(const char* type, int inputs, dvx::SigElem* in) {
    dvx::Node* b = dvx::createBlockOfType(dvx::findBlockType(type), 0, 0);
    for (int i = 0; i < inputs; ++i) _ADDLISTMEMBER(&b->inSignals, in);
    return b;
}

}  // namespace

int main() {
    dvx::installCore();
    dvx::resetModelForTests();
    dvx::SigElem in{};
    in.type = dvx::kSigDouble;

    const double gain = timeBlock(blockFedBy("gain", 1, &in), &in);
    const double sum = timeBlock(blockFedBy("summingJunction", 2, &in), &in);
    const double sinusoid = timeBlock(blockFedBy("sinusoid", 0, &in), &in);
    const double expBlock = timeBlock(blockFedBy("exp", 1, &in), &in);

    volatile double sink = 0.0;
    const auto start = Clock::now();
    for (int i = 0; i < kRounds; ++i) sink = sink + std::exp((i & 1023) * 1e-3);
    const double bareExp = nsPer(start, kRounds);

    std::printf("gain             %6.2f ns/evaluation\n", gain);
    std::printf("summingJunction  %6.2f ns/evaluation\n", sum);
    std::printf("sinusoid         %6.2f ns/evaluation\n", sinusoid);
    std::printf("exp block        %6.2f ns/evaluation\n", expBlock);
    std::printf("bare std::exp    %6.2f ns/call\n", bareExp);
    std::printf("exp block / bare exp: %.2f\n", expBlock / bareExp);
    dvx::shutdownModel();
    return 0;
}
