// Connector lookup: the C++ side of the exported _GETWART family.
#pragma once

#include "model/node.h"

namespace dvx {

// Connector `port` of the inputs (connectType CON_INPUT) or outputs (0);
// null when port exceeds the count. Port 0 with CON_INPUT is the control
// connector (null when absent). Any other port below 1 is a program error
// (assertion "port == 0 && connectType == CON_INPUT"), then null.
Wart* getWart(const Node* block, int port, int connectType);
inline Wart* inputWart(const Node* b, int port) { return getWart(b, port, CON_INPUT); }
inline Wart* outputWart(const Node* b, int port) { return getWart(b, port, CON_OUTPUT); }

// The source of an input, or null.
Wart* wartSource(const Wart* w);
// Target k (1-based) of an output, null when out of range.
Wart* wartTarget(const Wart* w, int k);

// Follows source links while the connector is pass-through: the real output
// behind compound boundaries. Null for null.
Wart* wartConnect(Wart* w);
// Follows the first target while the connector is pass-through: the real
// connector downstream of compound boundaries.
Wart* outWart(Wart* w);
// Owner of outWart(target k (0-based) of output `port`), or null.
Node* outputNode(const Node* block, int port, int k);

// Signal element of output connector `w`: element `port` of the owner's
// signal record when it has one, else the owner's inline `out`. Null for
// null or for a port beyond the record.
SigElem* outSigAddrFromWart(const Wart* w);

}  // namespace dvx
