/*
 * Sets the rules of the neural net dialog and connects its form to the block. The form is a copy:
 * loading fills it from the record and the block's name, and edits reach the block when a hook
 * stores them. The name doubles as the weight file's name, so storing the form also renames the
 * block. installNeuralNetDialogHooks must run before the dialog can use these hooks.
 */
#include "app/dialog_rules/neural_setup_rules.h"

#include <cstring>

#include "app/dialog_rules/block_dialog_hooks.h"
#include "blocks/neural_net.h"
#include "model/blocks.h"
#include "model/node.h"

namespace dvx {

const char* neuralMethodName(int method) {
    static const char* const names[kNeuralMethodCount] = {
        "Back Propagation", "BP/Momentum", "Kohonen/LVQ", "Probabilistic", "General Regression"};
    return method >= 0 && method < kNeuralMethodCount ? names[method] : nullptr;
}

NeuralSetupEnabling neuralSetupEnabling(int method) {
    // Fields are enabled by group rather than by a table. Plain back propagation keeps the
    // "Momentum:" label but has the field disabled. A number outside the known methods is treated
    // like general regression.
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
    // Learn rate, second rate, weight range, epochs, the three flags and the file name are left
    // out: a change in those alone does not ask for a rebuild.
    return a.patternInputs != b.patternInputs || a.outputNeurons != b.outputNeurons ||
           a.categoryCount != b.categoryCount || a.hiddenLayers != b.hiddenLayers ||
           a.neuronsPerLayer != b.neuronsPerLayer || a.learningMethod != b.learningMethod;
}

namespace {

std::string formFileName(const NeuralNetForm& f) {
    return std::string(f.weightFile, strnlen(f.weightFile, kWeightFileMaxChars));
}

void loadForm(Node* block, NeuralNetForm& f) {
    const NeuralNetRecord* r = neuralNetRecord(block);
    // A block without a record leaves the form as the caller passed it.
    if (!r) return;
    f.readAtStart = r->readAtStart;
    f.learn = r->learn;
    f.saveAtEnd = r->saveAtEnd;
    f.patternInputs = r->patternInputs;
    f.outputNeurons = r->outputNeurons;
    f.categoryCount = r->categoryCount;
    f.hiddenLayers = r->hiddenLayers;
    f.learningMethod = r->learningMethod;
    f.neuronsPerLayer = r->neuronsPerLayer;
    f.learnRate = r->learnRate;
    f.rate2 = r->rate2;
    f.weightRange = r->weightRange;
    f.maxEpochs = r->maxEpochs;
    // Clearing all 65 bytes first guarantees a closing zero, because at most 64 characters of the
    // name are copied and no terminator comes with them.
    std::memset(f.weightFile, 0, sizeof f.weightFile);
    if (block->name) std::memcpy(f.weightFile, block->name, strnlen(block->name, kWeightFileMaxChars));
}

void storeForm(Node* block, const NeuralNetForm& f) {
    NeuralNetRecord* r = neuralNetRecord(block);
    if (!r) return;
    r->readAtStart = f.readAtStart;
    r->learn = f.learn;
    r->saveAtEnd = f.saveAtEnd;
    r->patternInputs = f.patternInputs;
    r->outputNeurons = f.outputNeurons;
    r->categoryCount = f.categoryCount;
    r->hiddenLayers = f.hiddenLayers;
    r->learningMethod = f.learningMethod;
    r->neuronsPerLayer = f.neuronsPerLayer;
    r->learnRate = f.learnRate;
    r->rate2 = f.rate2;
    r->weightRange = f.weightRange;
    r->maxEpochs = f.maxEpochs;
    setBlockName(block, formFileName(f).c_str());
}

}  // namespace

void installNeuralNetDialogHooks() {
    NeuralNetDialogHooks& hooks = blockDialogHooks().neuralNet;
    hooks.load = loadForm;
    hooks.store = [](Node* block, const NeuralNetForm& form, bool rebuild) {
        // Storing has to come first: the rebuild receives just the block, so the new sizes must
        // already be in its record.
        storeForm(block, form);
        if (rebuild) initNeuralNet(block);
    };
    hooks.reset = [](Node* block, const NeuralNetForm& form) {
        storeForm(block, form);
        initNeuralNet(block);
    };
    // The weights go into the block's network as it is; the file named in
    // the form is read without taking the form's other fields (the dialog
    // may still be cancelled).
    hooks.readWeights = [](Node* block, const NeuralNetForm& form) {
        // Puts the old name back when the hook returns, also if the read throws. The name is saved
        // as a string of its own before the block is renamed; a block without a name ends up with
        // an empty one.
        struct KeepName {
            Node* block;
            std::string name;
            ~KeepName() { setBlockName(block, name.c_str()); }
        } keep{block, block->name ? block->name : ""};
        // transferWeights is given no file name, so the form's file is lent to the block as its
        // name for the length of the call.
        setBlockName(block, formFileName(form).c_str());
        transferWeights(block, false);
    };
}

}  // namespace dvx
