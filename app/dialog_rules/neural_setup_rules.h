// The neural net setup form: the fields the dialog edits (in the order of
// the block's settings record) and the rules that the learning method sets.
#pragma once

#include <cstdint>
#include <string>

namespace dvx {

enum NeuralMethod : int {
    kNeuralBackPropagation = 0,
    kNeuralBpMomentum = 1,
    kNeuralKohonenLvq = 2,
    kNeuralProbabilistic = 3,
    kNeuralGeneralRegression = 4,
};

constexpr int kNeuralMethodCount = 5;
constexpr int kWeightFileMaxChars = 64;

// The form edited by the dialog, filled from and stored into the block by
// the neural net module's hooks.
struct NeuralNetForm {
    std::uint8_t readAtStart = 0;
    std::uint8_t learn = 0;
    std::uint8_t saveAtEnd = 0;
    std::int16_t patternInputs = 1;
    std::int16_t outputNeurons = 1;
    std::int16_t categoryCount = 0;
    std::int16_t hiddenLayers = 0;
    std::int16_t learningMethod = kNeuralBackPropagation;
    std::int16_t neuronsPerLayer = 0;
    double learnRate = 0.5;
    double rate2 = 0.0;
    double weightRange = 0.5;
    std::int16_t maxEpochs = 0;
    char weightFile[kWeightFileMaxChars + 1] = {};
};

struct NeuralSetupEnabling {
    const char* rate2Label;     // "Momentum:", "Neighborhood:", "Smoothing:"
    bool rate2;
    bool outputs;
    bool categories;
    bool hiddenLayers;
    int shownHiddenLayers;      // the value shown while "Hidden Layers:" is disabled
    bool neuronsPerLayer;
    bool learnRate;
    bool maxEpochs;
};

const char* neuralMethodName(int method);
NeuralSetupEnabling neuralSetupEnabling(int method);

// True when OK must rebuild the network: inputs, outputs, categories,
// hidden layers, neurons per layer or the method changed.
bool neuralSetupNeedsRebuild(const NeuralNetForm& before, const NeuralNetForm& after);

// Fills blockDialogHooks().neuralNet: the form is loaded from and stored
// into the block's NeuralNetRecord and its text (the weight file), "Reset"
// and a changed setup rebuild the network, "Read" reads the weight file.
void installNeuralNetDialogHooks();

}  // namespace dvx
