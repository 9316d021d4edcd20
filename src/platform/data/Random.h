#pragma once

#include <cstdint>

namespace ys {

/// Seeded random numbers that come out the same on every platform and compiler, so a seed
/// reproduces a run (level layouts, tests, replays) anywhere.
///
/// The generator is PCG32 (XSH-RR, 64-bit state) on a fixed stream; ranges are mapped without
/// the standard distributions, whose output differs between standard libraries.
class Random {
  public:
    /// Starts the sequence belonging to `seed`.
    explicit Random(std::uint64_t seed);

    /// Restarts as if newly constructed with `seed`.
    void reseed(std::uint64_t seed);

    /// The next raw 32-bit output; every range below is built on it.
    std::uint32_t next();

    /// A whole number with a <= x < b, every value equally likely. Returns `a` without drawing
    /// when the range is empty (b <= a).
    int range(int a, int b);

    /// A number between a and b, both ends included, drawing exactly once. The order of the
    /// ends does not matter: range(5, 1) lies in [1, 5] as range(1, 5) does.
    float range(float a, float b);

  private:
    std::uint64_t state_ = 0;
};

}  // namespace ys
