// Fixture of the implicit solver and optimizer tests: the engine fixture
// with the solver's and the optimizer's state fresh, and small builders for
// the diagrams the tests solve (constants, gains, signed sums, products).
#pragma once

#include <cmath>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "engine/engine_fixture.h"
#include "engine/implicit_solver.h"
#include "engine/optimization_settings.h"

namespace dvx::test {

class SolverTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        resetImplicitSolverForTests();
        resetOptimizationSettingsForTests();
        installImplicitSolver();
    }
    void TearDown() override {
        resetImplicitSolverForTests();
        resetOptimizationSettingsForTests();
        EngineTest::TearDown();
    }

    static Node* constant(double value) {
        Node* c = make("const");
        setParam(c, 0, value);
        return c;
    }
    static Node* gain(Node* from, double k) {
        Node* g = make("gain");
        setParam(g, 0, k);
        wire(from, g);
        return g;
    }
    // A summing junction of the given sources, each with its sign.
    static Node* sum(std::initializer_list<std::pair<Node*, char>> terms) {
        Node* s = make("summingJunction", static_cast<int>(terms.size()), 1);
        int port = 1;
        for (const auto& [from, sign] : terms) {
            wire(from, s, port);
            if (sign == '-') inputWart(s, port)->label = '-';
            ++port;
        }
        return s;
    }
    static Node* product(std::initializer_list<Node*> factors) {
        Node* p = make("*", static_cast<int>(factors.size()), 1);
        int port = 1;
        for (Node* f : factors) wire(f, p, port++);
        return p;
    }
    static Node* unknownFrom(double start) {
        Node* u = make("unknown");
        wire(constant(start), u);
        return u;
    }
    static Node* constraintOf(Node* from) {
        Node* c = make("constraint");
        wire(from, c);
        return c;
    }
    // A cos block reading its own output: an algebraic loop broken by the
    // cos block itself, which becomes an unknown of the solver.
    static Node* cosLoop() {
        Node* c = make("cos");
        wire(c, c);
        wire(c, make("cost"));
        return c;
    }
    static void useSolver(int method, int iterations, double tolerance) {
        SimSettings& s = simSettings();
        s.implicitMethod = method;
        s.implicitMaxIterations = iterations;
        s.implicitTolerance = tolerance;
    }
    static int go() { return runAtRecoveryPoint([] { goCommand(); }); }
    static int messagesWith(const std::string& fragment) {
        int n = 0;
        for (const auto& m : hostLog().messages) n += m.text.find(fragment) != std::string::npos;
        return n;
    }
};

}  // namespace dvx::test
