// The kit on its own: the statuses of misuse, one per kind of mistake, and
// the fixed-seed weight initialisation.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "neurokit/neurokit.h"

namespace {

// A network built and killed with the test.
struct KitNet {
    // The kit calls take their arguments by address, numbers as 16-bit integers, so the network
    // number lives in a field whose address a test can pass straight on. GETNEXTNET overwrites the
    // -1.
    std::int16_t n = -1;
    explicit KitNet(int type) {
        // gtest's ASSERT_ macros return from the enclosing function and do not compile in a
        // constructor, so a failure here is recorded with EXPECT_EQ and the test goes on.
        EXPECT_EQ(GETNEXTNET(&n), 0);
        std::int16_t t = static_cast<std::int16_t>(type);
        EXPECT_EQ(MAKENET(&n, &t), 0);
    }
    // The status is dropped on purpose: a test may have killed the network already and set n to
    // -1, and KILLNET answers a negative number with NK_BAD_NET.
    ~KitNet() { KILLNET(&n); }
    // Narrows plain ints into 16-bit locals whose addresses the call needs, and hands back the raw
    // status so that the misuse cases can use the same helper as the set-up.
    int slab(int number, int count, int kind) {
        std::int16_t s = static_cast<std::int16_t>(number), c = static_cast<std::int16_t>(count),
                     k = static_cast<std::int16_t>(kind);
        return MAKESLAB(&n, &s, &c, &k);
    }
    // Note the order of the arguments: the tests write number, from, to, range, while MAKELINK
    // takes the range before the two slabs.
    int link(int number, int from, int to, float range = 0.5f) {
        std::int16_t l = static_cast<std::int16_t>(number), f = static_cast<std::int16_t>(from),
                     t = static_cast<std::int16_t>(to);
        return MAKELINK(&n, &l, &range, &f, &t);
    }
};

// The slab calls copy a whole slab: they take the length of the caller's
// array and refuse one shorter than the slab, touching neither side.
TEST(NeuroKit, SlabCallsRefuseAnArrayShorterThanTheSlab) {
    KitNet bp(1);
    ASSERT_EQ(bp.slab(0, 4, 0), 0);
    struct Case {
        std::int16_t length;
        int status;
    };
    // The slab has four neurons: 3 is one short, 0 and -1 are the degenerate lengths, 4 fits
    // exactly and 6 is longer than the slab, which is allowed.
    for (const Case c : {Case{3, NK_BAD_NEURON}, Case{0, NK_BAD_NEURON}, Case{-1, NK_BAD_NEURON}, Case{4, NK_OK},
                         Case{6, NK_OK}}) {
        // reset holds the slab's true length, apart from the length under test, so clearing the
        // slab and reading it back succeed in each case.
        std::int16_t slab = 0, reset = 4;
        float zeros[6] = {0, 0, 0, 0, 0, 0};
        ASSERT_EQ(PUTSLAB(&bp.n, &slab, zeros, &reset), 0);
        // Canaries beyond `length` must stay as they are.
        float in[6] = {1, 2, 3, 4, 5, 6};
        std::int16_t length = c.length;
        EXPECT_EQ(PUTSLAB(&bp.n, &slab, in, &length), c.status) << c.length;
        // -1 occurs neither in zeros nor in in, so an element that still holds it was not written.
        float out[6] = {-1, -1, -1, -1, -1, -1};
        ASSERT_EQ(GETSLAB(&bp.n, &slab, out, &reset), 0);
        // A refused PUTSLAB must leave the zeros stored just before; an accepted one leaves 1, 2,
        // 3, 4. Checking the first and the fourth neuron also catches a partial copy, such as
        // three values for length 3.
        const float expected = c.status == NK_OK ? 1.0f : 0.0f;
        EXPECT_EQ(out[0], expected) << c.length;
        EXPECT_EQ(out[3], c.status == NK_OK ? 4.0f : 0.0f) << c.length;
        EXPECT_EQ(out[4], -1.0f) << c.length;
        float got[6] = {-1, -1, -1, -1, -1, -1};
        EXPECT_EQ(GETSLAB(&bp.n, &slab, got, &length), c.status) << c.length;
        EXPECT_EQ(got[0], c.status == NK_OK ? expected : -1.0f) << c.length;
        // With length 6 the call succeeds but must still write four values, the size of the slab,
        // so the fifth stays at -1.
        EXPECT_EQ(got[4], -1.0f) << c.length;
    }
}

TEST(NeuroKit, MisuseGivesItsStatus) {
    // The networks built here are bp with 2-3-1 neurons, pnn with 1-2-2 and lvq with 1-2. Slab
    // kinds 0, 1 and 2 are input, hidden and output, which the cases on wrong slabs depend on.
    KitNet bp(1), pnn(6), lvq(4);
    ASSERT_EQ(bp.slab(0, 2, 0), 0);
    ASSERT_EQ(bp.slab(1, 3, 1), 0);
    ASSERT_EQ(bp.slab(2, 1, 2), 0);
    ASSERT_EQ(bp.link(0, 0, 1), 0);
    ASSERT_EQ(bp.link(1, 1, 2), 0);
    ASSERT_EQ(pnn.slab(0, 1, 0), 0);
    ASSERT_EQ(pnn.slab(1, 2, 1), 0);
    ASSERT_EQ(pnn.slab(2, 2, 2), 0);
    ASSERT_EQ(pnn.link(0, 0, 1), 0);
    ASSERT_EQ(pnn.link(1, 1, 2), 0);
    ASSERT_EQ(lvq.slab(0, 1, 0), 0);
    ASSERT_EQ(lvq.slab(1, 2, 2), 0);
    ASSERT_EQ(lvq.link(0, 0, 1), 0);

    float values[8] = {0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f};
    std::int16_t valueCount = 8;
    float error = 0, zeroSmoothing = 0.0f, tinySmoothing = 1e-20f, smoothing = 0.1f;
    std::int16_t zero = 0, one = 1, two = 2, seven = 7, minusOne = -1, bad = 99, category = 0;
    struct Case {
        const char* what;
        // A callable, so that the call runs in the loop below and not while the table is being
        // built.
        std::function<int()> call;
        int status;
    } cases[] = {
        {"unknown math", [&] { return SETMATH(&one); }, NK_BAD_MATH},
        {"kill a negative number", [&] { return KILLNET(&minusOne); }, NK_BAD_NET},
        {"kill a free number", [&] { std::int16_t f = 32000; return KILLNET(&f); }, NK_NET_NOT_IN_USE},
        {"unknown type", [&] { std::int16_t f = 32000, t = 3; return MAKENET(&f, &t); }, NK_UNKNOWN_TYPE},
        {"make twice", [&] { std::int16_t t = 1; return MAKENET(&bp.n, &t); }, NK_NET_IN_USE},
        {"slab kind", [&] { return bp.slab(5, 1, 3); }, NK_BAD_SLAB_KIND},
        {"slab number", [&] { return bp.slab(NK_MAX_SLABS, 1, 1); }, NK_BAD_SLAB},
        {"slab twice", [&] { return bp.slab(1, 3, 1); }, NK_SLAB_IN_USE},
        {"empty slab", [&] { return bp.slab(5, 0, 1); }, NK_EMPTY_SLAB},
        {"link from a missing slab", [&] { return bp.link(5, 9, 2); }, NK_SLAB_NOT_IN_USE},
        {"second link into a slab", [&] { return bp.link(5, 0, 2); }, NK_SLAB_LINKS_FULL},
        {"link number", [&] { return bp.link(NK_MAX_LINKS, 0, 1); }, NK_BAD_LINK},
        {"link twice", [&] { return bp.link(1, 0, 2); }, NK_LINK_IN_USE},
        {"unused link", [&] { std::int16_t l = 7; return GETLINK(&bp.n, &l, values); }, NK_LINK_NOT_IN_USE},
        {"back propagation on a PNN", [&] { return BPPROPAGATE(&pnn.n, &one); }, NK_WRONG_TYPE},
        {"propagate the input slab", [&] { return BPPROPAGATE(&bp.n, &zero); }, NK_NOT_LINKED},
        {"evaluate a hidden slab", [&] { return BPEVALUATE(&bp.n, &one, values, &error); }, NK_NOT_OUTPUT},
        {"negative neighbourhood", [&] { return LVQTRAIN(&lvq.n, &zero, &error, &minusOne, &zero); },
         NK_BAD_NEIGHBORHOOD},
        {"category beyond the neurons", [&] { return LVQTRAIN(&lvq.n, &zero, &error, &zero, &bad); }, NK_BAD_NEURON},
        {"LVQ evaluate of the input", [&] { return LVQEVALUATE(&lvq.n, &zero, &category, &zero); }, NK_NOT_OUTPUT},
        {"smoothing 0", [&] { return PNNPROPAGATE(&pnn.n, &one, &zeroSmoothing); }, NK_BAD_SMOOTHING},
        {"smoothing too small", [&] { return PNNPROPAGATE(&pnn.n, &one, &tinySmoothing); }, NK_SMOOTHING_RANGE},
        {"retrain a pattern not trained", [&] { return PNNTRAIN(&pnn.n, &zero, &one); }, NK_BAD_PATTERN},
        {"evaluate pattern not trained", [&] { return PNNEVALUATE(&pnn.n, &two, values, &one); }, NK_BAD_PATTERN},
        {"GRNN call on a PNN", [&] { return GRNNPROPAGATE(&pnn.n, &one, &smoothing); }, NK_WRONG_TYPE},
        {"slab beyond the range", [&] { return GETSLAB(&bp.n, &seven, values, &valueCount); }, NK_SLAB_NOT_IN_USE},
        {"too many weights", [&] {
             // 32767 * 32767 is over a billion weights. The status is computed before big's
             // destructor kills the network, so nothing is left for later cases.
             KitNet big(1);
             big.slab(0, 32767, 0);
             big.slab(1, 32767, 2);
             return big.link(0, 0, 1);
         }, NK_NO_MEMORY},
        {"too many neurons", [&] {
             // The first two slabs come to 65534 neurons and the third would make 65544, more than
             // 16 bits can count.
             KitNet big(1);
             big.slab(0, 32767, 0);
             big.slab(1, 32767, 1);
             return big.slab(2, 10, 2);
         }, NK_NO_MEMORY},
    };
    // The cases share the three networks and run in table order, so a refused call must change
    // nothing: link 5 is refused for its missing slab and must still be unused when the next case
    // tries it.
    for (const Case& c : cases) EXPECT_EQ(c.call(), c.status) << c.what;

    // The pattern slab takes two patterns, not a third.
    for (int p = 0; p < 2; ++p) {
        // Pattern number 0 stands for a new pattern and a positive number for one already trained,
        // which is why the two cases with pattern 1 are refused while nothing is trained.
        ASSERT_EQ(PNNEVALUATE(&pnn.n, &two, values, &zero), 0);
        ASSERT_EQ(PNNTRAIN(&pnn.n, &one, &zero), 0);
        ASSERT_EQ(PNNTRAIN(&pnn.n, &zero, &zero), 0) << p;
    }
    // The hidden slab was made with two neurons, one for each pattern, so a third new pattern
    // finds no room.
    EXPECT_EQ(PNNTRAIN(&pnn.n, &zero, &zero), NK_BAD_PATTERN);
    EXPECT_EQ(PNNTRAIN(&pnn.n, &zero, &two), 0);   // retraining pattern 2
    // The refusals before must leave the network usable: with patterns trained and a smoothing of
    // 0.1 the propagation goes through.
    EXPECT_EQ(PNNPROPAGATE(&pnn.n, &one, &smoothing), 0);
}

TEST(NeuroKit, NetworksAreNumberedFromTheLowestFreeOne) {
    KitNet a(1);
    KitNet b(1);
    EXPECT_NE(a.n, b.n);
    std::int16_t freed = a.n;
    ASSERT_EQ(KILLNET(&a.n), 0);
    std::int16_t next = -1;
    ASSERT_EQ(GETNEXTNET(&next), 0);
    // a was numbered before b, so its number was the lowest free one then and is again once a is
    // killed, while b's stays taken.
    EXPECT_EQ(next, freed);
    // Without this the destructor would kill by a number that no longer belongs to a.
    a.n = -1;
}

TEST(NeuroKit, InitialWeightsAreUniformInTheRangeAndRepeat) {
    std::vector<float> first, second;
    // Each pass builds and kills its own network, so equal vectors show that the weights do not
    // depend on what was drawn for an earlier network.
    for (auto* out : {&first, &second}) {
        KitNet net(2);
        ASSERT_EQ(net.slab(0, 20, 0), 0);
        ASSERT_EQ(net.slab(1, 50, 2), 0);
        ASSERT_EQ(net.link(0, 0, 1, 0.3f), 0);
        // Each of the 50 receiving neurons has 20 weights from the sending slab and one more of
        // its own, 1050 in all.
        out->resize(50 * 21);
        std::int16_t l = 0;
        ASSERT_EQ(GETLINK(&net.n, &l, out->data()), 0);
    }
    EXPECT_EQ(first, second);
    double sum = 0, squares = 0;
    for (float w : first) {
        EXPECT_LE(std::fabs(w), 0.3f);
        sum += w;
        squares += static_cast<double>(w) * w;
    }
    const double n = static_cast<double>(first.size());
    // Uniform on [-0.3, 0.3]: mean 0, variance 0.09 / 3 = 0.03.
    EXPECT_NEAR(sum / n, 0.0, 0.02);
    // With 1050 weights the standard error is about 0.0054 for the mean and 0.0008 for the mean
    // square, so both tolerances lie more than three errors out. As the weights repeat, the
    // outcome does not vary between runs.
    EXPECT_NEAR(squares / n, 0.03, 0.004);
}

}  // namespace
