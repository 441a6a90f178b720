// The forms of an embedded model for the blocks that keep memory between
// evaluations: unit delays, time delays, sample-and-hold, crossing
// detectors, linear systems (transfer function and state space), reset
// integrators, and the import and map blocks with their data file's table.
//
// Each block's memory lives in the model record (sizes fixed at
// generation), its fixed data (matrices, data file tables, delay line
// capacities) in read-only tables, and its settable parameters in the
// record's parameter array; the helpers step each block as its simulator
// routine does, with the same operations in the same order:
//
//   unit delay       latches on the clock in the recording pass at most once
//                    per 0.49 step; the sample is stored after the pass
//   time delay       a ring of "Max Buffer Size" (2..8191) samples sampled
//                    every c steps, laid out again when the delay changes
//   sample-and-hold  follows the input while the clock's logic value is on
//   crossing         samples once time has moved on by 1 % of a step
//   linear system    y := C x + D u, x := F x + G u once per period (0.999
//                    rule); F, G = Phi, Psi (continuous) or A, B (discrete)
//   reset integrator the reset rule in every state pass (state := input 3,
//                    the first stage from the derivative) and after the
//                    clamp pass of a diagram with limited integrators
//   import, map      the file's columns (a 2-D map: its table) embedded at
//                    generation, interpolated as the blocks do
//
// The generator (code_generator.cpp) writes the blocks' expressions as it
// writes them for a generated program; the macros here turn those calls
// into calls on the model `m`.
#pragma once

#include <array>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace dvx {

struct Node;
struct ExecutionLists;
struct BlockType;

// Whether an embedded model has a form for the block.
bool embeddable(const Node* b);

// Whether the generated program computes the blocks of a catalogue type as
// the simulator does (with the run-time library), and whether an embedded
// model does. Annotations, displays without a view and the optimizer's
// parameter and cost blocks count: they are written as nothing or as their
// value. Without a form: the implicit solver's unknowns and constraints,
// the random generators, the real-time input and output blocks (a run
// without a driver stops at its start), DDE, vector, neural-net, add-on and
// user-function blocks; an embedded model also has none for realTime (the
// wall clock).
bool programForm(const BlockType& type);
bool embeddedForm(const BlockType& type);

class EmbeddedStateForms {
public:
    // The slot of parameter k of a block in the model's parameter array
    // (registered on first use).
    using ParamSlot = std::function<int(Node*, int)>;

    explicit EmbeddedStateForms(std::string name) : name_(std::move(name)) {}

    // Gives the blocks of the lists their indices (in `indices`, read by the
    // expressions), reads the linear systems' matrices and the data files'
    // tables as a run start does, and registers the settable parameters.
    // Returns the blocks that cannot be embedded, with the reason.
    std::vector<std::string> prepare(ExecutionLists& lists, const ParamSlot& param,
                                     std::map<const Node*, int>& indices);

    // Members of the model record.
    std::string recordFields() const;
    // Macros, read-only tables and helpers, after the common prelude: those
    // of the forms the evaluation text `functions` calls (a block whose
    // output nothing reads is never called, and C warns of unused code).
    std::string source(const std::string& functions) const;
    // Statements of the run start (with `m`), before the first pass.
    std::string startStatements() const;
    // Whether a reset integrator is among the states.
    bool hasResets() const { return resets_; }

private:
    struct Delay {
        int capacity;
        int initialSlot;
    };
    struct Linear {
        int n = 0, inputs = 0, outputs = 1;
        bool hasA = false, zeroOutput = false;
        double period = 0, gain = 1;
        std::vector<double> c, d, f, g, x0;
    };
    struct Table {
        bool import = false, twoD = false;
        int rows = 0, columns = 0, outputs = 0, timeColumn = -1, last = 0;
        double start = 0, interval = 0;
        std::vector<double> values;   // column-major, rows x columns
    };

    std::string name_;
    int states_ = 0;
    bool resets_ = false;
    std::vector<std::array<int, 3>> resetSources_;   // per state: see prepare
    std::vector<int> unitDelaySlots_;
    std::vector<int> holdSlots_;
    std::vector<Delay> delays_;
    std::vector<Linear> linear_;
    std::vector<Table> tables_;
    std::vector<int> crossSlots_;
};

}  // namespace dvx
