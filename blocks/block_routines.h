// Attaching the evaluation routines, run-start and end-of-run steps and
// extension-record hooks of the elementwise blocks, the signal producers and
// the signal consumers.
//
// registerBlockRoutines() does it all; installCore() (app/core_startup.h)
// calls it at start-up, and calling it again is harmless. The
// group functions are the pieces it calls, one per source file.
#pragma once

namespace dvx {

void registerBlockRoutines();

// Attaches the evaluation routines, extension-record hooks and run-start,
// store and snapshot steps of kinds 5, 6, 7, 18, 19 and 20, and the saving
// of block memories around an adaptive step's trial.
void registerStateBlockRoutines();
void registerIntegratorBlocks();        // integrator, limitedIntegrator, resetIntegrator

void registerArithmeticRoutines();      // 1/X, -X, *, /, abs, gain, pow, sign, summingJunction
void registerBooleanRoutines();         // not, and, or, xor
void registerComparisonRoutines();      // >, <, >=, <=, ==, !=
void registerNonlinearRoutines();       // deadband, int, limit, max, min, quantize, relay
void registerMergeBlock();              // merge
void registerCrossDetectRoutines();     // crossDetect, its record and run start
void registerTranscendentalRoutines();  // acos ... tanh, and the sinusoid producer
void registerVariableRoutine();         // variable
void registerProducerRoutines();        // const, slider, button, ramp, step, parabola, realTime, gaussian, noise
void registerPulseTrainRoutines();      // pulseTrain
void registerConsumerRoutines();        // display, light, stop, error, plot, stripChart, meter
void registerAnnotationBlocks();        // comment, date, scalarToVec, vecToScalar, wireLabel, wirePositioner
void registerVectorBlocks();            // the vector menu's types
void registerCompoundBlock();           // the compound block

}  // namespace dvx
