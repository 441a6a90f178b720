#include "app/dialog_rules/neural_setup_rules.h"

namespace dvx {

const char* neuralMethodName(int method) {
    static const char* const names[kNeuralMethodCount] = {
        "Back Propagation", "BP/Momentum", "Kohonen/LVQ", "Probabilistic", "General Regression"};
    return method >= 0 && method < kNeuralMethodCount ? names[method] : nullptr;
}

NeuralSetupEnabling neuralSetupEnabling(int method) {
    const bool backProp = method == kNeuralBackPropagation || method == kNeuralBpMomentum;
    const bool categorised = method == kNeuralKohonenLvq || method == kNeuralProbabilistic;
    NeuralSetupEnabling e{};
    e.rate2Label = backProp ? "Momentum:" : method == kNeuralKohonenLvq ? "Neighborhood:" : "Smoothing:";
    e.rate2 = method != kNeuralBackPropagation;
    e.outputs = !categorised;
    e.categories = categorised;
    e.hiddenLayers = backProp;
    e.shownHiddenLayers = method == kNeuralKohonenLvq ? 0 : 1;
    e.neuronsPerLayer = method != kNeuralKohonenLvq;
    e.learnRate = backProp || method == kNeuralKohonenLvq;
    e.maxEpochs = method == kNeuralKohonenLvq;
    return e;
}

bool neuralSetupNeedsRebuild(const NeuralNetForm& a, const NeuralNetForm& b) {
    return a.patternInputs != b.patternInputs || a.outputNeurons != b.outputNeurons ||
           a.categoryCount != b.categoryCount || a.hiddenLayers != b.hiddenLayers ||
           a.neuronsPerLayer != b.neuronsPerLayer || a.learningMethod != b.learningMethod;
}

}  // namespace dvx
