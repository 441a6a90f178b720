// Compiled runs' side of the block types' C forms (model/catalogue/c_form.h):
// a table entry whose type has a form that computes what its routine
// computes becomes one assignment of that expression to the block's output
// element, over the table's slots (CFormText): an input reads its source
// element (an integer source converted to double, as sigValue does), a
// parameter the block's working value, the time the run's clock.
//
// The run-time library's names the forms call (LOGIC, min, max, the checked
// cgen functions, Zed) are defined by kCFormPrelude over the simulator's
// own rules. A checked call that fails, or a watched call whose result is
// not finite, makes the entry call its routine back in its place: the
// routine evaluates again, reports the block error or the math error with
// its own message at the same step and leaves the output as it leaves it.
#pragma once

#include "engine/compiled_run.h"
#include "engine/execution_lists.h"

namespace dvx {

// Writes the C form of `entry` (entry `index` of its table) into `c`.
// False when the entry has none a compiled run may use: no form, a gate, a
// routine other than the one the form stands for, or a form that does not
// compute the routine for this block (its computesRoutine).
bool writeEntryCForm(const CompiledBlock& entry, int index, CFormText& c);

// What the forms' text needs besides the slot macros D and O.
extern const char* const kCFormPrelude;

}  // namespace dvx
