// The C code generator: translates the current diagram into one C source
// file that, compiled with the run-time library (codegen/runtime/cgen.h and
// cgen.c), simulates the diagram without the program.
//
// The generator does not evaluate the diagram: it orders it (the lists of
// engine/execution_lists.h) and writes every block as a C expression or
// statement in execution order, with the state blocks, delays, data files
// and linear systems turned into initialised arrays and tables:
//
//   header       "/*** Dravex Automatic Code Generator ***/", the diagram's
//                file name and the date, #include "math.h" and "cgen.h"
//   data         derivIn, integOut0, integOut1 (state initial values),
//                integOut, integLimit, delayOut/delayIn, tdBuf<i> and
//                timeDelayInfo, SHBuf, importBuf (export blocks first),
//                the linear blocks' MATRIX statics and xferFunInfo,
//                "double T,Zed;"
//   step function named after the output file: declarations and
//                assignments of the blocks that need a variable of their
//                own, the output blocks' statements, the derivatives, the
//                reset integrators and the unit-delay latches
//   limitIntegOutput, main (simInit, data-file init, startSim, close)
//
// Naming: cIdentifier (letters and digits kept, anything else "_", a
// leading "_" before a digit, at most 63 characters); a block's varName
// is integOut[ID] for the integrators, SHBuf[i] for sample-and-hold, the
// caption for const blocks, cIdentifier of the caption (with "_<parent
// id>" for a local ":" name) for variables, "t<id>" otherwise. A block
// gets a variable of its own when it is a unit delay or a variable, or when
// it is not an integrator nor a sample-and-hold and its first output feeds
// more than one input (compound tabs counted through, unit delay and
// sample-and-hold inputs counting 2); otherwise its expression is written
// inline where it is read.
//
// A discrete linear block writes its A and B in place of Phi and Psi (the
// run-time library steps both kinds with the same x := Phi x + Psi u).
#pragma once

#include <string>
#include <vector>

namespace dvx {

// C identifier of a text.
std::string cIdentifier(const std::string& text);
// A value as a C double constant: "%g", with "." appended when the text
// has neither "." nor "e".
std::string cNumber(double value);

// The whole file for the output file name `outputName` (its name, less the
// last two characters, names the step function). Orders the diagram first;
// a block without an evaluation routine unwinds to the recovery point with
// "Missing function for block %s".
std::string generatedCode(const std::string& outputName);

// Writes generatedCode(outputName) to the file `path` (`outputName` when
// empty). False, with "Can not create %s", when the file cannot be written.
bool generateCode(const std::string& outputName, const std::string& path = "");

// The step function's name for an output file: cIdentifier of the name less
// its last two characters ("my model.c" gives my_model); a name the
// generated C already uses (main, sin, a table, a keyword) gets "_step"
// appended, with a message saying so.
std::string stepFunctionName(const std::string& outputName);

// An embedded model: the diagram as C99 for inside another program, every
// external symbol prefixed by the model's name (a C identifier). The model
// record holds all state, so the code is reentrant and allocates nothing;
// parameters are read from the record and can be set between runs.
struct EmbeddedModel {
    std::string header;                    // NAME.h
    std::string source;                    // NAME.c
    std::vector<std::string> outputNames;  // the export blocks' inputs: BLOCK.K
    std::vector<std::string> paramNames;   // as --set names them: BLOCK or BLOCK.K
    std::vector<std::string> refused;      // blocks with no embedded form (then nothing else is set)
};
// Orders the diagram and writes its embedded model named `name`.
EmbeddedModel generateEmbeddedModel(const std::string& name);

}  // namespace dvx
