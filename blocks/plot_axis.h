// Axis arithmetic of plots, strip charts and meters: rescaling bounds,
// automatic ranging of a value, the tick count and the tick label values
// and texts. Pure functions; the drawing code and the recording share them.
#pragma once

#include <string>

#include "blocks/plot_record.h"
#include "model/util/number_text.h"   // the labels' text: floatToString

namespace dvx {

// Orders lower <= upper; a logarithmic axis is rounded out to whole
// decades; scale = 20480 / span (decades for a log axis), 1e15 for span 0.
void rescaleBounds(Bounds& b, bool logarithmic);

// Decades of a logarithmic axis (the span rescaleBounds uses).
int logDecades(const Bounds& b);

// Ranges `x` into `b`. With `firstStep`, bounds of exactly (0, 0) become
// (x, x) and nothing more happens. Returns true when the bounds changed.
bool autoRange(Bounds& b, double x, bool logarithmic, bool firstStep);

// Number of tick intervals between lo and hi (0: no ticks).
int tickCount(double lo, double hi);

// Value of label k of n on an axis from lo to hi (counting up from lo).
// `previous` is the value of the label before it (for the rule that a label
// far smaller than its neighbour is shown as 0).
double tickValue(double lo, double hi, int k, int n, double previous);


}  // namespace dvx
