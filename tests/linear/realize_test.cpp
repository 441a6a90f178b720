// Polynomials to matrices: the canonical form, its normalization, the
// coefficient lists and the zero-order-hold discretization of small cases.
#include <cmath>

#include "blocks/linear_discretize.h"
#include "linear/linear_fixture.h"

namespace dvx::test {
namespace {

using Realize = LinearTest;

// A new block has no matrices yet and its gain is 1, so each input has to come out unchanged and
// without rounding.
TEST_F(Realize, NewTransferFunctionPassesItsInputThrough) {
    Node* b = make("transferFunction");
    LinearSystemRecord* r = rec(b);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->a, nullptr);
    EXPECT_EQ(r->gain, 1.0);
    EXPECT_EQ(list(r->initialValue), std::vector<double>{0.0});
    EXPECT_STREQ(b->name, "dabcd.m");
    // The two kinds share one record type and differ in where the system comes from:
    // transferFunction starts with its polynomials, stateSpace with a file.
    EXPECT_FALSE(r->flags & kLinearFromFile);
    EXPECT_TRUE(rec(make("stateSpace"))->flags & kLinearFromFile);
    prepareSystem(b);
    for (double u : {3.5, -1.25, 0.0}) {
        b->inSignals.curSize = 0;
        SigElem e{kSigDouble, {u}};
        _ADDLISTMEMBER(&b->inSignals, &e);
        evaluateLinearSystem(b);
        EXPECT_EQ(output(b, 1), u);
        // The list keeps the address of e, which goes out of scope with this pass, so it is
        // emptied before the pass ends.
        b->inSignals.curSize = 0;
    }
}

// The cases of the canonical form, matrices 0-based and row by row.
struct CanonicalCase {
    // The gain and polynomials as typed, highest power first, followed by the matrices expected
    // from them.
    double gain;
    const char* numerator;
    const char* denominator;
    Dense a, b, c, d;
    // The typed gain times the first numerator coefficient over the first denominator coefficient,
    // for example 2 x 3 / 2 = 3.
    double gainAfter;
};

TEST_F(Realize, ControllableCanonicalForm) {
    // After normalization the last row of A holds the negated denominator from the constant term
    // upwards, the last element of B the gain, and C the numerator in rising powers. In the third
    // case 3 (s + 2) / (s^2 + 2s + 4) gives the row -4 -2, B = 3 and C = [2 1]. With equal degrees
    // the denominator is subtracted first: in the last case -4s^2 - 4s + 1 remains, hence C = [1
    // -4 -4].
    const CanonicalCase cases[] = {
        {2, "1", "1 1", {1, 1, {-1}}, {1, 1, {2}}, {1, 1, {1}}, {1, 1, {0}}, 2},
        // Equal degrees: the direct part goes to D, C takes the rest.
        {1, "1 0", "1 2", {1, 1, {-2}}, {1, 1, {1}}, {1, 1, {-2}}, {1, 1, {1}}, 1},
        // Leading coefficients are divided out: 2 (3s + 6) / (2 s^2 + 4 s + 8).
        {2, "3 6", "2 4 8", {2, 2, {0, 1, -4, -2}}, {2, 1, {0, 3}}, {1, 2, {2, 1}}, {1, 1, {0}}, 3},
        // Third order, equal degrees: (s^3 + 2s + 5) / (s^3 + 4s^2 + 6s + 4).
        {1, "1 0 2 5", "1 4 6 4", {3, 3, {0, 1, 0, 0, 0, 1, -4, -6, -4}}, {3, 1, {0, 0, 1}},
         {1, 3, {1, -4, -4}}, {1, 1, {1}}, 1},
    };
    for (const CanonicalCase& k : cases) {
        SCOPED_TRACE(std::string(k.numerator) + " / " + k.denominator);
        hostLog().clear();
        Node* b = make("transferFunction");
        setPolynomial(b, k.gain, k.numerator, k.denominator);
        const LinearSystemRecord* r = rec(b);
        EXPECT_EQ(dense(r->a).v, k.a.v);
        EXPECT_EQ(dense(r->b).v, k.b.v);
        EXPECT_EQ(dense(r->c).v, k.c.v);
        EXPECT_EQ(dense(r->d).v, k.d.v);
        // The element lists alone do not show the shape; C needs one column for each state.
        EXPECT_EQ(dense(r->c).cols, k.a.rows);
        EXPECT_DOUBLE_EQ(r->gain, k.gainAfter);
        EXPECT_TRUE(hostLog().messages.empty()) << hostLog().lastMessage();
    }
}

// Independent check: the realization's C (sI - A)^-1 B + D equals
// gain x N(s) / D(s) of the typed polynomials at points off the axis.
TEST_F(Realize, RealizationHasTheTypedTransferFunction) {
    struct Poly { double gain; std::vector<double> num, den; };
    const Poly cases[] = {
        {1.5, {1}, {1, 3, 2}},
        {-2, {4, -1, 0.5}, {2, 1, 3, 7}},
        {0.25, {1, 2, 3, 4, 5}, {3, -1, 4, 1, -5}},
        {3, {0.5}, {1, 0, 0, 0, 0, 0, 1}},
    };
    for (const Poly& p : cases) {
        Node* b = make("transferFunction");
        LinearSystemRecord* r = rec(b);
        r->gain = p.gain;
        // The coefficients go straight into the record, past the text parser. The lists of a new
        // block are not empty, so they are reset before appending.
        r->numerator.curSize = 0;
        for (double c : p.num) appendDList(&r->numerator, c);
        r->denominator.curSize = 0;
        for (double c : p.den) appendDList(&r->denominator, c);
        realizeTransferFunction(b);
        for (std::complex<double> s : {std::complex<double>(0.3, 0.7), {-1.1, 2.5}, {4, -0.2}}) {
            const std::complex<double> want = p.gain * polynomialAt(p.num, s) / polynomialAt(p.den, s);
            const std::complex<double> got = frequencyResponse(r, s);
            // A purely relative bound, so small responses of the higher-order cases are checked as
            // strictly as large ones.
            EXPECT_LT(std::abs(got - want), 1e-12 * std::abs(want)) << s;
        }
    }
}

TEST_F(Realize, PureGainAndDegenerateLists) {
    struct Case { double gain; const char* num; const char* den; double input, output; };
    // Constant polynomials give a system without states, where the output is the gain times the
    // input: 3 x 2 / 4 = 1.5, and 1.5 x 2 = 3. The results are exact, so they are compared with
    // EXPECT_EQ.
    const Case cases[] = {
        {3, "2", "4", 2.0, 3.0},          // gain x b / c
        {1, "0 0 3", "1", 1.0, 3.0},      // leading zeros dropped
        {1, "0", "1 1", 5.0, 0.0},        // a zero numerator: output 0, no NaN
        {2, "0 0", "2", 5.0, 0.0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.num) + " / " + k.den);
        Node* b = make("transferFunction");
        setPolynomial(b, k.gain, k.num, k.den);
        prepareSystem(b);
        SigElem e{kSigDouble, {k.input}};
        b->inSignals.curSize = 0;
        _ADDLISTMEMBER(&b->inSignals, &e);
        evaluateLinearSystem(b);
        EXPECT_EQ(output(b, 1), k.output);
        b->inSignals.curSize = 0;
    }
}

