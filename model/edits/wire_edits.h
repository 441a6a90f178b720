// Wires: connecting two connector tabs (a wire drag's drop), taking a wire
// off the input it ends at (the press that picks up a wire), deleting the
// selected wire (Del).
#pragma once

#include "model/edits/diagram_edit.h"

namespace dvx {

struct Wart;

// A wire between the tabs `a` and `b`, picked in either order, with every
// rule and message of connectWarts. The step also holds a wire taken off
// an input earlier in the same drag.
class ConnectWires : public DiagramEdit {
public:
    ConnectWires(Wart* a, Wart* b) : a(a), b(b) {}
    const char* name() const override { return "Wire"; }
    bool apply() override;
    Wart* const a;
    Wart* const b;
};

// The wire ending at `input` comes off; the drag that picked it up ends
// the step (dropped nowhere, it is an unwiring).
class Unwire : public DiagramEdit {
public:
    explicit Unwire(Wart* input) : input(input) { record = Record::name; }
    const char* name() const override { return "Unwire"; }
    bool apply() override;
    Wart* const input;
};

// The selected wire (the input it ends at) is deleted: one step.
class DeleteWire : public DiagramEdit {
public:
    explicit DeleteWire(Wart* input) : input(input) {}
    const char* name() const override { return "Delete Wire"; }
    bool apply() override;
    Wart* const input;
};

}  // namespace dvx
