// The C form of a block type: the block's evaluation as one C expression,
// written once in the type's behaviour record (BlockBehavior::cForm) and
// used wherever the system writes C: the code generator's programs and
// embedded models (codegen/code_generator.cpp), and compiled runs
// (engine/compiled_form.h).
//
// A form writes its text through a CFormWriter, which knows how its
// surroundings name things: the expression of an input (the generator
// inlines the source block's own expression or names its variable, a
// compiled run reads the source element's slot), a working parameter (a
// constant, an embedded model's parameter array element, a slot), the
// time, the check slot of the forms that report a domain error. A form
// writes its pieces in the order they appear in the text (the writer
// numbers parameters and check slots as they come), most simply through
// operator<< with the tags below:
//
//     c << " cgenSqrt(" << CIn{1} << ", " << CCheck{} << ")";
//
// The forms call the generated programs' run-time library by the names it
// gives (codegen/runtime/cgen.h: LOGIC, min, max, cgenDivide, cgenSqrt, ...,
// "Zed" the zero of an unconnected input); a compiled run defines the same
// names over the simulator's own rules.
#pragma once

#include <string>
#include <string_view>

#include "model/catalogue/block_params.h"
#include "model/catalogue/block_type.h"
#include "model/node.h"

namespace dvx {

class CFormWriter {
public:
    explicit CFormWriter(Node* block) : block_(block) {}
    virtual ~CFormWriter() = default;
    CFormWriter(const CFormWriter&) = delete;
    CFormWriter& operator=(const CFormWriter&) = delete;

    Node* block() const { return block_; }

    // Appends `text` as it stands.
    virtual void text(std::string_view text) = 0;
    // The expression of input `port` (1-based) as an operand (bracketed
    // where it would not stand alone); "Zed" when it is unconnected.
    virtual void input(int port) = 0;
    // The inputs the block has (the ports 1..n a form may read).
    virtual int inputCount() const = 0;
    // Whether input `port` is connected.
    virtual bool wired(int port) const = 0;
    // Working parameter `k` (0-based).
    virtual void param(int k) = 0;
    // Whether parameter `k` stays at `value` wherever the text runs, so
    // that a form may write its short form (never where parameters can
    // change after the text is written).
    virtual bool fixedAt(int k, double value) const = 0;
    // Gives parameter `k` its number where the surroundings number the
    // parameters in the order they are named (an embedded model's parameter
    // list) without writing it.
    virtual void noteParam(int) {}
    // The simulation time ("T") and the run's start time.
    virtual void time() = 0;
    virtual void startTime() = 0;
    // The last argument of a checked library call (cgenDivide, cgenSqrt,
    // ...): where the call reports a failed evaluation.
    virtual void checkSlot() = 0;
    // Open and close a call whose failure shows as a non-finite result (a
    // library call the simulator watches, blocks/math_errors.h, or a
    // run-time library call that fails with a NaN): such a result makes a
    // compiled run call the block's routine back, which reports what
    // failed. The generator writes nothing for them.
    virtual void watch() {}
    virtual void endWatch() {}

    // Every input, `separator` between them.
    void inputs(const char* separator) {
        for (int i = 1; i <= inputCount(); ++i) {
            if (i > 1) text(separator);
            input(i);
        }
    }
    // The connected inputs only, `separator` between them.
    void connectedInputs(const char* separator) {
        bool first = true;
        for (int i = 1; i <= inputCount(); ++i) {
            if (!wired(i)) continue;
            if (!first) text(separator);
            first = false;
            input(i);
        }
    }
    int connectedCount() const {
        int n = 0;
        for (int i = 1; i <= inputCount(); ++i)
            if (wired(i)) ++n;
        return n;
    }
    // ", " and each parameter (the run-time library's calls take the
    // block's parameters after its inputs).
    void params() {
        for (int k = 0; k < blockParamCount(block_); ++k) {
            text(", ");
            param(k);
        }
    }

private:
    Node* block_;
};

// The tags of operator<<.
struct CIn {
    int port;
};
struct CParam {
    int k;
};
struct CInputs {
    const char* separator;
};
struct CParams {};
struct CTime {};
struct CStart {};
struct CCheck {};
struct CWatch {};
struct CEndWatch {};

inline CFormWriter& operator<<(CFormWriter& c, std::string_view text) {
    c.text(text);
    return c;
}
inline CFormWriter& operator<<(CFormWriter& c, CIn in) {
    c.input(in.port);
    return c;
}
inline CFormWriter& operator<<(CFormWriter& c, CParam p) {
    c.param(p.k);
    return c;
}
inline CFormWriter& operator<<(CFormWriter& c, CInputs in) {
    c.inputs(in.separator);
    return c;
}
inline CFormWriter& operator<<(CFormWriter& c, CParams) {
    c.params();
    return c;
}
inline CFormWriter& operator<<(CFormWriter& c, CTime) {
    c.time();
    return c;
}
inline CFormWriter& operator<<(CFormWriter& c, CStart) {
    c.startTime();
    return c;
}
inline CFormWriter& operator<<(CFormWriter& c, CCheck) {
    c.checkSlot();
    return c;
}
inline CFormWriter& operator<<(CFormWriter& c, CWatch) {
    c.watch();
    return c;
}
inline CFormWriter& operator<<(CFormWriter& c, CEndWatch) {
    c.endWatch();
    return c;
}

// A type's C form in its behaviour record.
struct CForm {
    // Writes the block's expression; null: the type has no form of its own
    // (the generator writes its kind's rule).
    void (*write)(CFormWriter& c) = nullptr;
    // Whether `write` computes for `block` exactly what the type's routine
    // computes (the same operations in the same order, the same checks),
    // so that a compiled run may use it in place of the routine; null: the
    // form serves the generator only and compiled runs call the block back.
    bool (*computesRoutine)(const Node* block) = nullptr;
};

// computesRoutine for a form that stands for `routine` whatever the block's
// inputs: true while the block's catalogue entry still evaluates by it.
template <EvaluateFn routine>
bool evaluatesBy(const Node* block) {
    return block->blockType && block->blockType->evaluate == routine;
}

}  // namespace dvx
