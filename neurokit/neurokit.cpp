// The kit's networks: slabs of neurons, links of weights, and the four
// learning rules (back propagation, Kohonen/LVQ, PNN, GRNN). The interface
// and the weight layout are described in neurokit.h.
#include "neurokit/neurokit.h"

#include <cmath>
#include <cstdint>
#include <memory>
#include <new>
#include <vector>

namespace {

// Keeps numbered neural networks in one process-wide table and builds, runs, trains and copies
// them through C calls that return a status. A network must exist before its slabs, and both slabs
// before the link that joins them. Activations enter through PUTSLAB, move one slab at a time
// through the propagate calls and leave through GETSLAB. The evaluate calls leave error terms or
// targets in the output slab for the train calls to pick up; LVQ instead returns the winner's
// index, which the caller passes to LVQTRAIN. State between calls lives in the Net, so the order
// of calls decides what each one reads.
enum SlabKind : int { kInput = 0, kHidden = 1, kOutput = 2 };

// The values are the type numbers callers pass to MAKENET, which stores them unchanged in
// Net::type, so they cannot be renumbered.
enum NetType : int { kBackProp = 1, kBackPropMomentum = 2, kLvq = 4, kPnn = 6, kGrnn = 8 };

// Must not be zero: the xorshift steps in uniform() turn a zero state into zero again, and every
// weight would then come out the same.
constexpr std::uint32_t kSeed = 0x2545F491u;

// The three vectors have the same length, set once by MAKESLAB. No call resizes a slab in use, so
// strides computed from its length stay valid until the network is killed.
struct Slab {
    bool inUse = false;
    int kind = kInput;
    std::vector<float> value;    // activations
    std::vector<float> delta;    // back propagation error terms
    std::vector<float> target;   // PNN/GRNN: target kept by EVALUATE
    int linkInto = -1;           // the link whose to-slab this is
};

// Weight i into neuron j sits at j * stride + i, and `change` uses the same layout. With 3
// from-neurons, a bias and 2 to-neurons, stride is 4, there are 8 weights, and the bias of neuron
// 1 is at index 7.
struct Link {
    bool inUse = false;
    int from = 0;
    int to = 0;
    int stride = 0;              // from-slab neurons + bias
    std::vector<float> weight;   // to rows of `stride` values
    std::vector<float> change;   // last weight change (momentum)
};

struct Net {
    int type = 0;
    std::uint32_t random = kSeed;
    // Running totals checked against NK_MAX_WEIGHTS and NK_MAX_NEURONS. They grow only after an
    // allocation succeeds and never shrink, because slabs and links go only with the whole
    // network.
    long weightCount = 0;
    long neuronCount = 0;
    std::vector<float> work;     // distances of a kernel propagation
    // Pattern neurons are trained in index order, so the trained ones are exactly 0 to
    // patternsUsed - 1, and the next free one is patternsUsed itself.
    int patternsUsed = 0;        // PNN/GRNN: trained pattern neurons
    Slab slabs[NK_MAX_SLABS];
    Link links[NK_MAX_LINKS];

