// Wires: connecting two connector tabs with every rule and message,
// disconnecting, the raw link used by compound building, and the connector
// rules (who may gain or lose connectors).
#pragma once

#include "model/node.h"

namespace dvx {

struct BlockType;

// Connect two tabs picked in either order. Returns 1 when a wire was made,
// 0 when refused (nothing changes):
//   "You must attach an input to an output."       two inputs or two outputs
//   "Sorry, there is already a connection on that input"
//   "Sorry, this variable already has an input"    the variable's group has
//                                                  a writer
//   "Can't connect a vector to a scalar"
// On success both ends get the vector mark of the wire (wire positioners and
// variables adopt vector or scalar on all their connectors), the input's
// source and the output's targets are linked and a variable's shared record
// takes the output as its source.
int connectWarts(Wart* a, Wart* b);

// Removes the wire ending at input `w` (nothing when unconnected), clearing
// vector marks nothing holds any more.
void disconnectInput(Wart* w);

// Output: disconnects every target (last first). Input: its wire. A
// pass-through connector loses both its source and its targets.
void disconnectAll(Wart* w);

// Raw link, no rules, no marks: to->source := from, `to` appended to
// from->targets; when `to` is input 1 of a block with a signal record, the
// record's source := from. Used when compound connectors are inserted into
// existing wires.
void linkWire(Wart* from, Wart* to);
// Raw unlink: removes `to` from its source's targets and clears its source
// (and the record source it set). No marks change.
void unlinkWire(Wart* to);

// Connector rules (menu commands). A refused request beeps; some also say
// "Cannot add input connector to %s" / "Cannot add output connector to %s"
// with _NODENAME. Return true when the block changed.
bool addInputConnector(Node* block);
bool addOutputConnector(Node* block);
bool removeInputConnector(Node* block);
bool removeOutputConnector(Node* block);
// Adds the control connector, or removes it (with its wire) when present.
void toggleControlConnector(Node* block);

// The connector counts a block of `type` can have: the type's own counts,
// widened by what the add/remove commands allow and by what the block's own
// setup gives it (mapInputCount, a linear system's matrices, a neural net's
// network). A diagram file's counts outside this range would give a block
// its routine cannot serve.
struct ConnectorRange {
    int fewest;
    int most;
};
ConnectorRange inputCountRange(const BlockType* type);
ConnectorRange outputCountRange(const BlockType* type);
// Inputs of a map block: one for a 1-D table, two for a 2-D one.
int mapInputCount(bool twoDimensional);

}  // namespace dvx