TEST_F(Realize, ZeroDenominatorIsReportedAndOutputsZero) {
    Node* b = make("transferFunction");
    setPolynomial(b, 1, "1", "0 0");
    // The message comes while the polynomials are set, before the block is prepared. Preparing and
    // evaluating must still work afterwards and give 0 rather than an infinity or NaN.
    EXPECT_TRUE(hostLog().sawMessage("Denominator of dabcd.m is zero"));
    prepareSystem(b);
    SigElem e{kSigDouble, {4.0}};
    _ADDLISTMEMBER(&b->inSignals, &e);
    evaluateLinearSystem(b);
    EXPECT_EQ(output(b, 1), 0.0);
    b->inSignals.curSize = 0;
}

TEST_F(Realize, CoefficientListsParse) {
    struct Case { const char* text; CoefficientList kind; std::vector<double> values; const char* message; };
    // Leading zeros are dropped for polynomials, but the last one stays, so "0 0 0" gives a single
    // 0. Initial values keep their zeros because each position belongs to a state. Numbers read
    // before an error remain in the list, and "1e" is refused as a whole instead of being read as
    // 1.
    const Case cases[] = {
        {"0 0 3", CoefficientList::polynomial, {3}, nullptr},
        {"0 0 0", CoefficientList::polynomial, {0}, nullptr},
        {"\t1  -2.5e1\t.5 ", CoefficientList::polynomial, {1, -25, 0.5}, nullptr},
        {"", CoefficientList::polynomial, {}, nullptr},
        {"0 1", CoefficientList::initialValues, {0, 1}, nullptr},   // kept as typed
        {"1 x 2", CoefficientList::polynomial, {1}, "Unknown number 'x 2'"},
        {"0 0 1e", CoefficientList::initialValues, {0, 0}, "Unknown number '1e'"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.text);
        hostLog().clear();
        DList l{};
        // Success is expected exactly where no message is; an empty text counts as success with an
        // empty list.
        EXPECT_EQ(parseCoefficientList(k.text, &l, k.kind), k.message == nullptr);
        EXPECT_EQ(list(l), k.values);
        if (k.message) EXPECT_EQ(hostLog().lastMessage(), k.message);
        else EXPECT_TRUE(hostLog().messages.empty());
        freeDListItems(&l);
    }
}

