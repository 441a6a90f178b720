// Block instances (Node), connector tabs (Wart) and signal storage.
//
// A wire is not an object of its own: it is the link from an input Wart to
// the output Wart feeding it (`source`), mirrored by the output's `targets`.
// Every record here comes zero-filled from GALLOC and is freed by its owner.
#pragma once

#include <cstdint>

#include "dravex.h"

namespace dvx {

struct BlockType;
struct Node;
struct Wart;

// Signal element: a type byte (3 = 16-bit integer in the value, anything
// else = double) and the value. Readers convert an integer to a double.
constexpr std::uint8_t kSigInteger = 3;
constexpr std::uint8_t kSigDouble = 1;
constexpr std::uint8_t kSigDataFile = 15;

struct SigElem {
    std::uint8_t type;
    union {
        double d;
        std::int16_t i;
        struct SignalRecord* record;   // Node::out of a block with hasSignalRecord
    } v;
};

// Value of a signal element as a double.
inline double sigValue(const SigElem* e) {
    return e->type == kSigInteger ? static_cast<double>(e->v.i) : e->v.d;
}

// Shared, reference-counted output storage of blocks with several outputs,
// of variables (same-named variables share one), file blocks and others.
// `elems` holds one element per output port, in port order.
struct SignalRecord {
    std::uint8_t flags;          // 0x04 used by the execution order
    std::int16_t refCount;
    Wart* source;                // output feeding input 1 of the owning variable
    std::int32_t elemCount;      // number of elements in `elems`
    SigElem elems[1];            // allocated with elemCount elements
};

// Node::flags
enum NodeFlag : std::uint8_t {
    kNodeVisited = 0x01,
    kNodeSelected = 0x02,
    kNodeMember = 0x04,        // 'M'
    kNodeCompound = 0x08,      // 'C'
    kNodeLetterL = 0x10,       // 'L', carried through files unchanged
    kNodeExploded = 0x20,
    kNodeRotated = 0x40,       // 'R'
    kNodeHighlighted = 0x80,
};

// Node::flags2
enum NodeFlag2 : std::uint8_t {
    kNodeHasSignalRecord = 0x01,
    kNodeUserBlock = 0x02,     // 'U'
    kNodeDetached = 0x04,
    kNodeLetterK = 0x10,       // 'K', carried through files unchanged
    kNodeOrdered = 0x40,
};

// Wart::flags
enum WartFlag : std::uint8_t {
    kWartIsInput = 0x01,
    kWartPassThrough = 0x02,
    kWartPortColour = 0x04,
    kWartFlipped = 0x08,
    kWartSelected = 0x10,
    kWartVector = 0x20,
    kWartScalar = 0x40,
    kWartIsControl = 0x80,
};

constexpr int CON_INPUT = 1;
constexpr int CON_OUTPUT = 0;

// Diagram coordinates are 32-bit: a diagram of a million blocks reaches
// far beyond 16 bits. Readers keep every coordinate within
// kCoordinateLimit of the origin, so that a coordinate plus a size or a
// scroll position still fits in 32 bits.
constexpr std::int32_t kCoordinateLimit = 1000000000;

struct BlockRect {
    std::int32_t left, top, right, bottom;
};

struct Wart {
    std::uint8_t flags;
    std::uint8_t port;           // 1-based; 0 for the control connector
    std::uint8_t label;          // character on the tab, 0 = none
    std::uint16_t window;        // canvas window, 0 when not shown
    Node* owner;
    Wart* source;                // inputs: the output feeding this input
    List targets;                // outputs: inputs fed, in connection order
};

struct Node {
    std::uint8_t kind;
    std::uint8_t sigType;
    std::uint8_t flags;
    std::uint8_t flags2;
    Wart* control;
    List inputs;                 // Wart*, port i at index i-1
    List inSignals;              // SigElem*, rebuilt before each run
    List outputs;                // Wart*
    std::int32_t id;             // 1-based position in globalNodes
    std::uint16_t window;
    Node* parent;
    Node* clone;
    BlockRect rect;
    std::int32_t savedRight, savedBottom;
    char* name;
    double* params;              // 2 x paramCount: working, then set values
    SigElem out;
    SigElem aux;
    void* ext;                   // per-kind extension record
    const BlockType* blockType;
};

}  // namespace dvx
