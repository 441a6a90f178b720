// The values of the six system variables ("$firstPass", "$lastPass",
// "$runCount", "$timeStep", "$timeStart", "$timeEnd"), held in the output
// of their const blocks (model/model_state.h) and read by blocks like any
// variable.
#pragma once

#include "model/model_state.h"

namespace dvx {

// Writes a system variable's value (nothing before the model exists).
void setSystemVariable(SystemVariable which, double value);
// Its value (0 before the model exists).
double systemVariableValue(SystemVariable which);

}  // namespace dvx
