/* neurokit: a small neural-network kit with a C interface.
 *
 * A network is a numbered set of slabs (layers of neurons) joined by
 * numbered links (weight matrices). Every call takes its arguments by
 * address and returns a 16-bit status: 0 for success, otherwise one of the
 * NK_* codes below. Values cross the interface in single precision.
 *
 * Network types (MAKENET):
 *   1  back propagation: sigmoid neurons, one bias weight per neuron
 *   2  back propagation with momentum
 *   4  Kohonen / learning vector quantisation: the output slab holds one
 *      prototype per neuron, the winner is the nearest one
 *   6  probabilistic network (PNN): slab 1 holds one pattern neuron per
 *      trained pattern with a Gaussian kernel, slab 2 one neuron per class
 *   8  general regression network (GRNN): like 6, the output is the
 *      kernel-weighted mean of the trained targets
 *
 * Slabs are numbered 0 .. NK_MAX_SLABS - 1, links 0 .. NK_MAX_LINKS - 1,
 * networks 0 .. NK_MAX_NETS - 1. A slab has at most one link into it.
 *
 * Link weights (GETLINK / PUTLINK) are `to` rows of `from + b` values,
 * row j holding the weights from every neuron of the from-slab into
 * neuron j of the to-slab, then (b = 1, types 1 and 2 only) its bias
 * weight. So a link holds to x (from + b) values.
 *   type 4, link into the output slab: row k is prototype k.
 *   types 6 and 8, link 0 (input -> pattern slab): row j is pattern j.
 *   types 6 and 8, link 1 (pattern -> output slab): row k holds, per
 *     pattern neuron, its membership of class k (type 6: 1 or 0) or its
 *     target value k (type 8).
 * A PUTLINK into link 0 of a type 6 or 8 network makes every pattern
 * neuron count as trained (a network read back from its weights).
 *
 * Weights are initialised by MAKELINK uniformly in [-range, range] from a
 * generator that every MAKENET seeds with the same fixed value, so a
 * network built twice the same way starts from the same weights.
 *
 * Calls (slab/link/net arguments are 16-bit; reals are float):
 *   SETMATH(type)            only math type 0 (single precision) exists
 *   KILLNET(net)             frees the network
 *   GETNEXTNET(net)          writes the lowest free network number
 *   MAKENET(net, type)
 *   MAKESLAB(net, slab, count, kind)   kind 0 input, 1 hidden, 2 output
 *   MAKELINK(net, link, range, from, to)
 *   PUTSLAB / GETSLAB(net, slab, values, length)   the slab's activations;
 *                            `length` is the number of values the array
 *                            holds: an array shorter than the slab is
 *                            refused with NK_BAD_NEURON, nothing copied
 *   BPPROPAGATE(net, slab)   activations of `slab` from its link
 *   BPEVALUATE(net, slab, target, error)   output slab only; error is the
 *                            largest |target - output| of the slab
 *   BPTRAIN(net, link, rate, momentum, mode)   one gradient step on the
 *                            link; call from the output link back to link
 *                            0 after BPEVALUATE (mode is unused, pass 0)
 *   LVQPROPAGATE(net, slab)  squared distance of the input to every
 *                            prototype of `slab`
 *   LVQEVALUATE(net, slab, category, mode)   the nearest prototype
 *   LVQTRAIN(net, link, rate, neighborhood, category)   moves prototype
 *                            `category` and those within `neighborhood`
 *                            index steps of it towards the input
 *   PNNPROPAGATE / GRNNPROPAGATE(net, slab, smoothing)   slab 1: kernel
 *                            activations; slab 2: class scores (PNN, the
 *                            mean kernel activation of the class) or the
 *                            regression (GRNN)
 *   PNNEVALUATE / GRNNEVALUATE(net, slab, target, pattern)   output slab
 *                            := target, kept for the next TRAIN
 *   PNNTRAIN / GRNNTRAIN(net, slab, pattern)   slab 1: stores the kept
 *                            target for the pattern neuron; slab 0: stores
 *                            the input slab as its pattern. Pattern 0 is
 *                            the next untrained neuron (it counts as
 *                            trained after slab 0); pattern p > 0 retrains
 *                            neuron p - 1.
 *   GETLINK / PUTLINK(net, link, weights)
 */