TEST_F(Realize, CoefficientListsFormat) {
    DList l{};
    for (double v : {0.5, -0.25, 10.5, 1e-7, 123456789.0, 0.0, -3.0}) appendDList(&l, v);
    // Numbers are written with six significant digits, without the zero before the point, and each
    // is followed by a blank. So 123456789 comes out as 1.23457e+08 and does not survive being
    // parsed again exactly.
    EXPECT_EQ(formatCoefficientList(&l, CoefficientList::polynomial), ".5 -.25 10.5 1e-07 1.23457e+08 0 -3 ");
    DList empty{};
    // An empty polynomial stands for the constant 1 and an empty list of initial values for 0.
    EXPECT_EQ(formatCoefficientList(&empty, CoefficientList::polynomial), "1");
    EXPECT_EQ(formatCoefficientList(&empty, CoefficientList::initialValues), "0 ");
    freeDListItems(&l);
}

// Gain 2 over s + 1 at step 0.05: phi = exp(-0.05), psi = 2 (1 - exp(-0.05)).
TEST_F(Realize, FirstOrderDiscretization) {
    // The third argument is the step, which prepareSystem takes over as the period of the
    // discretization.
    setRange(0, 1, 0.05);
    Node* b = make("transferFunction");
    setPolynomial(b, 2, "1", "1 1");
    prepareSystem(b);
    const LinearSystemRecord* r = rec(b);
    ASSERT_NE(r->phi, nullptr);
    EXPECT_NEAR(matGet(r->phi, 0, 0), std::exp(-0.05), 1e-15);
    // The factor 2 appears in psi because the realization puts the gain into B.
    EXPECT_NEAR(matGet(r->psi, 0, 0), 2 * (1 - std::exp(-0.05)), 1e-15);
    EXPECT_EQ(r->period, 0.05);
    // Far before the start time 0, so no update has been recorded yet.
    EXPECT_EQ(r->lastUpdate, -1e307);
}

// Cases with a closed form: a double integrator (A singular, nilpotent), a
// rotation, and a diagonal system with a large spread.
TEST_F(Realize, ZeroOrderHoldClosedForms) {
    const double t = 0.3;
    {
        // Arrays are column-major, so a[2] is row 0, column 1. Since A squared is zero, the series
        // ends early: phi = I + A t, and psi = [t^2/2, t] = [0.045, 0.3].
        const double a[] = {0, 0, 1, 0};   // x1' = x2, x2' = u
        const double bm[] = {0, 1};
        double phi[4], psi[2];
        zeroOrderHold(a, bm, 2, 1, t, phi, psi);
        EXPECT_DOUBLE_EQ(phi[0], 1);
        EXPECT_DOUBLE_EQ(phi[2], t);
        EXPECT_DOUBLE_EQ(phi[3], 1);
        // This element has no contribution from any power of A, so it must be exactly zero.
        EXPECT_EQ(phi[1], 0);
        EXPECT_NEAR(psi[0], t * t / 2, 1e-16);
        EXPECT_NEAR(psi[1], t, 1e-16);
    }
    {
        const double w = 2.0;
        const double a[] = {0, -w, w, 0};  // column-major [[0, w], [-w, 0]]
        const double bm[] = {0, 1};
        double phi[4], psi[2];
        zeroOrderHold(a, bm, 2, 1, t, phi, psi);
        EXPECT_NEAR(phi[0], std::cos(w * t), 1e-15);
        EXPECT_NEAR(phi[2], std::sin(w * t), 1e-15);
        EXPECT_NEAR(phi[1], -std::sin(w * t), 1e-15);
        // psi is the integral of phi times B over the step: the sine integrates to (1 - cos(w t))
        // / w and the cosine to sin(w t) / w.
        EXPECT_NEAR(psi[0], (1 - std::cos(w * t)) / w, 1e-15);
        EXPECT_NEAR(psi[1], std::sin(w * t) / w, 1e-15);
    }
    {
        const double lambda[] = {-0.01, -3, -40};
        double a[9] = {}, bm[3] = {1, 1, 1}, phi[9], psi[3];
        // Index i * 4 is i * 3 + i, the diagonal of a 3x3 matrix.
        for (int i = 0; i < 3; ++i) a[i * 4] = lambda[i];
        zeroOrderHold(a, bm, 3, 1, t, phi, psi);
        for (int i = 0; i < 3; ++i) {
            const double e = std::exp(lambda[i] * t);
            // The diagonal of phi runs from exp(-0.003) down to exp(-12), about 6e-6. The bound is
            // scaled by the expected value, as an absolute one would hardly test the fast mode.
            EXPECT_NEAR(phi[i * 4], e, 2e-14 * e);
            EXPECT_NEAR(psi[i], (e - 1) / lambda[i], 2e-14 * std::fabs((e - 1) / lambda[i]));
        }
    }
}

}  // namespace
}  // namespace dvx::test
