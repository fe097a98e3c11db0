/*
 * Checks the 32-bit random step in its two uses: the process-wide seed that callers may read, step
 * or overwrite, and an engine object that carries its own state and can drive std::shuffle. Both
 * must produce the same sequence from the same start.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <vector>

#include "engine/core/random.h"

namespace {

TEST(RandomSeed, StartsAtZeroAndStepsThroughTheEngineSequence) {
    std::uint32_t& seed = KES::RandomSeed();
    // The seed is shared by the whole process, so it is saved here and restored at the end.
    const std::uint32_t saved = seed;
    seed = 0;
    // From zero the product vanishes and only the added constant 1013904223 is left.
    EXPECT_EQ(KES::StepRandomSeed(), 1013904223u);
    EXPECT_EQ(KES::StepRandomSeed(), 1196435762u);
    EXPECT_EQ(KES::RandomSeed(), 1196435762u);
    // Users may also step it themselves.
    seed = seed * 1664525u + 1013904223u;
    EXPECT_EQ(KES::RandomSeed(), KES::RandomStep(1196435762u));
    seed = saved;
}

TEST(RandomEngine, FollowsTheSameStep) {
    KES::KC_RANDOM_ENGINE engine(0);
    EXPECT_EQ(engine(), 1013904223u);
    EXPECT_EQ(engine(), 1196435762u);
    EXPECT_EQ(engine.State(), 1196435762u);
}

TEST(RandomEngine, DrivesShuffle) {
    std::vector<int> a(50), b(50);
    std::iota(a.begin(), a.end(), 0);
    std::iota(b.begin(), b.end(), 0);
    KES::KC_RANDOM_ENGINE first(7), second(7);
    std::shuffle(a.begin(), a.end(), first);
    std::shuffle(b.begin(), b.end(), second);
    EXPECT_EQ(a, b);  // one seed, one order
    std::vector<int> sorted = a;
    std::sort(sorted.begin(), sorted.end());
    std::vector<int> expected(50);
    std::iota(expected.begin(), expected.end(), 0);
    EXPECT_EQ(sorted, expected);
    // Guards against a shuffle that does nothing, which would pass the two checks above.
    EXPECT_NE(a, expected);
}

TEST(RandomEngine, ShufflesEveryPositionEvenly) {
    // Each of 4 items should land in each place about a quarter of the time.
    KES::KC_RANDOM_ENGINE engine(1);
    int counts[4][4] = {};
    const int rounds = 40000;
    for (int r = 0; r < rounds; ++r) {
        int items[4] = {0, 1, 2, 3};
        std::shuffle(items, items + 4, engine);
        for (int place = 0; place < 4; ++place) ++counts[items[place]][place];
    }
    for (auto& row : counts) {
        // Expects 10000 hits per cell, give or take 1000; the fixed seed makes the outcome
        // repeatable.
        for (int count : row) EXPECT_NEAR(count, rounds / 4, rounds / 40);
    }
}

TEST(RandomEngine, ProcessWideShuffleSourceIsOneObject) {
    EXPECT_EQ(&KES::ShuffleRandomEngine(), &KES::ShuffleRandomEngine());
}

}  // namespace
