#include "platform/data/Random.h"

#include <algorithm>
#include <cmath>

namespace ys {
namespace {

constexpr std::uint64_t kMultiplier = 6364136223846793005ULL;
// PCG's default stream; any odd constant works, but it must never change or seeds change meaning.
constexpr std::uint64_t kIncrement = 1442695040888963407ULL;

}  // namespace

Random::Random(std::uint64_t seed) {
    reseed(seed);
}

void Random::reseed(std::uint64_t seed) {
    // PCG's own seeding: it mixes the seed in so that nearby seeds give unrelated sequences.
    state_ = 0;
    next();
    state_ += seed;
    next();
}

std::uint32_t Random::next() {
    const std::uint64_t old = state_;
    state_ = old * kMultiplier + kIncrement;
    const auto xorShifted = static_cast<std::uint32_t>(((old >> 18u) ^ old) >> 27u);
    const auto rotation = static_cast<std::uint32_t>(old >> 59u);
    return (xorShifted >> rotation) | (xorShifted << ((0u - rotation) & 31u));
}

int Random::range(int a, int b) {
    if (b <= a) return a;
    const auto span = static_cast<std::uint32_t>(static_cast<std::int64_t>(b) - a);
    // Drawing again below 2^32 mod span leaves a whole number of copies of [0, span), so
    // `r % span` favours no value.
    const std::uint32_t threshold = (0u - span) % span;
    std::uint32_t r = next();
    while (r < threshold) r = next();
    return static_cast<int>(static_cast<std::int64_t>(a) + r % span);
}

float Random::range(float a, float b) {
    const double t = static_cast<double>(next()) / 4294967295.0;
    // An explicit fma rounds once on every platform, where `a + (b - a) * t` may or may not be
    // fused depending on compiler and flags.
    const auto value = static_cast<float>(std::fma(static_cast<double>(b) - a, t, static_cast<double>(a)));
    return std::clamp(value, std::min(a, b), std::max(a, b));
}

}  // namespace ys
