// Consistency check of the whole model, for tests and debugging after edits.
#pragma once

#include <string>

namespace dvx {

// Checks: block registration and level membership are switched on (they
// are off only inside an edit); no registered block is marked detached;
// ids equal positions + 1 in globalNodes; every block's parent
// holds it in its member list when `member` is set, and no block is in two
// member lists; every input's source lists it among its targets and every
// target's source points back (or, for a system variable feed, the
// variable's record source is that output); outputBlocks holds exactly the
// registered blocks that qualify; connector ports are numbered 1..n and
// owned by their block; signal records' counts match their sharers.
// Returns "" when everything holds, else a description of the first fault.
std::string checkModelInvariants();

}  // namespace dvx
