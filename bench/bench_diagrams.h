// Diagrams the benchmarks build in code: the block helpers and the Lorenz
// system (3 integrators started at 1, sigma 10, rho 28, beta 8/3; 13 blocks
// in a fixed order, so that every benchmark runs the same execution order).
// The caller adds the output block that makes the states evaluated.
#pragma once

#include "model/blocks.h"
#include "model/catalogue/block_params.h"
#include "model/catalogue/catalogue.h"
#include "model/connect.h"
#include "model/node.h"
#include "model/wart_lookup.h"

namespace dvx::bench {

// A block of the catalogue's type with its usual connectors (or `inputs`).
inline Node* make(const char* name, int inputs = -1) {
    const BlockType* t = findBlockType(name);
    return createBlock(t, 0, 0, inputs < 0 ? t->inputCount : inputs, t->outputCount);
}
inline void wire(Node* from, Node* to, int port = 1) { connectWarts(outputWart(from, 1), inputWart(to, port)); }
inline void minus(Node* sum, int port) { inputWart(sum, port)->label = '-'; }
inline void param(Node* b, int i, double v) { storeSetValue(b, i, v); }

struct LorenzStates {
    Node *x, *y, *z;
};

inline LorenzStates buildLorenzSystem() {
    LorenzStates l{make("integrator"), make("integrator"), make("integrator")};
    param(l.x, 0, 1.0);
    param(l.y, 0, 1.0);
    param(l.z, 0, 1.0);
    Node* rho = make("const");
    param(rho, 0, 28.0);
    Node* s1 = make("summingJunction");   // y - x
    wire(l.y, s1, 1);
    wire(l.x, s1, 2);
    minus(s1, 2);
    Node* sigma = make("gain");
    param(sigma, 0, 10.0);
    wire(s1, sigma);
    wire(sigma, l.x);
    Node* s2 = make("summingJunction");   // rho - z
    wire(rho, s2, 1);
    wire(l.z, s2, 2);
    minus(s2, 2);
    Node* p1 = make("*");                 // x (rho - z)
    wire(l.x, p1, 1);
    wire(s2, p1, 2);
    Node* s3 = make("summingJunction");   // x (rho - z) - y
    wire(p1, s3, 1);
    wire(l.y, s3, 2);
    minus(s3, 2);
    wire(s3, l.y);
    Node* p2 = make("*");                 // x y
    wire(l.x, p2, 1);
    wire(l.y, p2, 2);
    Node* beta = make("gain");            // beta z
    param(beta, 0, 8.0 / 3.0);
    wire(l.z, beta);
    Node* s4 = make("summingJunction");   // x y - beta z
    wire(p2, s4, 1);
    wire(beta, s4, 2);
    minus(s4, 2);
    wire(s4, l.z);
    return l;
}

}  // namespace dvx::bench
