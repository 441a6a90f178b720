// The math error report.
#include "blocks/math_errors.h"

#include "engine/run_state.h"
#include "model/blocks.h"

namespace dvx {

const char* mathErrorKindText(MathErrorKind kind) {
    switch (kind) {
    case MathErrorKind::domain: return "Domain";
    case MathErrorKind::singularity: return "Singularity";
    case MathErrorKind::overflow: return "Overflow";
    case MathErrorKind::partialPrecisionLoss: return "Partial precision loss";
    default: return "Math";
    }
}

MathErrorKind mathErrorKindOfFlags(int flags) {
    // The first match wins when several flags are raised: divide-by-zero together with overflow is
    // reported as a singularity, and invalid outranks both.
    if (flags & FE_INVALID) return MathErrorKind::domain;
    if (flags & FE_DIVBYZERO) return MathErrorKind::singularity;
    if (flags & FE_OVERFLOW) return MathErrorKind::overflow;
    return MathErrorKind::none;
}

void reportMathError(Node* block, MathErrorKind kind, const char* function, double argument) {
    if (block) highlightWithCompounds(block);
    noteBlockError();
    // The message comes last because Abort leaves through the recovery point, and the highlight
    // and the noted error must already be in place by then.
    _DEBMSG("%s error in %s(%g)", mathErrorKindText(kind), function ? function : "", argument);
}

}  // namespace dvx
