// libFuzzer target: any bytes read as the weight file of neural net blocks
// of each learning method must end without a crash, a hang or memory
// beyond the networks' own; every weight read is a finite number, and the
// block's setup is what it was (a header only warns).
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "app/core_startup.h"
#include "blocks/neural_net.h"
#include "engine/read_input.h"
#include "fuzz/quiet_host.h"
#include "model/blocks.h"
#include "model/catalogue/catalogue.h"
#include "model/node.h"
#include "model/util/host.h"
#include "neurokit/neurokit.h"

namespace {

struct Setup {
    int method, inputs, outputs, categories, hidden, neurons;
};

// Back propagation 2-3-1 and 3-2-2-1 (with and without momentum),
// Kohonen/LVQ, PNN and GRNN.
const Setup kSetups[] = {{0, 2, 1, 0, 1, 3}, {1, 3, 1, 0, 2, 2}, {0, 4, 2, 0, 0, 0},
                         {2, 3, 0, 4, 0, 0}, {3, 2, 0, 3, 1, 5}, {4, 1, 2, 0, 1, 4}};

std::vector<dvx::Node*>& blocks() {
    static std::vector<dvx::Node*> all;
    return all;
}

void prepare() {
    static dvx::fuzz::QuietHost host;
    dvx::setHost(&host);
    dvx::installCore();
    const dvx::BlockType* entry = dvx::findBlockType("neuralNet");
    if (!entry) std::abort();
    for (const Setup& s : kSetups) {
        dvx::Node* b = dvx::createBlockOfType(entry, 2, 2);
        dvx::NeuralNetRecord* r = dvx::neuralNetRecord(b);
        r->learningMethod = static_cast<std::int16_t>(s.method);
        r->patternInputs = static_cast<std::int16_t>(s.inputs);
        r->outputNeurons = static_cast<std::int16_t>(s.outputs);
        r->categoryCount = static_cast<std::int16_t>(s.categories);
        r->hiddenLayers = static_cast<std::int16_t>(s.hidden);
        r->neuronsPerLayer = static_cast<std::int16_t>(s.neurons);
        if (dvx::initNeuralNet(b) != 0) std::abort();
        blocks().push_back(b);
    }
}

void check(dvx::Node* b, const Setup& s) {
    const dvx::NeuralNetRecord& r = *dvx::neuralNetRecord(b);
    if (r.patternInputs != s.inputs || r.learningMethod != s.method || r.neuronsPerLayer != s.neurons ||
        !dvx::neuralNetMatchesRecord(r)) {
        std::fprintf(stderr, "the weight file changed the block's setup\n");
        std::abort();
    }
    for (int link = 0; link <= dvx::neuralHiddenLayers(r); ++link) {
        std::vector<float> w(static_cast<std::size_t>(dvx::neuralLinkWeights(r, link)));
        std::int16_t net = r.netNumber, l = static_cast<std::int16_t>(link);
        if (GETLINK(&net, &l, w.data()) != 0) std::abort();
        for (float v : w)
            if (!std::isfinite(v)) {
                std::fprintf(stderr, "a weight read is not finite\n");
                std::abort();
            }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool prepared = [] {
        prepare();
        return true;
    }();
    (void)prepared;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (std::size_t i = 0; i < blocks().size(); ++i) {
        dvx::Node* b = blocks()[i];
        b->flags &= static_cast<std::uint8_t>(~dvx::kNodeHighlighted);   // warn again next time
        dvx::readWeightText(b, text, "fuzz.net");
        check(b, kSetups[i]);
    }
    return 0;
}
