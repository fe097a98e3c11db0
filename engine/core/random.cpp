/*
 * Holds two separate random states, created on first use: the engine seed and the engine for
 * shuffles.
 */
#include "engine/core/random.h"

namespace KES {

std::uint32_t& RandomSeed() {
    static std::uint32_t seed = 0;
    return seed;
}

std::uint32_t StepRandomSeed() {
    std::uint32_t& seed = RandomSeed();
    seed = RandomStep(seed);
    return seed;
}

KC_RANDOM_ENGINE& ShuffleRandomEngine() {
    static KC_RANDOM_ENGINE engine;
    return engine;
}

}  // namespace KES
