// Runge-Kutta 4th order (173), the classical four-slope rule. With g = h/2:
// stage0 = d1 g, stage1 = 2 d2 g, stage2 = 2 d3 g, stage3 = d4 g and
// x := startState + (stage0 + stage1 + stage2 + stage3) / 3, which is
// h (d1 + 2 d2 + 2 d3 + d4) / 6.
//
// Fourth order (halving h divides the error by about 16), three evaluations
// per step beyond the run loop's. The workhorse for smooth diagrams. Wrong
// choice for stiff systems (it diverges once h times the fastest eigenvalue
// leaves its stability region, about 2.8), for derivatives with jumps inside
// a step (the order is lost), and when the needed step varies a lot over a
// run (the adaptive methods then spend far fewer evaluations).
#include "engine/integration_methods.h"
#include "engine/sim_settings.h"

namespace dvx {

void rk4Step() { rk4Advance(simSettings().stepSize); }

}  // namespace dvx
