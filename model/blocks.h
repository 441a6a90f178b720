// Block instances: creation from a catalogue entry, registration in the
// global block table, connectors, names, deletion and destruction.
//
// A block is created registered (in globalNodes with id = position + 1, in
// the current level's member list and, without outputs, in outputBlocks)
// unless registration is switched off (ModelState). Every edit here marks
// the diagram modified.
#pragma once

#include "model/node.h"

namespace dvx {

struct BlockType;

// Creates a block of `entry` at (x, y) with nInputs inputs and nOutputs
// outputs, every per-kind set-up done (kind, sigType, flags, default name,
// parameters from the defaults, extension record, connectors with labels and
// vector/scalar marks, signal record), sized and registered.
// Returns null without creating anything when the diagram already holds
// kMaxBlocks blocks (message "Too many blocks: a diagram holds at most %d
// blocks" with that number) or when nInputs/nOutputs exceed 255.
// A null entry is a program error (assertion "entry"), then null.
Node* createBlock(const BlockType* entry, int x, int y, int nInputs, int nOutputs);

// Turns a compound made for a block whose add-on type is missing into the
// placeholder of kind 255: no member list, no record of its own.
void makeUnavailablePlaceholder(Node* block);

// The kind a block of `entry` gets (add-on entries become userFunction
// blocks, strip charts plot blocks).
int blockKindForType(const BlockType* entry);

// Same with the entry's own inputCount and outputCount (the Blocks menu).
Node* createBlockOfType(const BlockType* entry, int x, int y);

// Appends `block` to globalNodes (id := new count), to the current member
// list (setting `member`) unless level membership is off, and to
// outputBlocks when it qualifies; refreshes the status bar's Blocks field.
// Does nothing while the system blocks are being created. Returns false
// (with the "Too many blocks" message) when the table is full.
bool registerBlock(Node* block);

// RmGlbNd: removes `block` from outputBlocks, from globalNodes (the
// following blocks are renumbered) and from its level's member list;
// refreshes the Blocks field. A block whose id does not match its position
// gives the debug message "RmGlbNd: id=%d n=%lx n2=%lx" and the assertion
// "n2 == n", and is then looked up by pointer. Cheap when the block is
// near the end of the table (clearing last first is linear overall).
void unregisterBlock(Node* block);

// True when `block` is in globalNodes at position id - 1.
bool isRegisteredBlock(const Node* block);

// Element id-1 of globalNodes (element-access message and null when out of
// range).
Node* blockById(int id);

// True when `block` belongs in outputBlocks: no output ports and not a
// compound, a missing add-on's placeholder, comment or wire label.
bool qualifiesAsOutputBlock(const Node* block);

// Delete block: when byUser, an exploded compound is refused ("Cannot
// delete exploded block", returns false) and a compound's members are
// deleted first, recursively. Unless `detached`, the block leaves the
// selection and is unregistered, and the diagram becomes modified. Then it
// is destroyed.
bool deleteBlock(Node* block, bool byUser);

// Deleting through a block window: "Not a node!" when `block` is null,
// "Can't destroy exploded nodes" for an exploded compound; otherwise
// deleteBlock(block, true).
bool deleteBlockFromWindow(Node* block);

// Destroy: releases the extension record, the parameters, the signal record
// (reference count - 1), every connector (all wires removed), the three
// lists, the name text and the Node itself. The block must already be
// unregistered (or detached / never registered).
void destroyBlock(Node* block);

// Clears the diagram's blocks: empties every member list (the root's
// included) and outputBlocks, then unregisters and destroys every block of
// globalNodes, last first. The root compound, the system variables and
// detached blocks stay. Linear in the number of blocks.
void destroyAllRegisteredBlocks();

// Sets the block's text (copied into pool memory; null or "" clears it).
void setBlockName(Node* block, const char* text);

// Raw connector management, without the connector rules of connect.h.
// addConnector appends port count+1 (label, passThrough, portColour,
// flipped and vector/scalar marks as at creation); the last connector is
// removed with its wires. Output changes update outputBlocks, and any change
// rebuilds the signal record of a block that has one.
Wart* addConnector(Node* block, bool isInput);
void removeLastConnector(Node* block, bool isInput);
// The control connector (port 0, isInput | isControl); adding returns the
// existing one when there is one.
Wart* addControlConnector(Node* block);
void removeControlConnector(Node* block);

// isInput of the connector, inverted when its owner is an exploded compound
// (seen from inside, a compound's inputs act as outputs and vice versa).
bool isInputWart(const Wart* w);

// Sets `highlighted` on the block and on all its enclosing compounds (not
// the root) and asks for a repaint.
void highlightWithCompounds(Node* block);

// Kind tests used in several places.
bool isVectorBlockKind(int kind);        // 75..80
bool adaptsToWires(int kind);            // compound, positioner, variable
bool isVariableKind(int kind);           // 50, 60

}  // namespace dvx
