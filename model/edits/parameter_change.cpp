/*
 * Stores each value in the parameter of the same index; one failure makes the result false.
 */
#include "model/edits/parameter_change.h"

#include "model/catalogue/block_params.h"

namespace dvx {

bool ParameterChange::apply() {
    bool stored = true;
    for (std::size_t i = 0; i < values.size(); ++i)
        stored = storeSetValue(block, static_cast<int>(i), values[i]) && stored;
    return stored;
}

}  // namespace dvx
