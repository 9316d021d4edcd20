/*
 * Checks the seeded generator Random: its raw 32-bit outputs and the integer and float ranges
 * built on them. Each range call on a non-empty integer span consumes generator state, so expected
 * values depend on the seed and on the order of calls before them. Integer ranges exclude the
 * upper end, while float ranges can return both ends. Fixed seeds make the statistical checks
 * repeatable, so a failure means the code changed and not that the luck was bad.
 */
#include "platform/data/Random.h"

#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <vector>

namespace ys {
namespace {

// Large enough for the widest case below: 20000 draws over 1000 values give about 20 hits per
// value, so missing one is very unlikely.
constexpr int kDraws = 20000;

// Pinned so that any change to the generator, its seeding or the range mapping is noticed:
// saved seeds would silently start producing other levels.
TEST(Random, SeedOneGivesKnownValues) {
    Random raw(1);
    std::vector<std::uint32_t> outputs;
    for (int i = 0; i < 4; ++i) outputs.push_back(raw.next());
    EXPECT_EQ(outputs, (std::vector<std::uint32_t>{0x54352d7fu, 0x6ac20236u, 0x0768dd4cu, 0x75560a43u}));

    // These dice equal 1 plus the raw output modulo 6: the first output above is 1412771199, which
    // leaves 3 and so gives 4.
    Random ints(1);
    std::vector<int> dice;
    for (int i = 0; i < 8; ++i) dice.push_back(ints.range(1, 7));
    EXPECT_EQ(dice, (std::vector<int>{4, 3, 1, 2, 1, 3, 4, 5}));

    // The first output is about 0.3289 of 2^32, and -2 + 4 * 0.3289 is about -0.684, the first
    // value expected here. Hexadecimal literals state the floats exactly, without decimal
    // rounding.
    Random floats(1);
    std::vector<float> values;
    for (int i = 0; i < 3; ++i) values.push_back(floats.range(-2.0f, 2.0f));
    EXPECT_EQ(values, (std::vector<float>{-0x1.5e5694p-1f, -0x1.53dfdcp-2f, -0x1.e25c8ap+0f}));
}

TEST(Random, SameSeedSameSequenceAndReseedRestarts) {
    Random a(12345);
    Random b(12345);
    Random other(12346);
    std::vector<int> first;
    bool differs = false;
    for (int i = 0; i < 100; ++i) {
        const int value = a.range(0, 1000);
        first.push_back(value);
        EXPECT_EQ(value, b.range(0, 1000));
        differs = differs || value != other.range(0, 1000);
    }
    EXPECT_TRUE(differs);
    a.reseed(12345);
    for (int value : first) EXPECT_EQ(a.range(0, 1000), value);
}

TEST(Random, IntRangeStaysWithinHalfOpenBoundsAndHitsEveryValue) {
    struct Case {
        int a;
        int b;
    };
    const Case cases[] = {{0, 2}, {1, 7}, {-5, 5}, {-10, -3}, {7, 8}, {0, 1000}};
    Random random(99);
    for (const Case& c : cases) {
        std::map<int, int> hits;
        for (int i = 0; i < kDraws; ++i) {
            const int value = random.range(c.a, c.b);
            ASSERT_GE(value, c.a) << c.a << ".." << c.b;
            ASSERT_LT(value, c.b) << c.a << ".." << c.b;
            ++hits[value];
        }
        EXPECT_EQ(hits.size(), static_cast<std::size_t>(c.b - c.a)) << c.a << ".." << c.b;
    }
}

TEST(Random, IntRangeIsNotBiased) {
    // With a span of 3 * 2^30, a plain `r % span` would put half of all draws in the first
    // third of the range; unbiased mapping puts a third there. A fixed seed makes this exact.
    constexpr int kLow = std::numeric_limits<int>::min();
    constexpr int kHigh = 0x40000000;  // kLow + 3 * 2^30
    // This is -2^30, one third of the way up the span. The whole span of 3 * 2^30 does not fit in
    // an int, so the mapping must not compute it in signed arithmetic.
    constexpr int kFirstThirdEnd = kLow + 0x40000000;
    Random random(5);
    int inFirstThird = 0;
    for (int i = 0; i < 30000; ++i) inFirstThird += random.range(kLow, kHigh) < kFirstThirdEnd ? 1 : 0;
    // A plain remainder would give about 15000 here, since the 2^30 outputs beyond the span wrap
    // onto the first third; 300 leaves room for ordinary scatter around 10000.
    EXPECT_NEAR(inFirstThird, 10000, 300);
}

TEST(Random, WidestIntRangeStaysInBounds) {
    Random random(3);
    bool negative = false;
    bool positive = false;
    for (int i = 0; i < 1000; ++i) {
        const int value = random.range(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
        EXPECT_LT(value, std::numeric_limits<int>::max());
        negative = negative || value < 0;
        positive = positive || value > 0;
    }
    EXPECT_TRUE(negative && positive);
}

TEST(Random, EmptyIntRangeGivesTheLowerEndWithoutDrawing) {
    Random random(8);
    Random untouched(8);
    EXPECT_EQ(random.range(5, 5), 5);
    EXPECT_EQ(random.range(5, 2), 5);
    // Both generators share a seed, so equal next outputs prove that the two empty ranges above
    // left the state alone.
    EXPECT_EQ(random.next(), untouched.next());
}

TEST(Random, FloatRangeIncludesBothEndsInEitherOrder) {
    struct Case {
        float a;
        float b;
    };
    const Case cases[] = {{0.0f, 1.0f}, {-3.0f, -1.0f}, {-0.5f, 0.5f},
                          {5.0f, 1.0f}, {2.0f, 2.0f},   {1e-3f, 1e30f}};
    Random random(11);
    for (const Case& c : cases) {
        const float low = std::min(c.a, c.b);
        const float high = std::max(c.a, c.b);
        for (int i = 0; i < kDraws; ++i) {
            const float value = random.range(c.a, c.b);
            ASSERT_GE(value, low) << c.a << ".." << c.b;
            ASSERT_LE(value, high) << c.a << ".." << c.b;
        }
    }
    // These seeds make the first raw output 0 and 2^32 - 1, the two ends of the mapping.
    EXPECT_EQ(Random(399611011).next(), 0u);
    EXPECT_EQ(Random(1186179594).next(), 0xffffffffu);
    // Output 0 maps to the first argument and the largest output to the second, so swapping the
    // arguments swaps the results.
    EXPECT_EQ(Random(399611011).range(2.0f, 3.0f), 2.0f);
    EXPECT_EQ(Random(1186179594).range(2.0f, 3.0f), 3.0f);
    EXPECT_EQ(Random(399611011).range(3.0f, 2.0f), 3.0f);
    EXPECT_EQ(Random(1186179594).range(3.0f, 2.0f), 2.0f);
}

TEST(Random, FloatRangeFillsTheIntervalEvenly) {
    Random random(21);
    int buckets[10] = {};
    // The upper end can be drawn, and 10.0 would index one past the array; the remainder folds it
    // into bucket 0.
    for (int i = 0; i < 50000; ++i) ++buckets[static_cast<int>(random.range(0.0f, 10.0f)) % 10];
    for (int count : buckets) EXPECT_NEAR(count, 5000, 250);
}

}  // namespace
}  // namespace ys