    // Also serves the BP calls as their type check, since the two back propagation types are the
    // ones with a bias.
    bool hasBias() const { return type == kBackProp || type == kBackPropMomentum; }
    // Uniform in [-1, 1] (xorshift32).
    float uniform() {
        // The state has to be exactly 32 bits wide, because the left shifts rely on the high bits
        // falling off.
        random ^= random << 13;
        random ^= random >> 17;
        random ^= random << 5;
        return static_cast<float>(static_cast<double>(random) / 4294967295.0 * 2.0 - 1.0);
    }
};

// A function-local static is built on first use, so the table is ready whichever call comes first.
// An entry's index is the network's number; a null entry is a free number.
std::vector<std::unique_ptr<Net>>& nets() {
    static std::vector<std::unique_ptr<Net>> all;
    return all;
}

bool validNetNumber(int n) { return n >= 0 && n < NK_MAX_NETS; }

// The network `*number`, or null with `status` set.
Net* findNet(const std::int16_t* number, std::int16_t& status) {
    if (!number || !validNetNumber(*number)) {
        status = NK_BAD_NET;
        return nullptr;
    }
    auto& all = nets();
    // A number past the end of the table and a null entry mean the same thing: valid, but no
    // network there.
    if (static_cast<std::size_t>(*number) >= all.size() || !all[*number]) {
        status = NK_NET_NOT_IN_USE;
        return nullptr;
    }
    status = NK_OK;
    return all[*number].get();
}

// Entry `number` of a fixed table of slabs or links: null with `bad` for a
// number outside it, with `notInUse` for a free entry.
template <typename Entry, std::size_t N>
Entry* findInUse(Entry (&table)[N], const std::int16_t* number, std::int16_t bad, std::int16_t notInUse,
                 std::int16_t& status) {
    // The sign is tested before the cast, since a negative number would become a huge unsigned
    // one. The order also matters for the null check, which must precede both reads.
    if (!number || *number < 0 || static_cast<std::size_t>(*number) >= N) {
        status = bad;
        return nullptr;
    }
    Entry& e = table[*number];
    if (!e.inUse) {
        status = notInUse;
        return nullptr;
    }
    status = NK_OK;
    return &e;
}

Slab* findSlab(Net& net, const std::int16_t* number, std::int16_t& status) {
    return findInUse(net.slabs, number, NK_BAD_SLAB, NK_SLAB_NOT_IN_USE, status);
}

Link* findLink(Net& net, const std::int16_t* number, std::int16_t& status) {
    return findInUse(net.links, number, NK_BAD_LINK, NK_LINK_NOT_IN_USE, status);
}

// The link into `slab`, or null with NK_NOT_LINKED.
Link* linkInto(Net& net, const Slab& slab, std::int16_t& status) {
    // MAKELINK sets linkInto and nothing clears it, so a non-negative value always names a link in
    // use.
    if (slab.linkInto < 0) {
        status = NK_NOT_LINKED;
        return nullptr;
    }
    status = NK_OK;
    return &net.links[slab.linkInto];
}

// Gives 0.5 at 0 and reaches exactly 0 or 1 in single precision for large inputs. There the slope
// o * (1 - o) used in training is 0, so such a neuron contributes no error term.
float sigmoid(float x) { return 1.0f / (1.0f + std::exp(-x)); }

// Squared distances of the from-slab of `link` to every row of its weights.
void squaredDistances(const Net& net, const Link& link, std::vector<float>& out) {
    // `out` may be the to-slab's own activations, as in LVQPROPAGATE: the resize then keeps the
    // length, and the from-slab is a different one because MAKELINK refuses to link a slab to
    // itself.
    const Slab& from = net.slabs[link.from];
    const Slab& to = net.slabs[link.to];
    const int n = static_cast<int>(from.value.size());
    out.assign(to.value.size(), 0.0f);
    for (std::size_t k = 0; k < out.size(); ++k) {
        const float* w = &link.weight[k * link.stride];
        // Summed in double so that many small squares are not lost against a large partial sum;
        // only the result is narrowed.
        double d = 0.0;
        for (int i = 0; i < n; ++i) {
            const double e = static_cast<double>(from.value[i]) - w[i];
            d += e * e;
        }
        out[k] = static_cast<float>(d);
    }
}

// Kernel networks (PNN, GRNN): slab 1 gets exp(-(d - dmin) / (2 s^2)) for
// the trained pattern neurons (the nearest pattern's weight is 1, so the
// kernels never all underflow), 0 for the others; slab 2 the class means
// (PNN) or the weighted mean of the targets (GRNN).
std::int16_t kernelPropagate(std::int16_t* netNumber, std::int16_t* slabNumber, const float* smoothing,
                             int type) {
    std::int16_t status;
    Net* net = findNet(netNumber, status);
    if (!net) return status;
    if (net->type != type) return NK_WRONG_TYPE;
    // Written as a negated comparison so that NaN is refused along with zero and negative values.
    if (!smoothing || !(*smoothing > 0.0f)) return NK_BAD_SMOOTHING;
    const double width = 2.0 * static_cast<double>(*smoothing) * *smoothing;
    // Catches an infinite smoothing, and one so small that dividing by the width would blow up:
    // below about 7e-16 the width falls under 1e-30.
    if (!std::isfinite(width) || width < 1e-30) return NK_SMOOTHING_RANGE;
    Slab* slab = findSlab(*net, slabNumber, status);
    if (!slab) return status;
    Link* link = linkInto(*net, *slab, status);
    if (!link) return status;
    // The slab's kind, not its number, selects the stage. The output stage reads the activations
    // left by the kernel stage, so the pattern slab must be propagated first after each new input.
    if (slab->kind != kOutput) {
        std::vector<float>& d = net->work;
        squaredDistances(*net, *link, d);
        // Capped at the slab's size so the loops stay within the distance vector.
        const int used = net->patternsUsed < static_cast<int>(d.size()) ? net->patternsUsed
                                                                          : static_cast<int>(d.size());
        float nearest = INFINITY;
        for (int j = 0; j < used; ++j)
            if (d[j] < nearest) nearest = d[j];
        // With smoothing 0.5 the width is 0.5, so distances 1.0 and 1.5 give exp(0) = 1 and
        // exp(-1) = 0.37. With nothing trained `nearest` stays infinite but is not used, as every
        // neuron takes the 0 branch.
        for (std::size_t j = 0; j < d.size(); ++j)
            slab->value[j] = static_cast<int>(j) < used
                                 ? static_cast<float>(std::exp(-(static_cast<double>(d[j]) - nearest) / width))
                                 : 0.0f;
        return NK_OK;
    }
    // Only trained pattern neurons take part: the link rows of the others
    // still hold their initial weights.
    const Slab& patterns = net->slabs[link->from];
    const int size = static_cast<int>(patterns.value.size());
    const int count = net->patternsUsed < size ? net->patternsUsed : size;
    // Sum of all trained kernels, the GRNN divisor, and the same for each output neuron. It leaves
    // out the common factor removed with the nearest distance, which cancels in the GRNN quotient.
    double total = 0.0;
    for (int j = 0; j < count; ++j) total += patterns.value[j];
    for (std::size_t k = 0; k < slab->value.size(); ++k) {
        const float* w = &link->weight[k * link->stride];
        double sum = 0.0, members = 0.0;
        for (int j = 0; j < count; ++j) {
            sum += static_cast<double>(w[j]) * patterns.value[j];
            members += w[j];
        }
        // PNN divides by the class's own member count, so a class with many patterns gains nothing
        // from its size. Activations 1, 0.5, 0.2 with memberships 1, 0, 1 give 1.2 / 2 = 0.6. GRNN
        // with activations 1, 0.5 and targets 10, 20 gives 20 / 1.5 = 13.3.
        const double divisor = type == kPnn ? members : total;
        // A class without trained members, or a network without patterns, yields 0 instead of a
        // division by zero.
        slab->value[k] = divisor > 0.0 ? static_cast<float>(sum / divisor) : 0.0f;
    }
    return NK_OK;
}

std::int16_t kernelEvaluate(std::int16_t* netNumber, std::int16_t* slabNumber, const float* target,
                            const std::int16_t* pattern, int type) {
    std::int16_t status;
    Net* net = findNet(netNumber, status);
    if (!net) return status;
    if (net->type != type) return NK_WRONG_TYPE;
    Slab* slab = findSlab(*net, slabNumber, status);
    if (!slab) return status;
    if (slab->kind != kOutput) return NK_NOT_OUTPUT;
    // The pattern number is only range-checked here; the train calls choose the neuron. 0 stands
    // for a new pattern, 1 to patternsUsed for an existing one.
    if (!pattern || *pattern < 0 || *pattern > net->patternsUsed) return NK_BAD_PATTERN;
    // Overwrites the activations too, so GETSLAB returns the target until the output slab is
    // propagated again.
    for (std::size_t k = 0; k < slab->value.size(); ++k) slab->target[k] = slab->value[k] = target[k];
    return NK_OK;
}

// One pattern takes two calls, one per slab. For a new pattern the pattern slab has to come first:
// the input slab's call advances patternsUsed, and a target stored after it would go to the
// following neuron.
std::int16_t kernelTrain(std::int16_t* netNumber, std::int16_t* slabNumber, const std::int16_t* pattern,
                         int type) {
    std::int16_t status;
    Net* net = findNet(netNumber, status);
    if (!net) return status;
    if (net->type != type) return NK_WRONG_TYPE;
    Slab* slab = findSlab(*net, slabNumber, status);
    if (!slab) return status;
    if (slab->kind == kInput) {
        // The pattern slab's link starts at the input slab.
        Link* into = nullptr;
        // The search runs over every link, so if several leave this slab the highest-numbered one
        // is used.
        for (Link& l : net->links)
            if (l.inUse && &net->slabs[l.from] == slab) into = &l;
        if (!into) return NK_NOT_LINKED;
        const int hidden = static_cast<int>(net->slabs[into->to].value.size());
        int neuron;
        if (!pattern || *pattern < 0) return NK_BAD_PATTERN;
        // With 5 patterns trained, pattern 0 picks neuron 5, while pattern 3 rewrites neuron 2.
        // Pattern 6 is refused, because neuron 5 is not trained yet.
        if (*pattern == 0) {
            neuron = net->patternsUsed;
            if (neuron >= hidden) return NK_BAD_PATTERN;
        } else {
            neuron = *pattern - 1;
            if (neuron >= net->patternsUsed) return NK_BAD_PATTERN;
        }
        float* w = &into->weight[static_cast<std::size_t>(neuron) * into->stride];
        // Kernel networks have no bias, so the row is exactly as long as the input slab and is
        // replaced whole: training is a copy, not a gradual step.
        for (std::size_t i = 0; i < slab->value.size(); ++i) w[i] = slab->value[i];
        // Counted only once the row is stored, so propagation never includes a half-written
        // pattern. Retraining leaves the count alone.
        if (*pattern == 0) ++net->patternsUsed;
        return NK_OK;
    }
    // The pattern slab: its outgoing link takes the kept target.
    Link* out = nullptr;
    for (Link& l : net->links)
        if (l.inUse && &net->slabs[l.from] == slab) out = &l;
    if (!out) return NK_NOT_LINKED;
    const int hidden = static_cast<int>(slab->value.size());
    int neuron;
    if (!pattern || *pattern < 0) return NK_BAD_PATTERN;
    // Uses the same numbering as the input slab's branch but leaves patternsUsed unchanged, so
    // both calls for a new pattern reach the same neuron.
    if (*pattern == 0) {
        neuron = net->patternsUsed;
        if (neuron >= hidden) return NK_BAD_PATTERN;
    } else {
        neuron = *pattern - 1;
        if (neuron >= net->patternsUsed) return NK_BAD_PATTERN;
    }
    const Slab& output = net->slabs[out->to];
    // Fills one column: each output neuron k takes its value in row k at position `neuron`. With
    // stride 50, neuron 3 and k = 2, that is index 103.
    for (std::size_t k = 0; k < output.value.size(); ++k)
        out->weight[k * out->stride + neuron] = output.target[k];
    return NK_OK;
}

}  // namespace

