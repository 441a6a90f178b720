#include "model/edits/slider_value.h"

#include "model/node.h"

namespace dvx {

namespace {
// The slider's parameters: the value, the upper and lower end as the run
// reads them, then the same three as the diagram keeps them.
constexpr int kSliderCurrent = 0, kSliderKept = 3;
}  // namespace

bool SliderValue::apply() {
    if (!block->params) return false;
    block->params[kSliderCurrent] = value;
    block->params[kSliderKept + kSliderCurrent] = value;
    return true;
}

}  // namespace dvx
