// Variables: blocks of kind 60 (and 50) that connect by name. All variables
// of one name share one signal record whose source is the output feeding the
// group's one writer. Names starting with ':' are local to their compound.
// A variable named like a system variable is fed by it without a wire.
#pragma once

#include "model/node.h"

namespace dvx {

// Index 0..5 of the system variable with this name, or -1.
int systemVariableIndex(const char* name);
// The system variable block with this name, or null.
Node* systemVariableNamed(const char* name);
// System variable block 0..5, or null before initModel.
Node* systemVariable(int index);
// The unnamed const block of value 0.
Node* zeroConstBlock();

// Ties variable `v` to its group by name (call after creation, loading,
// pasting, renaming, cloning or moving into a compound):
//  - a system variable name: `v` gets a fresh record fed by that system
//    variable (listed among its output's targets, no wire drawn);
//  - otherwise the first other variable of the same kind and name among the
//    candidates (its compound's members for a ':' name, else globalNodes)
//    with a record: `v` shares it. When both already have a writer, `v`'s
//    input wire is removed and "Variable %s already has input connection"
//    is shown (v's caption) and `v` is highlighted - or, while conflicts
//    are collected (clone wiring), `v` is set aside untouched.
//  - no such candidate: `v` keeps its own record.
// Blocks of other kinds are ignored.
void linkVariableByName(Node* v);

// Removes `v`'s input from a system variable's targets (before renaming or
// destroying a variable fed by one). Safe to call on any block.
void detachSystemVariableFeed(Node* v);

// Collecting second writers instead of reporting them (clone wiring).
// beginCollecting clears the set-aside list; the caller reads
// modelState().setAsideVariables and calls endCollecting, which frees it.
void beginCollectingVariableConflicts();
void endCollectingVariableConflicts();

// The follow-variables switch (on by default).
void setFollowVariables(bool on);
bool followVariables();

// Reports a variable without a writer once: highlights it with its
// compounds and says "Variable %s is unassigned (in %s)" with its name and
// the enclosing compound's name, or "top level". Nothing when it is already
// highlighted.
void reportUnassignedVariable(Node* v);

}  // namespace dvx
