// The neuralNet block (kind 62): a trainable network built in the neural
// network kit (neurokit/neurokit.h) from the block's NeuralNetRecord.
//
// Derived from the record (by learning method):
//
//   method                  H (hidden)     O (output neurons)   T   b  kit type
//   0 Back Propagation      hiddenLayers   outputNeurons <= 64  O   1  1
//   1 BP/Momentum           hiddenLayers   outputNeurons <= 64  O   1  2
//   2 Kohonen/LVQ           0              categoryCount        1   0  4
//   3 Probabilistic         1              categoryCount        1   0  6
//   4 General Regression    1              outputNeurons <= 64  O   0  8
//
// Layer 0 is the input layer (patternInputs neurons), layers 1..H hidden
// (neuronsPerLayer each), layer H + 1 the output layer (O); link i joins
// layer i to layer i + 1. The block has T training inputs labelled "t",
// then patternInputs pattern inputs, and T outputs.
//
// Weight file (the block's text names it), written at the end of a run
// when saveAtEnd is set and read at the start of the first run of a series
// when readAtStart is set:
//
//   #pi,on,cc,hl,npl,learnRate,rate2,weightRange,save,learn,read,maxEpochs,method
//   W(0) numbers of link 0, each "%g "
//   ...
//   W(H) numbers of link H
//
// with W(0) = (pi + b) x npl when H > 0, W(i) = (npl + b) x npl for the
// hidden links, and the last link O x d, d = npl + b (H > 0) or pi + b
// (H = 0). The header line is optional when reading; a header whose
// structure (inputs, outputs, categories, hidden layers, neurons per layer,
// method) differs from the block's marks the block with a warning, and the
// weights are then read with the block's own setup.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "model/node.h"

namespace dvx {

struct NeuralNetRecord {
    std::uint8_t readAtStart;      // "Read Weights at Sim Start"
    std::uint8_t learn;            // "Learn": train at every evaluation
    std::uint8_t saveAtEnd;        // "Save Weights at Sim End"
    std::int16_t patternInputs;    // 1..64 after initialisation
    std::int16_t outputNeurons;    // back propagation, general regression
    std::int16_t categoryCount;    // Kohonen/LVQ, probabilistic
    std::int16_t hiddenLayers;     // back propagation only
    std::int16_t learningMethod;   // 0..4, see above
    std::int16_t neuronsPerLayer;
    std::int16_t netNumber;        // the kit's network, -1 while none
    double learnRate;
    double rate2;                  // momentum, neighbourhood or smoothing
    double weightRange;
    std::int16_t patternCount;     // patterns trained (methods 3, 4)
    std::int16_t maxEpochs;        // method 2
    // Run-time scratch of single-precision values (pattern, targets,
    // output slab), max(patternInputs, O) long; owned by the record.
    float* scratch;
    std::int32_t scratchSize;
    // The setup the kit's network was last built with (inputs, outputs,
    // categories, hidden layers, neurons per layer, method), valid when
    // `built` is set: the weight file is only transferred, and
    // initNeuralNetIfMissing only leaves the network alone, while the
    // record still describes it.
    std::int16_t builtSetup[6];
    std::uint8_t built;
    // The weight file to be read at the start of this run could not be
    // read: the block does not recall from the weights it has (they are
    // not the trained ones) until a run reads it.
    std::uint8_t weightsUnread;
};

constexpr int kMaxPatternInputs = 64;
constexpr int kMaxNeuralOutputs = 64;

// The record of a neuralNet block, or null.
NeuralNetRecord* neuralNetRecord(const Node* block);

// Derived quantities of the record.
int neuralHiddenLayers(const NeuralNetRecord& r);    // H
int neuralOutputNeurons(const NeuralNetRecord& r);   // O
int neuralTrainingInputs(const NeuralNetRecord& r);  // T
int neuralBias(const NeuralNetRecord& r);            // b
int neuralNetType(const NeuralNetRecord& r);         // kit type code, 0 for an unknown method
// W(i): the weights of link i (0..H) as the weight file holds them.
long neuralLinkWeights(const NeuralNetRecord& r, int link);

// Passes a kit status on: 0 returns 0; any other shows "NeuralNet:%s" with
// the status's text (Abort/Retry/Ignore) and returns the status.
int reportKitStatus(int status);
// The text of a kit status ("No errors detected." for 0), or null for a
// status without one.
const char* kitStatusText(int status);

// (Re)builds the block's network from its record and sets its connectors.
// Returns the first kit status that failed (reported), or 0.
int initNeuralNet(Node* block);
// initNeuralNet only when the block has no network yet, or when the record
// no longer describes the network it has (an older file's record changed
// the setup of the network made when the block was created).
int initNeuralNetIfMissing(Node* block);
// True when the block's network was built from the record's present setup.
bool neuralNetMatchesRecord(const NeuralNetRecord& r);

// Reads (write false) or writes the block's weight file. False when the
// file could not be opened ("Can't open file %Fs"), written, or read whole.
bool transferWeights(Node* block, bool write);
// The reading half on a file's text (`name` names the file in messages).
// False when the text does not hold every weight of the network.
bool readWeightText(Node* block, std::string_view text, const char* name);
// The writing half: the text transferWeights(block, true) writes.
std::string weightText(Node* block);

// The evaluation routine of kind 62.
void evaluateNeuralNet(Node* block);

// Registers the evaluation routine, the record hooks and the run-start and
// end-of-run steps of kind 62.
void registerNeuralNetBlock();

}  // namespace dvx
