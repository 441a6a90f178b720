// Linear system blocks: transferFunction (kind 72, single input and output,
// given by gain, numerator and denominator or by a matrix file) and
// stateSpace (kind 73, several inputs and outputs, matrices from a file).
// Both keep one LinearSystemRecord and run through one evaluation routine:
//
//   x' = A x + B u,  y = C x + D u        (n states, m inputs, p outputs)
//
// A continuous system is discretized at run start for the simulation step T
// with a zero-order hold, x := phi x + psi u with phi = exp(A T) and psi =
// the integral of exp(A s) ds over 0..T times B; a discrete system uses A
// and B directly as its difference equation, once per its own dT. Either
// way the block acts once per T: an evaluation less than 0.999 T after the
// last update leaves the outputs as they are. The output uses the state
// before the update.
//
// In analysis mode (_SETANALYZEMODE(1), switched on by the linearization
// exports and off at every run start) each evaluation updates and writes the
// continuous derivative A x + B u into xDot instead of stepping.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "dravex.h"
#include "model/node.h"

namespace dvx {

// LinearSystemRecord::flags
constexpr std::uint8_t kLinearFromFile = 0x01;   // matrices from the named file
constexpr std::uint8_t kLinearDiscrete = 0x02;

// The text a new block gets: the name of its matrix file.
constexpr const char* kDefaultSystemFileName = "dabcd.m";
// The most states a system may have: the discretization at run start works
// on a 2n x 2n matrix (at 500 states about ten seconds).
constexpr int kMaxLinearStates = 500;

// The dT a discrete system gets when it has none yet.
constexpr double kDefaultSampleTime = 0.1;

struct LinearSystemRecord {
    std::uint8_t flags;
    double gain;                 // 1 for a new block
    DList numerator;             // highest power first; (1) for a new block
    DList denominator;           // highest power first; (1) for a new block
    DList initialValue;          // x1 first; a new block has one value, 0
    Matrix* a;                   // n x n; null when the system has no state
    Matrix* b;                   // n x m
    Matrix* c;                   // p x n
    Matrix* d;                   // p x m
    double* x;                   // state, n values (run time)
    double* xDot;                // derivative, n values (analysis mode)
    double* work;                // n + p + m scratch values for a step
    int stateCount;              // n of x, xDot (0 when not prepared)
    double period;               // T: the step (continuous) or sampleTime
    double sampleTime;           // dT of a discrete system
    double lastUpdate;           // time of the last update
    Matrix* phi;                 // n x n, continuous systems
    Matrix* psi;                 // n x m, continuous systems
    std::int64_t fileStamp;      // modification time of the file when read
    bool zeroOutput;             // a zero numerator or denominator: output 0
    bool connectorsPending;      // a file read during a run changed m or p
};

// The block's record, or null when `block` is not a linear system block.
LinearSystemRecord* linearSystemRecord(const Node* block);
bool isLinearSystemKind(int kind);

// System sizes: n, m, p (0 when the matrix is absent).
int linearStateCount(const LinearSystemRecord* r);
int linearInputCount(const LinearSystemRecord* r);
int linearOutputCount(const LinearSystemRecord* r);

// Normalizes gain, numerator and denominator and builds A, B, C, D in
// controllable canonical form; a denominator of one coefficient leaves the
// system without state (a pure gain). Shows "Denominator of %s is zero"
// for a denominator of only zeros, and "%s has %d states; at most %d are
// supported" for a denominator of more than kMaxLinearStates + 1
// coefficients (the block then outputs 0).
void realizeTransferFunction(Node* block);

// Reads the block's matrix file (its text) into A, B, C, D, pads them to
// consistent sizes, and then either converts a single-input single-output
// system whose connector counts already match to polynomial form, or gives
// the block one input per column of D and one output per row. False, with
// the old matrices kept, when the file could not be used (also for more
// than kMaxLinearStates states: "%s has %d states; at most %d are
// supported").
bool loadSystemFile(Node* block);
// Gives the block one input per column of D and one output per row (outside
// a run; loadSystemFile defers this to the run's end when a run is active).
void matchConnectorsToSystem(Node* block);

// Run start: state, initial value and the discretization.
void prepareSystem(Node* block);

// The evaluation routine of both kinds.
void evaluateLinearSystem(Node* block);

// Analysis mode of every linear block.
void setLinearAnalysisMode(bool on);
bool linearAnalysisMode();

// Snap States: the current state becomes the initial value list.
void snapLinearState(Node* block);

// Coefficient lists as typed and as written to files.
enum class CoefficientList { polynomial, initialValues };
// Parses numbers separated by blanks or tabs into `list` (replacing it). A
// polynomial loses its leading zeros (only zeros: the single value 0);
// initial values are kept as typed. A text that is not a number stops the
// parsing with "Unknown number '%s'" (the rest of the text); the values
// before it remain. Returns false when that happened.
bool parseCoefficientList(std::string_view text, DList* list, CoefficientList kind);
// Every value as floatToString writes it (model/util/number_text.h), each
// followed by one blank; an empty polynomial is "1", an
// empty initial-value list "0".
std::string formatCoefficientList(const DList* list, CoefficientList kind);

// File modification time in nanoseconds, or -1 when the file is missing.
std::int64_t systemFileStamp(const char* name);

void registerLinearSystemRoutines();

}  // namespace dvx
