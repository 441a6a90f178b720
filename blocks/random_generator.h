// The random generator shared by the noise and gaussian blocks: a linear
// congruential generator of the classic C library form. Each draw sets
// s := s * 214013 + 2531011 (mod 2^32) and yields bits 16..30 of the new
// state, 0..32767. The state is 1 when the program starts; it carries on
// from run to run unless the run start reseeds it.
#pragma once

#include "engine/sim_settings.h"   // seedFromSetting

#include <cstdint>

namespace dvx {

constexpr int kRandomMax = 32767;

struct RandomGenerator {
    std::uint32_t state = 1;
};

RandomGenerator& randomGenerator();

// One draw, 0..32767.
inline int drawRandom() {
    RandomGenerator& g = randomGenerator();
    g.state = g.state * 214013u + 2531011u;
    return static_cast<int>((g.state >> 16) & 0x7FFFu);
}

// Seeds with the low 16 bits of `seed` (the high half of the state is 0).
void seedRandomGenerator(int seed);

// The seeding rule of a run start from the start time: a run whose run
// count is below 1.5 (the first of a series) is seeded from the setting;
// later runs of an automatic-restart series carry on. True when it seeded.
bool seedForRun(double runCount, double seedSetting);

// State back to 1 (tests).
void resetRandomGeneratorForTests();

}  // namespace dvx
