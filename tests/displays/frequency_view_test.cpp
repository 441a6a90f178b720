// The frequency view: the packed layout of the real transform, the power
// formula and sizes, and the spectrum of a recorded 50 Hz + 120 Hz sum.
//
// The reference is a direct discrete Fourier transform written here in
// long double (O(m^2) sums of x[j] cos / sin), independent of FFTW; the peak
// heights are also checked against the closed form (A/2)^2 of a sine of
// amplitude A that falls exactly on a bin, and against a spectrum computed
// by NumPy from the same signal (data/two_sines_power.py writes it).
#include <cmath>
#include <complex>
#include <fstream>
#include <string>
#include <vector>

#include "blocks/plot_record.h"
#include "blocks/real_fft.h"
#include "display_fixture.h"

namespace dvx::test {
namespace {

std::vector<std::complex<long double>> directDft(const std::vector<double>& x, int m) {
    const long double pi = 3.141592653589793238462643383279502884L;
    std::vector<std::complex<long double>> out(m / 2 + 1);
    for (int k = 0; k <= m / 2; ++k) {
        long double re = 0, im = 0;
        for (int j = 0; j < static_cast<int>(x.size()); ++j) {
            const long double a = -2.0L * pi * static_cast<long double>((static_cast<long long>(j) * k) % m) / m;
            re += x[j] * std::cos(a);
            im += x[j] * std::sin(a);
        }
        out[k] = {re, im};
    }
    return out;
}

// The powers of data/two_sines_power.txt, bin 0 first.
std::vector<double> numpyPowers() {
    std::ifstream in(DRAVEX_SOURCE_DIR "/tests/displays/data/two_sines_power.txt");
    std::vector<double> v;
    std::string line;
    while (std::getline(in, line))
        if (!line.empty() && line[0] != '#') v.push_back(std::stod(line));
    return v;
}

TEST(PackedRealFft, MatchesADirectTransformInThePackedLayout) {
    for (int m : {2, 8, 64}) {
        std::vector<double> x(m);
        for (int j = 0; j < m; ++j) x[j] = std::sin(0.37 * j * j + 1.0) + 0.25 * (j % 3);
        const auto ref = directDft(x, m);
        std::vector<double> a = x;
        ASSERT_TRUE(packedRealFft(a.data(), m));
        EXPECT_NEAR(a[0], static_cast<double>(ref[0].real()), 1e-12) << m;
        EXPECT_NEAR(a[1], static_cast<double>(ref[m / 2].real()), 1e-12) << m;
        for (int k = 1; k < m / 2; ++k) {
            EXPECT_NEAR(a[2 * k], static_cast<double>(ref[k].real()), 1e-12) << m << " k " << k;
            EXPECT_NEAR(a[2 * k + 1], static_cast<double>(ref[k].imag()), 1e-12) << m << " k " << k;
        }
    }
    double bad[3] = {1, 2, 3};
    EXPECT_FALSE(packedRealFft(bad, 3));
    EXPECT_EQ(bad[0], 1);
}

class FrequencyView : public DisplayTest {};

TEST_F(FrequencyView, ThousandSamplesUseALengthOf1024AndShow513Powers) {
    Node* plot = make("plot");
    PlotRecord* r = plotRecord(plot);
    r->step = 0.01;
    for (int i = 0; i < 1000; ++i) appendDList(&r->traces[0].samples, std::cos(0.1 * i));
    setFrequencyView(plot, true);
    EXPECT_EQ(r->traces[0].samples.curSize, 513);
    EXPECT_GE(r->traces[0].samples.maxSize, 1026);
    EXPECT_TRUE(r->displayFlags & kPlotLogY);
    EXPECT_TRUE(r->displayFlags & kPlotFrequency);
    EXPECT_STREQ(r->xLabel, "Frequency (Hz)");
    EXPECT_DOUBLE_EQ(r->x.upper, 50);   // half of 1 / 0.01
    EXPECT_DOUBLE_EQ(r->lastTime, 50);
    EXPECT_DOUBLE_EQ(sampleSpacing(*r, 513), 50.0 / 512);
    // The time samples kept aside are not a run of their own: a drawing
    // shows the spectrum only (they were drawn over it on the log axis).
    EXPECT_EQ(keptRuns(*r), 1);
    EXPECT_EQ(runSamples(*r, 0, 0).curSize, 513);
    // Off: the time samples, the label and Log Y come back.
    setFrequencyView(plot, false);
    ASSERT_EQ(r->traces[0].samples.curSize, 1000);
    EXPECT_DOUBLE_EQ(r->traces[0].samples.items[999], std::cos(99.9));
    EXPECT_STREQ(r->xLabel, "Time (sec)");
    EXPECT_FALSE(r->displayFlags & kPlotLogY);
    EXPECT_EQ(r->overplot[0], nullptr);
}

TEST_F(FrequencyView, RecordedFiftyPlusHundredTwentyHertzPeaksInTheirBins) {
    // 1024 samples at 1024 Hz: bin k is k Hz.
    SimSettings& s = simSettings();
    s.stepSize = 1.0 / 1024;
    s.endTime = 1023.0 / 1024;
    const double twoPi = 2 * std::acos(-1.0);
    Node* fifty = make("sinusoid");
    storeSetValue(fifty, 1, twoPi * 50);
    storeSetValue(fifty, 2, 1.0);
    Node* hundredTwenty = make("sinusoid");
    storeSetValue(hundredTwenty, 1, twoPi * 120);
    storeSetValue(hundredTwenty, 2, 0.5);
    Node* sum = make("summingJunction");
    wire(fifty, sum, 1);
    wire(hundredTwenty, sum, 2);
    Node* plot = make("plot");
    PlotRecord* r = plotRecord(plot);
    r->maxPoints = 0;
    wire(sum, plot);
    goCommand();
    ASSERT_EQ(r->traces[0].samples.curSize, 1024);
    const std::vector<double> time(r->traces[0].samples.items, r->traces[0].samples.items + 1024);

    setFrequencyView(plot, true);
    const DList& p = r->traces[0].samples;
    ASSERT_EQ(p.curSize, 513);
    const auto ref = directDft(time, 1024);
    const long double m2 = 1024.0L * 1024.0L;
    for (int k = 0; k <= 512; ++k) {
        const long double want = std::norm(ref[k]) / m2;
        EXPECT_NEAR(p.items[k], static_cast<double>(want), 1e-12) << "bin " << k;
    }
    const std::vector<double> numpy = numpyPowers();
    ASSERT_EQ(numpy.size(), 513u);
    for (int k = 0; k <= 512; ++k) EXPECT_NEAR(p.items[k], numpy[k], 1e-12 + 1e-9 * numpy[k]) << "bin " << k;
    EXPECT_NEAR(p.items[50], 0.25, 1e-9);
    EXPECT_NEAR(p.items[120], 0.0625, 1e-9);
    int largest = 0, second = -1;
    for (int k = 1; k <= 512; ++k) {
        if (p.items[k] > p.items[largest]) {
            second = largest;
            largest = k;
        } else if (second < 0 || p.items[k] > p.items[second]) {
            second = k;
        }
    }
    EXPECT_EQ(largest, 50);
    EXPECT_EQ(second, 120);
    // The Y axis spans the powers on a log scale.
    EXPECT_GE(r->y.upper, 0.25);
    EXPECT_DOUBLE_EQ(r->x.upper, 512);
}

}  // namespace
}  // namespace dvx::test
