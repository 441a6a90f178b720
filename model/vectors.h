// Signal resolution: from a block input to the real output (and signal
// element) behind compound connectors, wire positioners, variables and
// vector bundles. The execution order calls these once per ordering.
#pragma once

#include "model/node.h"

namespace dvx {

constexpr int kMaxVectorDepth = 100;

// The real output connector carrying element k (1-based) of the signal at
// connector `w` (an input: its source is resolved; or an output). Bundles
// (scalar-to-vector) select their input k; unbundles (vector-to-scalar)
// output k selects element k of their input. Errors resolve to null and
// highlight the bundle: "Vector connect loop on input %d" (debug message,
// more than 100 nested steps) and "Attempt to access element %d of %d long
// vector".
Wart* getVecConnect(Wart* w, int k);

// The real output connector feeding input `port` of `block` (0 = control
// connector); null when port exceeds the inputs or nothing feeds it.
Wart* getIndirectInputWart(Node* block, int port);
// Owner of that connector, or null.
Node* getIndirectInputNode(Node* block, int port);

// The signal element read by input `port`: for a variable, the element of
// its record's source; otherwise that of getIndirectInputWart. Null when
// none.
SigElem* getOutSigAddress(Node* block, int port);

}  // namespace dvx
