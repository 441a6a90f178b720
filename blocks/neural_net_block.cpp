// The neuralNet block: its record's life, building the network in the kit,
// kit status reports, the evaluation routine of the five learning methods
// and the run-start and end-of-run steps (weight file).
#include <cstdio>
#include <cstring>

#include "blocks/neural_net.h"
#include "dravex.h"
#include "dravex_engine.h"
#include "engine/engine_hooks.h"
#include "engine/read_input.h"
#include "engine/run_state.h"
#include "engine/system_variables.h"
#include "model/blocks.h"
#include "model/catalogue/block_behavior.h"
#include "model/catalogue/block_type.h"
#include "model/catalogue/catalogue.h"
#include "model/extensions.h"
#include "model/signal_record.h"
#include "model/util/host.h"
#include "neurokit/neurokit.h"

namespace dvx {

namespace {

enum Method : int { kBackProp = 0, kBpMomentum = 1, kLvq = 2, kPnn = 3, kGrnn = 4 };

// Slab numbers are layer numbers. kHiddenSlab is simply layer 1: for Kohonen/LVQ, which has no
// hidden layer, that is the output layer, and evaluateLvq uses it so.
constexpr std::int16_t kInputSlab = 0;
constexpr std::int16_t kHiddenSlab = 1;
constexpr std::int16_t kOutputSlab = 2;

// Indexed by kit status, so the order matters. The null entry stands for status 21, which has no
// text, and keeps the later texts at their own numbers.
const char* const kStatusTexts[] = {
    "No errors detected.",
    "Not enough global memory was available for the request.",
    "Unknown network type.",
    "Invalid network number.",
    "Network is already in use.",
    "Network is not in use.",
    "Invalid slab type (layer).",
    "Invalid slab number.",
    "Slab is already in use.",
    "Slab is not in use.",
    "At least one neuron must be specified in every slab.",
    "All of a slab's links must be killed before the slab can be killed.",
    "Invalid link number.",
    "Slab already has maximum number of links to it.",
    "Link is already in use.",
    "Link is not in use.",
    "Network was not the right type for the function requested.",
    "No slabs are linked TO the specified slab.",
    "Evaluation function may only be requested for an Output layer slab.",
    "Invalid from neuron index passed to GetWeight or Putweight.",
    "Invalid to neuron index passed to GetWeight or Putweight.",
    nullptr,
    "Unknown math type specified in SetMath.",
    "Neighborhood for Lvq must be >= 0.",
    "Bad neuron number passed to GetNeuron or PutNeuron.",
    "I/O error opening or reading NeuroShell .NET file.",
    "Not enough memory on NeuroBoard for requested operation.",
    "Problems reading NeuroBoard .CDE initialization file.",
    "No more than 10 NeuroBoards may be used at once.",
    "The NeuroBoard is not reponding to commands (Check the address).",
    "Warning: PutSlab & GetSlab may be slow due to low NeuroBoard memory.",
    "Pattern number passed to Pnn or Grnn did not already exist, or exceeded hidden neurons.",
    "Smoothing factor must be greater than zero",
    "Invalid store number.",
    "Number of store slabs must be > 0.",
    "Store is already in use.",
    "Store is not in use.",
    "Invalid slab index for this store.",
    "Smoothing factor out of range for this data.",
    "PC network attempted an Evaluate from Store on NeuroBoard",
};
constexpr int kStatusTextCount = static_cast<int>(sizeof kStatusTexts / sizeof kStatusTexts[0]);

// True while a new block's record is made: the block is sized and shown
// after that, so its connectors need no repaint yet.
bool gCreating = false;

int clampInt(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }

void releaseScratch(NeuralNetRecord* r) {
    if (r->scratch) GFREE(r->scratch);
    r->scratch = nullptr;
    r->scratchSize = 0;
}

// The scratch vector holds a pattern, a target vector or the output slab.
void sizeScratch(NeuralNetRecord* r) {
    // Grows the buffer when needed and never shrinks it: 3 pattern inputs and 10 output neurons
    // need 10 floats, and a later setup needing 4 keeps those 10. The old contents are not carried
    // over, so callers must size the buffer before they fill it.
    const int o = neuralOutputNeurons(*r);
    int n = r->patternInputs > o ? r->patternInputs : o;
    if (n < 1) n = 1;
    if (r->scratch && r->scratchSize >= n) return;
    releaseScratch(r);
    r->scratch = static_cast<float*>(GALLOC(static_cast<std::uint32_t>(n * sizeof(float))));
    r->scratchSize = n;
}

void createRecord(Node* block) {
    // Fields not set here must come zeroed from GALLOC: initNeuralNet reads the learning method
    // and the scratch pointer before anything else has written them. With method 0 and no hidden
    // layers, a new block starts as one input linked to one output.
    auto* r = static_cast<NeuralNetRecord*>(GALLOC(sizeof(NeuralNetRecord)));
    r->patternInputs = 1;
    r->outputNeurons = 1;
    // Must be set before initNeuralNet, whose killNetwork would take 0 for a network of this block
    // and kill whatever network has that number.
    r->netNumber = -1;
    r->learnRate = 0.5;
    r->weightRange = 0.5;
    block->ext = r;
    // The destructor lowers the flag even if initNeuralNet is left by an exception, so later setup
    // changes still resize and repaint their blocks.
    struct Creating {
        Creating() { gCreating = true; }
        ~Creating() { gCreating = false; }
    } creating;
    initNeuralNet(block);
}

// The fields that decide the network's shape, in the order builtSetup stores them. Learning rate,
// rate2 and weight range are left out, so changing them does not call for a new network. The
// values are the record's own, before any cap: going from 70 to 80 output neurons counts as a
// change although both give 64.
void setupOf(const NeuralNetRecord& r, std::int16_t out[6]) {
    out[0] = r.patternInputs;
    out[1] = r.outputNeurons;
    out[2] = r.categoryCount;
    out[3] = r.hiddenLayers;
    out[4] = r.neuronsPerLayer;
    out[5] = r.learningMethod;
}

// Safe to call twice: once the number is -1 a second call returns early, so it cannot kill a
// network that has since been given the same number. The built mark is dropped even when there is
// no network.
void killNetwork(NeuralNetRecord* r) {
    r->built = 0;
    if (r->netNumber < 0) return;
    std::int16_t net = r->netNumber;
    KILLNET(&net);
    r->netNumber = -1;
}

void releaseRecord(Node* block) {
    auto* r = static_cast<NeuralNetRecord*>(block->ext);
    if (!r) return;
    killNetwork(r);
    releaseScratch(r);
    GFREE(r);
    block->ext = nullptr;
}

// A copy gets the original's setup, a network of its own and the
// original's weights.
void copyRecord(Node* copy, const Node* original) {
    const NeuralNetRecord* from = neuralNetRecord(original);
    NeuralNetRecord* to = neuralNetRecord(copy);
    if (!from || !to) return;
    // The network number and the scratch buffer belong to one record each. They are saved across
    // the assignment because sharing them would make both blocks train one network and free one
    // buffer twice.
    const std::int16_t ownNet = to->netNumber;
    float* ownScratch = to->scratch;
    const std::int32_t ownScratchSize = to->scratchSize;
    *to = *from;
    to->netNumber = ownNet;
    to->scratch = ownScratch;
    to->scratchSize = ownScratchSize;
    // The copied mark describes the original's network, not the one this record still holds.
    to->built = 0;
    // Weights are transferred only if the original's network still has the shape its record
    // describes. Otherwise the buffer sizes below, computed from the record, could differ from the
    // links GETLINK reads.
    if (initNeuralNet(copy) != 0 || !neuralNetMatchesRecord(*from)) return;
    const int h = neuralHiddenLayers(*from);
    for (int i = 0; i <= h; ++i) {
        const long n = neuralLinkWeights(*from, i);
        // A link without weights or above the kit's limit is skipped; the copy keeps the starting
        // weights MAKELINK gave it there.
        if (n <= 0 || n > NK_MAX_WEIGHTS) continue;
        auto* buffer = static_cast<float*>(GALLOC(static_cast<std::uint32_t>(n * sizeof(float))));
        std::int16_t net = from->netNumber, link = static_cast<std::int16_t>(i);
        if (GETLINK(&net, &link, buffer) == 0) {
            net = to->netNumber;
            PUTLINK(&net, &link, buffer);
        }
        GFREE(buffer);
    }
    // initNeuralNet set the count to 0, but the copied weights hold the original's patterns, so
    // training goes on from the original's count.
    to->patternCount = from->patternCount;
}

// Index counts from 0. A value for an output the block does not have is dropped, which matters
// when a block keeps fewer connectors than its setup asks for.
void writeOutput(Node* block, int index, double value) {
    SignalRecord* out = signalRecord(block);
    if (!out || index >= out->elemCount) return;
    out->elems[index].type = kSigDouble;
    out->elems[index].v.d = value;
}

// Sets T + patternInputs inputs (the first T labelled "t") and T outputs.
void setConnectors(Node* block, int t, int patternInputs) {
    // With T = 2 and 3 pattern inputs the block gets 5 inputs, the first two labelled, and 2
    // outputs. Connectors are added and removed at the end, so the earlier ones stay.
    const int inputs = t + patternInputs;
    const bool changed = block->inputs.curSize != inputs || block->outputs.curSize != t;
    // The loop also ends when addConnector refuses, so the block may be left with fewer connectors
    // than asked for.
    while (block->inputs.curSize < inputs && addConnector(block, true)) {}
    while (block->inputs.curSize > inputs) removeLastConnector(block, true);
    while (block->outputs.curSize < t && addConnector(block, false)) {}
    while (block->outputs.curSize > t) removeLastConnector(block, false);
    // Every input is labelled again, not just new ones: when T goes from 1 to 3, inputs 2 and 3
    // turn from pattern inputs into training inputs.
    for (int i = 0; i < block->inputs.curSize; ++i) {
        auto* w = static_cast<Wart*>(block->inputs.items[i]);
        w->label = i < t ? static_cast<std::uint8_t>('t') : 0;
    }
    if (changed && !gCreating) {
        sizeBlock(block);
        host().invalidateBlock(block);
    }
}

// Index (from 0) of the largest of the first n values; the first of equal
// values wins.
int largestIndex(const float* v, int n) {
    // Lies below every finite float, so the first finite value is taken. A NaN never compares
    // greater and is passed over; if nothing qualifies, the result is 0.
    double best = -1e100;
    int index = 0;
    for (int i = 0; i < n; ++i)
        if (v[i] > best) {
            best = v[i];
            index = i;
        }
    return index;
}

// The scratch vector's length, as the slab calls take it.
std::int16_t scratchLength(const NeuralNetRecord& r) {
    return static_cast<std::int16_t>(r.scratchSize > 32767 ? 32767 : r.scratchSize);
}

// Reads the pattern into the scratch vector and puts it into layer 0.
int putPattern(Node* block, NeuralNetRecord* r, int t) {
    // Every method but Kohonen/LVQ expects patterns within [0,1]. A value outside is reported and,
    // if the run goes on, used as it is. The pattern inputs follow the t training inputs, so
    // pattern value j is block input t + j.
    const bool checkRange = r->learningMethod != kLvq;
    for (int j = 1; j <= r->patternInputs; ++j) {
        const float v = static_cast<float>(readInput(block, t + j));
        if (checkRange && (v < 0.0f || v > 1.0f)) _DEBMSG("Pattern input %d out of range [0,1]", j);
        r->scratch[j - 1] = v;
    }
    std::int16_t net = r->netNumber, slab = kInputSlab, length = scratchLength(*r);
    return reportKitStatus(PUTSLAB(&net, &slab, r->scratch, &length));
}

void evaluateBackProp(Node* block, NeuralNetRecord* r) {
    const int h = neuralHiddenLayers(*r);
    const int o = neuralOutputNeurons(*r);
    std::int16_t net = r->netNumber;
    // Layer 0 already holds the pattern from putPattern. Each layer is computed from the one
    // before it, so the order must rise to the output layer, h + 1.
    for (int layer = 1; layer <= h + 1; ++layer) {
        std::int16_t slab = static_cast<std::int16_t>(layer);
        if (reportKitStatus(BPPROPAGATE(&net, &slab))) return;
    }
    std::int16_t outputSlab = static_cast<std::int16_t>(h + 1), length = scratchLength(*r);
    if (!r->learn) {
        GETSLAB(&net, &outputSlab, r->scratch, &length);
        for (int k = 0; k < o; ++k) writeOutput(block, k, r->scratch[k]);
        return;
    }
    // The pattern now sits in layer 0, so the scratch vector is free to take the targets, which
    // are block inputs 1 to O.
    for (int k = 1; k <= o; ++k) {
        const float v = static_cast<float>(readInput(block, k));
        if (v < 0.0f || v > 1.0f) _DEBMSG("Training input %d out of range [0,1]", k);
        r->scratch[k - 1] = v;
    }
    float error = 0.0f;
    BPEVALUATE(&net, &outputSlab, r->scratch, &error);
    float rate = static_cast<float>(r->learnRate), momentum = static_cast<float>(r->rate2);
    std::int16_t zero = 0;
    // Starts at the link into the output layer and works back to the input, since back propagation
    // derives each layer's error from the layer after it. BPEVALUATE must have compared the
    // outputs with the targets first.
    for (int link = h; link >= 0; --link) {
        std::int16_t l = static_cast<std::int16_t>(link);
        if (reportKitStatus(BPTRAIN(&net, &l, &rate, &momentum, &zero))) return;
    }
    // While learning, output 1 carries the error of this pattern and the other outputs are not
    // written.
    writeOutput(block, 0, error);
}

// The neighbourhood of epoch e of M: it shrinks linearly from the
// truncated rate2 at the first epoch towards 0 at the last.
std::int16_t lvqNeighborhood(const NeuralNetRecord& r, int epoch) {
    const double rate2 = r.rate2 == r.rate2 ? r.rate2 : 0.0;   // NaN: no neighbourhood
    // The value is limited before the cast because converting a double outside the integer's range
    // is undefined. The fraction is cut off: with rate2 = 5.9 and 10 epochs, epoch 1 gives 5,
    // epoch 6 gives 5 * 5 / 10 = 2 and epoch 10 gives 0.
    const long size = static_cast<long>(rate2 > 32767.0 ? 32767.0 : rate2 < -32768.0 ? -32768.0 : rate2);
    const long m = r.maxEpochs > 0 ? r.maxEpochs : 1;
    return static_cast<std::int16_t>(size * (m - epoch + 1) / m);
}

void evaluateLvq(Node* block, NeuralNetRecord* r) {
    // The winning category is found before any training and is passed to LVQTRAIN, so the output
    // shows the answer of the weights as they stood before this step.
    std::int16_t net = r->netNumber, slab = kHiddenSlab, zero = 0, category = 0;
    if (reportKitStatus(LVQPROPAGATE(&net, &slab))) return;
    if (reportKitStatus(LVQEVALUATE(&net, &slab, &category, &zero))) return;
    if (r->learn) {
        // One run of the series is one epoch. Past maxEpochs the simulation is stopped and this
        // step writes no output; a maxEpochs of 0 therefore stops at the first training step.
        int epoch = static_cast<int>(systemVariableValue(kSysRunCount));
        if (epoch < 1) epoch = 1;
        if (epoch > r->maxEpochs) {
            STOPSIMULATION(2);
            return;
        }
        // The rate falls with the epoch: 0.5 becomes 0.25 in epoch 2 and 0.125 in epoch 4.
        float rate = static_cast<float>(r->learnRate / epoch);
        std::int16_t neighborhood = lvqNeighborhood(*r, epoch);
        if (reportKitStatus(LVQTRAIN(&net, &zero, &rate, &neighborhood, &category))) return;
    }
    writeOutput(block, 0, category);
}

// Serves the probabilistic and the general regression methods, which differ in their targets and
// in what they output. Training uses up one hidden neuron per pattern, so neuronsPerLayer limits
// how many patterns can be learned.
void evaluateKernel(Node* block, NeuralNetRecord* r, bool pnn) {
    const int o = neuralOutputNeurons(*r);
    std::int16_t net = r->netNumber, zero = 0, output = kOutputSlab, length = scratchLength(*r);
    if (r->learn) {
        // n is the number of patterns before this one. With 10 hidden neurons the tenth pattern
        // has n = 9 and is taken; the eleventh has n = 10 and is refused. Refused patterns count
        // too, and the count stops at 32767 so that it cannot overflow.
        const int n = r->patternCount;
        if (r->patternCount < 32767) ++r->patternCount;
        if (n >= r->neuronsPerLayer) {
            if (pnn) _DEBMSG("Training more patterns than neurons in hidden layer (%d)", r->neuronsPerLayer);
            else _DEBMSG("Pattern number outside valid range (1-%d)", r->neuronsPerLayer);
            return;
        }
        if (pnn) {
            // The category becomes a target vector with a single 1: category 2 of 4 gives 0, 0, 1,
            // 0. Categories count from 0, as largestIndex does, so input and output use the same
            // numbers.
            for (int k = 0; k < o; ++k) r->scratch[k] = 0.0f;
            const std::int32_t c = truncToInt32(readInput(block, 1));
            // A negative category lies outside the targets as much as one
            // beyond the last: the pattern is refused the same way.
            if (c >= o || c < 0) {
                _DEBMSG("Category greater than output neuron count (%d)", o);
                return;
            }
            r->scratch[c] = 1.0f;
            if (reportKitStatus(PNNEVALUATE(&net, &output, r->scratch, &zero))) return;
        } else {
            for (int k = 0; k < o; ++k) r->scratch[k] = static_cast<float>(readInput(block, k + 1));
            if (reportKitStatus(GRNNEVALUATE(&net, &output, r->scratch, &zero))) return;
        }
        for (std::int16_t slab : {kHiddenSlab, kInputSlab}) {
            std::int16_t s = slab;
            if (reportKitStatus(pnn ? PNNTRAIN(&net, &s, &zero) : GRNNTRAIN(&net, &s, &zero))) return;
        }
        reportKitStatus(GETSLAB(&net, &output, r->scratch, &length));
        // In training both methods answer with the index of the largest output neuron; general
        // regression writes its O values only in recall.
        writeOutput(block, 0, largestIndex(r->scratch, o));
        return;
    }
    // Read at every recall, so a new rate2 takes effect without rebuilding the network.
    float smoothing = static_cast<float>(r->rate2);
    // The output layer depends on the hidden one, so the hidden layer goes first.
    for (std::int16_t slab : {kHiddenSlab, kOutputSlab}) {
        std::int16_t s = slab;
        if (reportKitStatus(pnn ? PNNPROPAGATE(&net, &s, &smoothing) : GRNNPROPAGATE(&net, &s, &smoothing)))
            return;
    }
    if (pnn) {
        reportKitStatus(GETSLAB(&net, &output, r->scratch, &length));
        writeOutput(block, 0, largestIndex(r->scratch, o));
        return;
    }
    GETSLAB(&net, &output, r->scratch, &length);
    for (int k = 0; k < o; ++k) writeOutput(block, k, r->scratch[k]);
}

void runStart(Node* block) {
    NeuralNetRecord* r = neuralNetRecord(block);
    if (!r) return;
    // Done ahead of the run-count test, so restarted runs get a buffer of the right size too.
    sizeScratch(r);
    // The first run of a series decides; an automatic restart keeps it.
    if (systemVariableValue(kSysRunCount) != 1.0) return;
    // Cleared before the read, so a failure in an earlier series does not silence the block once
    // the weights can be read or are no longer asked for.
    r->weightsUnread = 0;
    if (r->readAtStart != 1 || transferWeights(block, false)) return;
    // The reader has said what went wrong; the run counts as one with a
    // block error, and the block answers nothing rather than answer from
    // weights that were never trained.
    r->weightsUnread = 1;
    highlightWithCompounds(block);
    noteBlockError();
}

void runEnd(Node* block) {
    NeuralNetRecord* r = neuralNetRecord(block);
    if (r && r->saveAtEnd == 1) transferWeights(block, true);
}

}  // namespace

NeuralNetRecord* neuralNetRecord(const Node* block) {
    if (!block || block->kind != kKindNeuralNet) return nullptr;
    return static_cast<NeuralNetRecord*>(block->ext);
}

int neuralHiddenLayers(const NeuralNetRecord& r) {
    switch (r.learningMethod) {
    case kBackProp: case kBpMomentum: return r.hiddenLayers;
    case kPnn: case kGrnn: return 1;
    default: return 0;
    }
}

int neuralOutputNeurons(const NeuralNetRecord& r) {
    switch (r.learningMethod) {
    case kLvq: case kPnn: return r.categoryCount;
    // The cap applies here and not in the record. Category counts are not capped, but those
    // methods have a single block output.
    default: return r.outputNeurons > kMaxNeuralOutputs ? kMaxNeuralOutputs : r.outputNeurons;
    }
}

int neuralTrainingInputs(const NeuralNetRecord& r) {
    return r.learningMethod == kLvq || r.learningMethod == kPnn ? 1 : neuralOutputNeurons(r);
}

int neuralBias(const NeuralNetRecord& r) { return r.learningMethod == kBackProp || r.learningMethod == kBpMomentum; }

int neuralNetType(const NeuralNetRecord& r) {
    switch (r.learningMethod) {
    case kBackProp: return 1;
    case kBpMomentum: return 2;
    case kLvq: return 4;
    case kPnn: return 6;
    case kGrnn: return 8;
    default: return 0;
    }
}

long neuralLinkWeights(const NeuralNetRecord& r, int link) {
    // For back propagation with 3 pattern inputs, 5 neurons per layer, 2 hidden layers and 2
    // outputs, b is 1 and the links hold 4 * 5 = 20, 6 * 5 = 30 and 2 * 6 = 12 weights. The last
    // link is tested before link 0 because without hidden layers they are the same link, which
    // runs straight from inputs to outputs.
    const long h = neuralHiddenLayers(r);
    const long b = neuralBias(r);
    const long npl = r.neuronsPerLayer;
    if (link < 0 || link > h) return 0;
    if (link == h) return neuralOutputNeurons(r) * (h > 0 ? npl + b : r.patternInputs + b);
    if (link == 0) return (r.patternInputs + b) * npl;
    return (npl + b) * npl;
}

const char* kitStatusText(int status) {
    return status >= 0 && status < kStatusTextCount ? kStatusTexts[status] : nullptr;
}

int reportKitStatus(int status) {
    if (status == 0) return 0;
    const char* text = kitStatusText(status);
    // A status without a text is shown by its number, so no failure passes unseen.
    if (text) _DEBMSG("NeuralNet:%s", text);
    else _DEBMSG("NeuralNet:status %d", status);
    return status;
}

int initNeuralNet(Node* block) {
    NeuralNetRecord* r = neuralNetRecord(block);
    if (!r) return 0;
    // Written back to the record, so the connectors, the scratch size and the stored setup all use
    // the limited value: 0 becomes 1 and 200 becomes 64.
    r->patternInputs = static_cast<std::int16_t>(clampInt(r->patternInputs, 1, kMaxPatternInputs));
    std::int16_t zero = 0;
    SETMATH(&zero);
    // The old network goes before a new number is asked for. Its weights are lost, and the new
    // links start afresh.
    killNetwork(r);
    std::int16_t net = -1;
    GETNEXTNET(&net);
    // Recorded before the network is built, so that killNetwork can find it if a later step fails.
    r->netNumber = net;
    sizeScratch(r);

    const int h = neuralHiddenLayers(*r);
    const int o = neuralOutputNeurons(*r);
    std::int16_t type = static_cast<std::int16_t>(neuralNetType(*r));
    if (int s = reportKitStatus(MAKENET(&net, &type))) {
        // The kit never took the number: it is the next block's to have.
        r->netNumber = -1;
        return s;
    }
    // From here a failed step leaves a network made in part: it goes, and
    // with it the number, so no other block's network is reached through
    // this block.
    struct PartialNet {
        NeuralNetRecord* r;
        bool done = false;
        ~PartialNet() {
            if (!done) killNetwork(r);
        }
    } partial{r};
    std::int16_t slab = 0, count = r->patternInputs, kind = 0;
    if (int s = reportKitStatus(MAKESLAB(&net, &slab, &count, &kind))) return s;
    // A new network has learned no patterns.
    r->patternCount = 0;
    for (int layer = 1; layer <= h; ++layer) {
        slab = static_cast<std::int16_t>(layer > 32767 ? 32767 : layer);
        count = r->neuronsPerLayer;
        kind = 1;
        if (int s = reportKitStatus(MAKESLAB(&net, &slab, &count, &kind))) return s;
    }
    // A hidden layer count of 32767 would make this 32768, which does not fit the kit's 16-bit
    // slab number.
    slab = static_cast<std::int16_t>(h + 1 > 32767 ? 32767 : h + 1);
    count = static_cast<std::int16_t>(o);
    kind = 2;
    if (int s = reportKitStatus(MAKESLAB(&net, &slab, &count, &kind))) return s;
    float range = static_cast<float>(r->weightRange);
    // Links come last because each joins two slabs that must already exist. H hidden layers need H
    // + 1 links.
    for (int i = 0; i <= h; ++i) {
        std::int16_t link = static_cast<std::int16_t>(i), from = link, to = static_cast<std::int16_t>(i + 1);
        if (int s = reportKitStatus(MAKELINK(&net, &link, &range, &from, &to))) return s;
    }
    partial.done = true;
    setupOf(*r, r->builtSetup);
    r->built = 1;
    // A block created with connectors of its own (read from a file, or a
    // copy) keeps them: its record comes after, with the setup they follow.
    if (!gCreating || (block->inputs.curSize == 0 && block->outputs.curSize == 0))
        setConnectors(block, neuralTrainingInputs(*r), r->patternInputs);
    return 0;
}

bool neuralNetMatchesRecord(const NeuralNetRecord& r) {
    std::int16_t now[6];
    setupOf(r, now);
    // The setup is compared only to what was last built; both arrays are plain 16-bit values
    // without padding, so comparing bytes is exact.
    return r.built && r.netNumber >= 0 && std::memcmp(now, r.builtSetup, sizeof now) == 0;
}

int initNeuralNetIfMissing(Node* block) {
    NeuralNetRecord* r = neuralNetRecord(block);
    // Leaving a matching network alone keeps its weights, which a rebuild would discard.
    return r && (r->netNumber < 0 || !neuralNetMatchesRecord(*r)) ? initNeuralNet(block) : 0;
}

void evaluateNeuralNet(Node* block) {
    NeuralNetRecord* r = neuralNetRecord(block);
    if (!r || r->weightsUnread) return;
    // The record may have changed since run start; when the buffer is already long enough this
    // costs only a comparison.
    sizeScratch(r);
    // Every method starts from the pattern in layer 0. If the kit refuses it, the outputs keep
    // their last values.
    if (putPattern(block, r, neuralTrainingInputs(*r))) return;
    switch (r->learningMethod) {
    case kBackProp: case kBpMomentum: evaluateBackProp(block, r); break;
    case kLvq: evaluateLvq(block, r); break;
    case kPnn: evaluateKernel(block, r, true); break;
    case kGrnn: evaluateKernel(block, r, false); break;
    default: break;
    }
}

namespace {

// copyRecord needs a record that createRecord has already made for the copy, and returns without
// effect if there is none.
constexpr BlockBehavior kNeuralNet{
    .evaluate = evaluateNeuralNet,
    .run = {.runStart = runStart, .runEnd = runEnd},
    .extension = {.create = createRecord, .release = releaseRecord, .copy = copyRecord},
    .face = kLabelFace, .dialog = BlockDialog::neuralNetSetup,
    .file = {"neuralNet"},
};

}  // namespace

void registerNeuralNetBlock() { registerBlockBehavior("neuralNet", kNeuralNet); }

}  // namespace dvx
