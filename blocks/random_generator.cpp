/*
 * Keeps one generator state for the whole program, which a run start either overwrites with a new
 * seed or leaves to carry on.
 */
#include "blocks/random_generator.h"

#include "engine/read_input.h"

namespace dvx {

RandomGenerator& randomGenerator() {
    static RandomGenerator generator;
    return generator;
}

void seedRandomGenerator(int seed) {
    randomGenerator().state = static_cast<std::uint32_t>(seed) & 0xFFFFu;
}

bool seedForRun(double runCount, double seedSetting) {
    // The negated test also turns a NaN run count away.
    if (!(runCount < 1.5)) return false;
    seedRandomGenerator(seedFromSetting(seedSetting));
    return true;
}

void resetRandomGeneratorForTests() { randomGenerator() = RandomGenerator{}; }

}  // namespace dvx
