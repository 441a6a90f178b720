// What a block's type decides about a new block, and the two halves of its
// parameter storage.
//
// Parameters: a block of a type with paramCount n > 0 holds 2n doubles, the
// working values (read and possibly changed by evaluation) followed by the
// set values (edited by the user, shown on the block and stored in files).
// Both halves start at the type's defaults. The dialog stores a set value
// and copies it into the working value; a run start copies all set values
// into the working values (commonRunStart).
#pragma once

#include <cstdint>

#include "model/catalogue/catalogue.h"
#include "model/node.h"

namespace dvx {

// ---- Type-driven defaults of a new block -----------------------------------

// The kind a new block takes: the type's kind, except that an add-on entry
// (66) makes a user function block (65) and a strip chart (2) a plot (1).
std::uint8_t blockKindForType(const BlockType& type);

// True when a block made from `type` is a strip chart (kind 1 with the
// strip-chart flag set by the plot module).
bool typeMakesStripChart(const BlockType& type);

// True when a block made from `type` is an add-on block: kind 65, marked
// `userBlock`, its text from addonBlockText().
bool typeMakesAddonBlock(const BlockType& type);

// Type byte of a new block's output elements (block kind, after
// blockKindForType): integer for logic, comparison, pulse train, button and
// crossing detector; the data-file tag for import, export and map; double
// otherwise.
std::uint8_t outputSigTypeForKind(int kind);

// True when a block of `kind` with `outputCount` outputs keeps one output
// element per output in a signal record instead of the inline `out`.
bool kindHasSignalRecord(int kind, int outputCount);

// Marks of a new connector (port 1-based among `count` of its direction):
// kWartVector for the vector kinds 75..80, for the last input of
// vecToScalar and the last output of scalarToVec; 0 for compounds, wire
// positioners and variables (they adapt to their wires); kWartScalar
// otherwise.
std::uint8_t newConnectorMarks(int kind, bool isInput, int port, int count);

// ---- Parameter storage -----------------------------------------------------

// Allocates 2 x paramCount doubles with GALLOC, both halves filled with the
// defaults; null when the type has no parameters.
double* allocateBlockParams(const BlockType& type);

// Fills both halves of `params` (2 x paramCount doubles) with the defaults.
void fillParamDefaults(const BlockType& type, double* params);

// Number of parameters of a block (its type's paramCount; 0 without type).
int blockParamCount(const Node* block);
double* workingParams(Node* block);        // null when none
double* setParams(Node* block);            // null when none

// The parameter dialog's OK for parameter i: stores the set value and copies
// it into the working value. False when i is out of range.
bool storeSetValue(Node* block, int i, double value);

// ---- Run start -------------------------------------------------------------

// True for the kinds that use the common run-start step (every kind except
// those whose run-start steps are entirely their own).
bool kindUsesCommonRunStart(int kind);

// True for the kinds that do their own preparation before the common step
// (pulse train, crossing detector, meter).
bool kindPreparesBeforeCommonRunStart(int kind);

// The common run-start step: output and auxiliary values (or every element
// of the signal record) to 0, then the set values into the working values.
void commonRunStart(Node* block);

// ---- Retyping a logic block ------------------------------------------------

bool isLogicBlock(const Node* block);      // kind 13 or 14

// The chosen Boolean-menu entry replaces the block's kind and type when its
// inputCount is not 1 (choosing `not` changes nothing); connectors, wires
// and place stay. Returns true when the block was retyped (and redrawn).
bool retypeLogicBlock(Node* block, const BlockType& chosen);

}  // namespace dvx