extern "C" {

// Stores nothing; it only tells the caller whether the requested math type exists.
int16_t SETMATH(int16_t* mathType) { return mathType && *mathType == 0 ? NK_OK : NK_BAD_MATH; }

int16_t KILLNET(int16_t* number) {
    std::int16_t status;
    if (!findNet(number, status)) return status;
    // The entry becomes null but stays in the table, so the other networks keep their numbers and
    // this one can be handed out again.
    nets()[*number].reset();
    return NK_OK;
}

// Reserves nothing: until MAKENET uses the number, a second call returns the same one. Gaps left
// by KILLNET are filled before the table grows.
int16_t GETNEXTNET(int16_t* number) {
    if (!number) return NK_BAD_NET;
    auto& all = nets();
    for (std::size_t i = 0; i < all.size(); ++i)
        if (!all[i]) {
            *number = static_cast<std::int16_t>(i);
            return NK_OK;
        }
    if (all.size() >= NK_MAX_NETS) return NK_NO_MEMORY;
    *number = static_cast<std::int16_t>(all.size());
    return NK_OK;
}

int16_t MAKENET(int16_t* number, int16_t* type) {
    if (!number || !validNetNumber(*number)) return NK_BAD_NET;
    if (!type || (*type != kBackProp && *type != kBackPropMomentum && *type != kLvq && *type != kPnn &&
                  *type != kGrnn))
        return NK_UNKNOWN_TYPE;
    auto& all = nets();
    if (static_cast<std::size_t>(*number) < all.size() && all[*number]) return NK_NET_IN_USE;
    try {
        // Making network 5 in an empty table creates six entries, with 0 to 4 left null and
        // therefore still free. If the next allocation fails, the added entries simply remain free
        // numbers.
        if (static_cast<std::size_t>(*number) >= all.size()) all.resize(*number + 1);
        all[*number] = std::make_unique<Net>();
    } catch (const std::bad_alloc&) {
        return NK_NO_MEMORY;
    }
    all[*number]->type = *type;
    return NK_OK;
}

int16_t MAKESLAB(int16_t* number, int16_t* slabNumber, int16_t* count, int16_t* kind) {
    std::int16_t status;
    Net* net = findNet(number, status);
    if (!net) return status;
    if (!slabNumber || *slabNumber < 0 || *slabNumber >= NK_MAX_SLABS) return NK_BAD_SLAB;
    if (!kind || *kind < kInput || *kind > kOutput) return NK_BAD_SLAB_KIND;
    Slab& s = net->slabs[*slabNumber];
    if (s.inUse) return NK_SLAB_IN_USE;
    if (!count || *count < 1) return NK_EMPTY_SLAB;
    // Checked before any allocation, so a refused slab leaves the network as it was.
    if (net->neuronCount + *count > NK_MAX_NEURONS) return NK_NO_MEMORY;
    try {
        s.value.assign(*count, 0.0f);
        s.delta.assign(*count, 0.0f);
        s.target.assign(*count, 0.0f);
    } catch (const std::bad_alloc&) {
        return NK_NO_MEMORY;
    }
    // Reached only when all three vectors exist. After a failed allocation the slab is still
    // marked free, and a later call can assign the vectors afresh.
    net->neuronCount += *count;
    s.kind = *kind;
    s.inUse = true;
    s.linkInto = -1;
    return NK_OK;
}

int16_t MAKELINK(int16_t* number, int16_t* linkNumber, float* range, int16_t* from, int16_t* to) {
    std::int16_t status;
    Net* net = findNet(number, status);
    if (!net) return status;
    if (!linkNumber || *linkNumber < 0 || *linkNumber >= NK_MAX_LINKS) return NK_BAD_LINK;
    Link& l = net->links[*linkNumber];
    if (l.inUse) return NK_LINK_IN_USE;
    Slab* a = findSlab(*net, from, status);
    if (!a) return status;
    Slab* b = findSlab(*net, to, status);
    if (!b) return status;
    // Propagation looks up a single incoming link per slab, so a second one is refused. A slab
    // linked to itself gets the same status, because it would be overwritten while being read.
    if (b->linkInto >= 0 || a == b) return NK_SLAB_LINKS_FULL;
    // Fixes the row length for the life of the link; the extra place is the bias weight at the end
    // of each row.
    const int stride = static_cast<int>(a->value.size()) + (net->hasBias() ? 1 : 0);
    // Slab sizes come from 16-bit counts, so the product is at most 32768 * 32767 and fits even a
    // 32-bit long.
    const long count = static_cast<long>(stride) * static_cast<long>(b->value.size());
    if (net->weightCount + count > NK_MAX_WEIGHTS) return NK_NO_MEMORY;
    try {
        l.weight.resize(count);
        l.change.assign(count, 0.0f);
    } catch (const std::bad_alloc&) {
        return NK_NO_MEMORY;
    }
    // The sign of the range is ignored, and a null range gives 0, so all weights start at zero.
    const float r = range ? std::fabs(*range) : 0.0f;
    // Each weight draws one number even when the range is 0, so the starting weights depend on the
    // order in which links are made, not only on their sizes.
    for (float& w : l.weight) w = net->uniform() * r;
    net->weightCount += count;
    l.from = *from;
    l.to = *to;
    l.stride = stride;
    l.inUse = true;
    // Makes the link visible to the propagate calls, which find it through its to-slab.
    b->linkInto = *linkNumber;
    return NK_OK;
}

int16_t PUTSLAB(int16_t* number, int16_t* slabNumber, float* values, int16_t* length) {
    std::int16_t status;
    Net* net = findNet(number, status);
    if (!net) return status;
    Slab* s = findSlab(*net, slabNumber, status);
    if (!s) return status;
    // A longer array is accepted and its surplus ignored.
    if (!values || !length || *length < 0 || static_cast<std::size_t>(*length) < s->value.size()) return NK_BAD_NEURON;
    for (std::size_t i = 0; i < s->value.size(); ++i) s->value[i] = values[i];
    return NK_OK;
}

int16_t GETSLAB(int16_t* number, int16_t* slabNumber, float* values, int16_t* length) {
    std::int16_t status;
    Net* net = findNet(number, status);
    if (!net) return status;
    Slab* s = findSlab(*net, slabNumber, status);
    if (!s) return status;
    if (!values || !length || *length < 0 || static_cast<std::size_t>(*length) < s->value.size()) return NK_BAD_NEURON;
    for (std::size_t i = 0; i < s->value.size(); ++i) values[i] = s->value[i];
    return NK_OK;
}

// Computes one slab from the current activations of the slab before it, so slabs must be
// propagated in order from the input side; otherwise stale values are used.
int16_t BPPROPAGATE(int16_t* number, int16_t* slabNumber) {
    std::int16_t status;
    Net* net = findNet(number, status);
    if (!net) return status;
    if (!net->hasBias()) return NK_WRONG_TYPE;
    Slab* s = findSlab(*net, slabNumber, status);
    if (!s) return status;
    Link* l = linkInto(*net, *s, status);
    if (!l) return status;
    const std::vector<float>& in = net->slabs[l->from].value;
    const int n = static_cast<int>(in.size());
    for (std::size_t j = 0; j < s->value.size(); ++j) {
        const float* w = &l->weight[j * l->stride];
        float sum = w[n];   // bias
        for (int i = 0; i < n; ++i) sum += w[i] * in[i];
        s->value[j] = sigmoid(sum);
    }
    return NK_OK;
}

// Needs the output of a preceding BPPROPAGATE, and must run before BPTRAIN, which takes the output
// slab's error terms from here.
int16_t BPEVALUATE(int16_t* number, int16_t* slabNumber, float* target, float* error) {
    std::int16_t status;
    Net* net = findNet(number, status);
    if (!net) return status;
    if (!net->hasBias()) return NK_WRONG_TYPE;
    Slab* s = findSlab(*net, slabNumber, status);
    if (!s) return status;
    if (s->kind != kOutput) return NK_NOT_OUTPUT;
    float largest = 0.0f;
    for (std::size_t j = 0; j < s->value.size(); ++j) {
        const float o = s->value[j];
        const float e = target[j] - o;
        // The error times the sigmoid's slope, written in terms of the output. Output 0.8 against
        // target 1 gives 0.2 * 0.8 * 0.2 = 0.032.
        s->delta[j] = e * o * (1.0f - o);
        if (std::fabs(e) > largest) largest = std::fabs(e);
    }
    if (error) *error = largest;
    return NK_OK;
}

int16_t BPTRAIN(int16_t* number, int16_t* linkNumber, float* rate, float* momentum, int16_t* /*mode*/) {
    std::int16_t status;
    Net* net = findNet(number, status);
    if (!net) return status;
    if (!net->hasBias()) return NK_WRONG_TYPE;
    Link* l = findLink(*net, linkNumber, status);
    if (!l) return status;
    Slab& from = net->slabs[l->from];
    const Slab& to = net->slabs[l->to];
    const int n = static_cast<int>(from.value.size());
    // The from-slab's error terms, from the weights before this step.
    if (from.kind == kHidden) {
        // Passes the error one slab back, so that training the link into this slab finds its error
        // terms ready. This is why links are trained from the output towards the input.
        for (int i = 0; i < n; ++i) {
            float sum = 0.0f;
            for (std::size_t j = 0; j < to.value.size(); ++j) sum += l->weight[j * l->stride + i] * to.delta[j];
            const float a = from.value[i];
            from.delta[i] = a * (1.0f - a) * sum;
        }
    }
    const float eta = rate ? *rate : 0.0f;
    // Type 1 networks ignore the momentum argument, and a null momentum counts as 0.
    const float alpha = net->type == kBackPropMomentum && momentum ? *momentum : 0.0f;
    for (std::size_t j = 0; j < to.value.size(); ++j) {
        float* w = &l->weight[j * l->stride];
        float* c = &l->change[j * l->stride];
        // Runs one past the last neuron: position n is the bias weight, treated as if fed by a
        // constant input of 1.
        for (int i = 0; i <= n; ++i) {
            const float input = i < n ? from.value[i] : 1.0f;
            // With rate 0.5, error term 0.032, input 1, momentum 0.9 and last change 0.01, the
            // step is 0.016 + 0.009 = 0.025. The stored change includes the momentum part, so
            // earlier steps fade out gradually.
            const float step = eta * to.delta[j] * input + alpha * c[i];
            w[i] += step;
            c[i] = step;
        }
    }
    return NK_OK;
}

int16_t LVQPROPAGATE(int16_t* number, int16_t* slabNumber) {
    std::int16_t status;
    Net* net = findNet(number, status);
    if (!net) return status;
    if (net->type != kLvq) return NK_WRONG_TYPE;
    Slab* s = findSlab(*net, slabNumber, status);
    if (!s) return status;
    Link* l = linkInto(*net, *s, status);
    if (!l) return status;
    // The activations are distances here, so the smallest value marks the best match.
    squaredDistances(*net, *l, s->value);
    return NK_OK;
}

int16_t LVQEVALUATE(int16_t* number, int16_t* slabNumber, int16_t* category, int16_t* /*mode*/) {
    std::int16_t status;
    Net* net = findNet(number, status);
    if (!net) return status;
    if (net->type != kLvq) return NK_WRONG_TYPE;
    Slab* s = findSlab(*net, slabNumber, status);
    if (!s) return status;
    if (s->kind != kOutput) return NK_NOT_OUTPUT;
    // Starts at neuron 0, which exists because MAKESLAB refuses empty slabs. The strict comparison
    // gives ties to the lowest index: distances 4, 1, 1 select neuron 1.
    std::size_t best = 0;
    for (std::size_t k = 1; k < s->value.size(); ++k)
        if (s->value[k] < s->value[best]) best = k;
    if (category) *category = static_cast<std::int16_t>(best);
    return NK_OK;
}

int16_t LVQTRAIN(int16_t* number, int16_t* linkNumber, float* rate, int16_t* neighborhood, int16_t* category) {
    std::int16_t status;
    Net* net = findNet(number, status);
    if (!net) return status;
    if (net->type != kLvq) return NK_WRONG_TYPE;
    Link* l = findLink(*net, linkNumber, status);
    if (!l) return status;
    if (!neighborhood || *neighborhood < 0) return NK_BAD_NEIGHBORHOOD;
    const Slab& from = net->slabs[l->from];
    const int count = static_cast<int>(net->slabs[l->to].value.size());
    if (!category || *category < 0 || *category >= count) return NK_BAD_NEURON;
    const float eta = rate ? *rate : 0.0f;
    // Clips the neighbourhood at both ends of the slab instead of wrapping. With 10 prototypes,
    // category 1 and neighbourhood 3, rows 0 to 4 are moved.
    const int lo = *category - *neighborhood < 0 ? 0 : *category - *neighborhood;
    const int hi = *category + *neighborhood >= count ? count - 1 : *category + *neighborhood;
    for (int k = lo; k <= hi; ++k) {
        float* w = &l->weight[static_cast<std::size_t>(k) * l->stride];
        // Moves each weight the fraction `eta` of its way to the input: 2 towards 6 at rate 0.25
        // becomes 3. Neighbours move at the same rate as the winner.
        for (std::size_t i = 0; i < from.value.size(); ++i) w[i] += eta * (from.value[i] - w[i]);
    }
    return NK_OK;
}

// The PNN and GRNN entry points share their code and differ in the type they pass, which also
// makes a network of the other kind fail with NK_WRONG_TYPE.
int16_t PNNPROPAGATE(int16_t* number, int16_t* slab, float* smoothing) {
    return kernelPropagate(number, slab, smoothing, kPnn);
}
int16_t PNNEVALUATE(int16_t* number, int16_t* slab, float* target, int16_t* pattern) {
    return kernelEvaluate(number, slab, target, pattern, kPnn);
}
int16_t PNNTRAIN(int16_t* number, int16_t* slab, int16_t* pattern) { return kernelTrain(number, slab, pattern, kPnn); }
int16_t GRNNPROPAGATE(int16_t* number, int16_t* slab, float* smoothing) {
    return kernelPropagate(number, slab, smoothing, kGrnn);
}
int16_t GRNNEVALUATE(int16_t* number, int16_t* slab, float* target, int16_t* pattern) {
    return kernelEvaluate(number, slab, target, pattern, kGrnn);
}
int16_t GRNNTRAIN(int16_t* number, int16_t* slab, int16_t* pattern) {
    return kernelTrain(number, slab, pattern, kGrnn);
}

// Takes no length, so the caller must provide room for every weight of the link, bias weights
// included.
int16_t GETLINK(int16_t* number, int16_t* linkNumber, float* weights) {
    std::int16_t status;
    Net* net = findNet(number, status);
    if (!net) return status;
    Link* l = findLink(*net, linkNumber, status);
    if (!l) return status;
    for (std::size_t i = 0; i < l->weight.size(); ++i) weights[i] = l->weight[i];
    return NK_OK;
}

int16_t PUTLINK(int16_t* number, int16_t* linkNumber, float* weights) {
    std::int16_t status;
    Net* net = findNet(number, status);
    if (!net) return status;
    Link* l = findLink(*net, linkNumber, status);
    if (!l) return status;
    for (std::size_t i = 0; i < l->weight.size(); ++i) {
        l->weight[i] = weights[i];
        // The last changes belong to the replaced weights; clearing them keeps momentum from
        // carrying over into the new ones.
        l->change[i] = 0.0f;
    }
    // Without this, propagation would treat the loaded patterns as untrained and give 0.
    // Afterwards no neuron is free, so training with pattern 0 returns NK_BAD_PATTERN, while
    // retraining by number still works.
    if ((net->type == kPnn || net->type == kGrnn) && *linkNumber == 0)
        net->patternsUsed = static_cast<int>(net->slabs[l->to].value.size());
    return NK_OK;
}

}  // extern "C"