#ifndef NEUROKIT_H
#define NEUROKIT_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define NK_MAX_NETS 32767
#define NK_MAX_SLABS 64
#define NK_MAX_LINKS 64
/* The most weights and neurons a network may hold in all (beyond them:
 * status NK_NO_MEMORY). */
#define NK_MAX_WEIGHTS (1024L * 1024L)
#define NK_MAX_NEURONS 65536L

enum {
    NK_OK = 0,
    NK_NO_MEMORY = 1,
    NK_UNKNOWN_TYPE = 2,
    NK_BAD_NET = 3,
    NK_NET_IN_USE = 4,
    NK_NET_NOT_IN_USE = 5,
    NK_BAD_SLAB_KIND = 6,
    NK_BAD_SLAB = 7,
    NK_SLAB_IN_USE = 8,
    NK_SLAB_NOT_IN_USE = 9,
    NK_EMPTY_SLAB = 10,
    NK_BAD_LINK = 12,
    NK_SLAB_LINKS_FULL = 13,
    NK_LINK_IN_USE = 14,
    NK_LINK_NOT_IN_USE = 15,
    NK_WRONG_TYPE = 16,
    NK_NOT_LINKED = 17,
    NK_NOT_OUTPUT = 18,
    NK_BAD_MATH = 22,
    NK_BAD_NEIGHBORHOOD = 23,
    NK_BAD_NEURON = 24,
    NK_BAD_PATTERN = 31,
    NK_BAD_SMOOTHING = 32,
    NK_SMOOTHING_RANGE = 38
};

int16_t SETMATH(int16_t* mathType);
int16_t KILLNET(int16_t* net);
int16_t GETNEXTNET(int16_t* net);
int16_t MAKENET(int16_t* net, int16_t* type);
int16_t MAKESLAB(int16_t* net, int16_t* slab, int16_t* count, int16_t* kind);
int16_t MAKELINK(int16_t* net, int16_t* link, float* range, int16_t* from, int16_t* to);
int16_t PUTSLAB(int16_t* net, int16_t* slab, float* values, int16_t* length);
int16_t GETSLAB(int16_t* net, int16_t* slab, float* values, int16_t* length);
int16_t BPPROPAGATE(int16_t* net, int16_t* slab);
int16_t BPEVALUATE(int16_t* net, int16_t* slab, float* target, float* error);
int16_t BPTRAIN(int16_t* net, int16_t* link, float* rate, float* momentum, int16_t* mode);
int16_t LVQPROPAGATE(int16_t* net, int16_t* slab);
int16_t LVQEVALUATE(int16_t* net, int16_t* slab, int16_t* category, int16_t* mode);
int16_t LVQTRAIN(int16_t* net, int16_t* link, float* rate, int16_t* neighborhood, int16_t* category);
int16_t PNNPROPAGATE(int16_t* net, int16_t* slab, float* smoothing);
int16_t PNNEVALUATE(int16_t* net, int16_t* slab, float* target, int16_t* pattern);
int16_t PNNTRAIN(int16_t* net, int16_t* slab, int16_t* pattern);
int16_t GRNNPROPAGATE(int16_t* net, int16_t* slab, float* smoothing);
int16_t GRNNEVALUATE(int16_t* net, int16_t* slab, float* target, int16_t* pattern);
int16_t GRNNTRAIN(int16_t* net, int16_t* slab, int16_t* pattern);
int16_t GETLINK(int16_t* net, int16_t* link, float* weights);
int16_t PUTLINK(int16_t* net, int16_t* link, float* weights);

#ifdef __cplusplus
}
#endif

#endif /* NEUROKIT_H */
