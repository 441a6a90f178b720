// The bundled examples are diagrams written by this writer: each test
// builds one, checks that examples/<name>.dvx holds exactly what the writer
// produces for it (DRAVEX_WRITE_EXAMPLES=1 rewrites the file instead) and
// that it opens and saves back unchanged.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "blocks/data_file.h"
#include "engine/optimization_settings.h"
#include "engine/sim_settings.h"
#include "file_test_support.h"
#include "files/diagram_font.h"
#include "files/diagram_reader.h"
#include "model/edit.h"
#include "files/diagram_writer.h"
#include "model/blocks.h"
#include "model/catalogue/catalogue.h"
#include "model/connect.h"
#include "model/extensions.h"
#include "model/model_state.h"

namespace dvx {
namespace {

// Port numbers count from 1 and the tab lists from 0, so port 1 is items[0]. The port is not
// checked against the list, so a tab has to exist before it is asked for.
Wart* in(const Node* b, int port) { return static_cast<Wart*>(b->inputs.items[port - 1]); }
Wart* out(const Node* b, int port) { return static_cast<Wart*>(b->outputs.items[port - 1]); }

// A test sets the run settings, places blocks on the grid, wires them by port number and ends with
// checkExample. That call has to come last: it compares the diagram as it stands and then clears
// it, so block pointers held by the test are not to be used afterwards.
class ExampleDiagrams : public test::FileTest {
protected:
    // Positions are in grid cells, not pixels. The set values of a block begin at
    // params[paramCount], so {5, 0.5} goes to params[paramCount] and params[paramCount + 1]; pass
    // no more than paramCount values. Values left out stay as createBlockOfType made them.
    Node* place(const char* type, int gx, int gy, std::initializer_list<double> values = {}) {
        const BlockType* t = findBlockType(type);
        Node* b = createBlockOfType(t, gx * gridCellWidth(), gy * gridCellHeight());
        int i = 0;
        for (double v : values) b->params[t->paramCount + i++] = v;
        return b;
    }
    // Only the right and bottom edges move, so the upper left corner stays at the given cell and
    // the plot covers 40 by 24 cells from there.
    Node* plot(int gx, int gy) {
        Node* p = place("plot", gx, gy);
        p->rect.right = static_cast<std::int16_t>(p->rect.left + 40 * gridCellWidth());
        p->rect.bottom = static_cast<std::int16_t>(p->rect.top + 24 * gridCellHeight());
        return p;
    }
    // A failed ASSERT leaves only this helper, not the calling test: the failure is recorded and
    // the test goes on without that wire.
    void wire(Node* from, int fromPort, Node* to, int toPort) {
        ASSERT_EQ(connectWarts(out(from, fromPort), in(to, toPort)), 1);
    }
    // The text is taken before the file is touched, so in rewrite mode the comparison also shows
    // that saveDiagram puts the same bytes on disk as saved() returns.
    void checkExample(const char* name) {
        const std::string path = std::string(DRAVEX_SOURCE_DIR) + "/examples/" + name;
        const std::string text = saved();
        // Nothing but the exact value 1 turns rewriting on. The null test comes first because
        // std::string must not be built from a null pointer.
        if (const char* w = std::getenv("DRAVEX_WRITE_EXAMPLES"); w && std::string(w) == "1") {
            ASSERT_TRUE(saveDiagram(path.c_str()));
        }
        // Binary mode keeps the line ends as stored, since the comparison is byte for byte.
        std::ifstream f(path, std::ios::binary);
        ASSERT_TRUE(f) << path;
        const std::string stored((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
        EXPECT_EQ(stored, text) << name << " is out of date; rerun with DRAVEX_WRITE_EXAMPLES=1";
        // The model is emptied first, so the second save can show only what came out of the file.
        clearDiagram();
        ASSERT_EQ(loadDiagram(path.c_str(), false), 1);
        EXPECT_EQ(saved(), stored);
    }
};

// x'' = -2 zeta w x' - w^2 x + u, released from x = 1.
TEST_F(ExampleDiagrams, DampedOscillator) {
    simSettings().endTime = 20;
    simSettings().stepSize = 0.01;
    simSettings().method = kMethodRK4;
    Node* force = place("step", 2, 1, {5, 0.5});
    Node* sum = place("summingJunction", 20, 4);
    // The summer needs three inputs here; the third must be added before in(sum, 3) can reach it.
    addInputConnector(sum);
    // The label '-' makes an input subtract. With the gains below the summer yields x'' = u - 0.4
    // x' - 4 x, so w = 2 and zeta = 0.4 / (2 * 2) = 0.1.
    in(sum, 2)->label = '-';
    in(sum, 3)->label = '-';
    Node* velocity = place("integrator", 34, 6, {0, 0});
    // The first value is the starting state: position begins at 1, velocity above at 0.
    Node* position = place("integrator", 46, 3, {1, 0});
    Node* damping = place("gain", 8, 13, {0.4});
    Node* stiffness = place("gain", 34, 17, {4});
    // The feedback gains face back toward the summer.
    rotateBlock(damping);
    rotateBlock(stiffness);
    Node* chart = plot(58, 2);
    setBlockName(chart, "Damped oscillator");
    wire(force, 1, sum, 1);
    wire(damping, 1, sum, 2);
    wire(stiffness, 1, sum, 3);
    wire(sum, 1, velocity, 1);
    wire(velocity, 1, position, 1);
    wire(velocity, 1, damping, 1);
    wire(position, 1, stiffness, 1);
    wire(position, 1, chart, 1);
    wire(velocity, 1, chart, 2);
    // A batch run leaves position and velocity in oscillator.dat, beside
    // the diagram.
    Node* record = place("export", 58, 28);
    setBlockName(record, "oscillator.dat");
    // 20 / 0.01 = 2000 steps, and one more point for the start.
    dataFileRecord(record)->maxDataPoints = 2001;   // every step of the run
    wire(position, 1, record, 1);
    wire(velocity, 1, record, 2);
    wire(force, 1, record, 3);
    checkExample("oscillator.dvx");
}

// Tank level h' = (q_in - k h) / A with a proportional controller and a
// limited valve.
TEST_F(ExampleDiagrams, ControlledTankLevel) {
    simSettings().endTime = 100;
    simSettings().stepSize = 0.1;
    Node* setpoint = place("const", 2, 4, {2});
    Node* error = place("summingJunction", 14, 8);
    in(error, 2)->label = '-';
    // At the start the error is 2 - 0 = 2 and the controller asks for 3 * 2 = 6, which the valve
    // cuts to its upper limit of 5.
    Node* controller = place("gain", 28, 14, {3});
    Node* valve = place("limit", 38, 14, {0, 5});
    // Here k = 0.5, and the area gain of 0.25 is 1 / A, so A = 4. The level settles where 3 (2 -
    // h) = 0.5 h, at h = 6 / 3.5 or about 1.71: a proportional controller alone stays short of the
    // setpoint of 2.
    Node* outflow = place("gain", 38, 21, {0.5});
    Node* balance = place("summingJunction", 48, 14);
    in(balance, 2)->label = '-';
    Node* area = place("gain", 58, 15, {0.25});
    Node* level = place("integrator", 68, 15, {0, 0});
    setBlockName(level, "level");
    Node* chart = plot(80, 2);
    setBlockName(chart, "Tank level");
    wire(setpoint, 1, error, 1);
    wire(level, 1, error, 2);
    wire(error, 1, controller, 1);
    wire(controller, 1, valve, 1);
    wire(valve, 1, balance, 1);
    wire(outflow, 1, balance, 2);
    wire(balance, 1, area, 1);
    wire(area, 1, level, 1);
    wire(level, 1, outflow, 1);
    wire(level, 1, chart, 1);
    wire(setpoint, 1, chart, 2);
    checkExample("tank.dvx");
}

// A first-order lag packed in a compound block, driven by a sinusoid.
TEST_F(ExampleDiagrams, CompoundModel) {
    simSettings().endTime = 10;
    Node* source = place("sinusoid", 2, 10);
    // The tab counts are given outright, one input and one output; both are linked to the members
    // further down.
    Node* lag = createBlock(&compoundBlockType(), 16 * gridCellWidth(), 4 * gridCellHeight(), 1, 1);
    setBlockName(lag, "first order lag");
    sizeBlock(lag);
    // Switched off while the three members are created, because the loop below enters them into
    // the compound by hand. It is on again before the plot, which belongs outside the compound, is
    // placed.
    modelState().levelMembershipEnabled = false;
    Node* sum = place("summingJunction", 8, 4);
    in(sum, 2)->label = '-';
    Node* rate = place("gain", 20, 10, {2});
    Node* state = place("integrator", 32, 10, {0, 0});
    modelState().levelMembershipEnabled = true;
    // Membership is held in three places that have to agree: the parent pointer, the kNodeMember
    // flag and the compound's member list.
    for (Node* m : {sum, rate, state}) {
        m->parent = lag;
        m->flags |= kNodeMember;
        _ADDLISTMEMBER(compoundMembers(lag), m);
    }
    // The compound's own input is the source for the member inside, so this joins an input to an
    // input; the output side likewise joins an output to an output. Inside, y' = 2 (u - y), a lag
    // with gain 1 and time constant 0.5.
    linkWire(in(lag, 1), in(sum, 1));
    wire(sum, 1, rate, 1);
    wire(rate, 1, state, 1);
    wire(state, 1, sum, 2);
    linkWire(out(state, 1), out(lag, 1));
    Node* chart = plot(36, 2);
    wire(source, 1, lag, 1);
    connectWarts(out(lag, 1), in(chart, 1));
    wire(source, 1, chart, 2);
    checkExample("compound_model.dvx");
}

// The gain K and time constant T of a first-order lag, fitted to the step
// response in lag_step.dat (K = 2, T = 0.5): run with --optimize. The cost
// is the integral of the squared distance; the export keeps the model's
// response beside the data.
TEST_F(ExampleDiagrams, LagFit) {
    SimSettings& sim = simSettings();
    sim.endTime = 2;
    sim.stepSize = 0.01;
    sim.method = kMethodRK4;
    OptimizationSettings& opt = optimizationSettings();
    opt.tolerance = 1e-9;
    opt.iterationLimit = 100;
    opt.methodCode = kOptimizePowell;
    Node* step = place("const", 2, 4, {1});
    // Constants of 1 feed both unknowns, away from the K = 2 and T = 0.5 the data was made with,
    // so the fit has some way to go.
    Node* startK = place("const", 2, 10, {1});
    Node* gainK = place("parameterUnknown", 10, 10, {1, 0});
    setBlockName(gainK, "K");
    Node* startT = place("const", 2, 16, {1});
    Node* timeT = place("parameterUnknown", 10, 16, {2, 0});
    setBlockName(timeT, "T");
    // Drive is K times the unit step. The error K - y is then multiplied by 1 / T, which gives y'
    // = (K - y) / T; at the fitted values that is (2 - y) / 0.5.
    Node* drive = place("*", 18, 6);
    Node* error = place("summingJunction", 26, 6);
    in(error, 2)->label = '-';
    Node* inverse = place("1/X", 18, 16);
    Node* rate = place("*", 36, 12);
    Node* lag = place("integrator", 44, 13, {0, 0});
    setBlockName(lag, "y");
    // Import has no input and one output, and the export below two inputs and no output, so both
    // are created with explicit tab counts instead of through place.
    Node* data = createBlock(findBlockType("import"), 42 * gridCellWidth(), 16 * gridCellHeight(), 0, 1);
    setBlockName(data, "lag_step.dat");
    Node* distance = place("summingJunction", 58, 13);
    in(distance, 2)->label = '-';
    // Both inputs take the same distance, so the product is its square: a miss of -0.1 counts
    // 0.01, and misses of opposite sign cannot cancel in the integral.
    Node* square = place("*", 68, 13);
    Node* total = place("integrator", 78, 14, {0, 0});
    Node* cost = place("cost", 88, 14);
    Node* file = createBlock(findBlockType("export"), 60 * gridCellWidth(), 20 * gridCellHeight(), 2, 0);
    setBlockName(file, "lag_fit.dat");
    wire(startK, 1, gainK, 1);
    wire(startT, 1, timeT, 1);
    wire(step, 1, drive, 1);
    wire(gainK, 1, drive, 2);
    wire(drive, 1, error, 1);
    wire(lag, 1, error, 2);
    wire(timeT, 1, inverse, 1);
    wire(error, 1, rate, 1);
    wire(inverse, 1, rate, 2);
    wire(rate, 1, lag, 1);
    wire(lag, 1, distance, 1);
    wire(data, 1, distance, 2);
    wire(distance, 1, square, 1);
    wire(distance, 1, square, 2);
    wire(square, 1, total, 1);
    wire(total, 1, cost, 1);
    wire(lag, 1, file, 1);
    wire(data, 1, file, 2);
    checkExample("lag_fit.dvx");
}

}  // namespace
}  // namespace dvx
