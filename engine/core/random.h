#pragma once
// The engine's random numbers: the linear congruential step x = x * 1664525 + 1013904223 (mod 2^32).
// One engine seed is shared by the whole program (main thread only); std::shuffle gets an engine of
// the same step with its own state.
#include <cstdint>
#include <limits>

namespace KES {

constexpr std::uint32_t RandomStep(std::uint32_t x) {
    return x * 1664525u + 1013904223u;
}

// The engine seed, 0 at start. Users advance it themselves and take the bits they need.
std::uint32_t& RandomSeed();

// Advances the engine seed once and returns the new value.
std::uint32_t StepRandomSeed();

// A uniform random bit generator over the engine's step, for std::shuffle and the distributions.
class KC_RANDOM_ENGINE {
public:
    using result_type = std::uint32_t;

    explicit KC_RANDOM_ENGINE(std::uint32_t seed = 1) : m_State(seed) {}

    static constexpr result_type min() { return 0; }
    static constexpr result_type max() { return std::numeric_limits<result_type>::max(); }

    result_type operator()() {
        m_State = RandomStep(m_State);
        return m_State;
    }

    void Seed(std::uint32_t seed) { m_State = seed; }
    std::uint32_t State() const { return m_State; }

private:
    std::uint32_t m_State;
};

// The process-wide source of the shuffles (bonus-cell placement, the random board effect). It is
// never seeded by the program, so a run repeats its shuffles.
KC_RANDOM_ENGINE& ShuffleRandomEngine();

}  // namespace KES
