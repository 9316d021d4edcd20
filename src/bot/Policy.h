#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "bot/GateWatch.h"
#include "bot/Observation.h"
#include "bot/SeededNoise.h"

namespace ys {

/// How the bot plays: where it steers, how fast its finger moves and how quickly it taps.
enum class BotPolicyKind { Greedy, Random, Player };

/// "greedy", "random", "player"; nothing for any other name.
std::optional<BotPolicyKind> botPolicyNamed(std::string_view name);
std::string_view botPolicyName(BotPolicyKind kind);

/// The bot's pick at one row of gates: a gate of the row, or passing beside them all.
struct GatePick {
    /// Index into the row's gates; -1 passes beside them at the row's clear lane.
    int gate = -1;
    float x = 0.0f;
};

/// What a gate leaves the power at (raised to 1, as the rig's re-evaluation does); the power
/// itself for a weapon gate and for passing beside.
int powerAfter(const BotGate& gate, int power, int gun);

/// The pick that leaves the most power. Every gate's effect grows with the power it is given,
/// so the best pick at each row is also the best for the power at the finish. On a tie a weapon
/// gate wins (its companions fire too), then passing beside, then the nearer gate.
GatePick bestPick(const BotGateRow& row, int power, int gun, float rigX);

/// A way of playing. It sees only the Observation (read-only views of the scene).
class BotPolicy {
  public:
    virtual ~BotPolicy() = default;
    [[nodiscard]] virtual BotPolicyKind kind() const = 0;
    /// The x to steer for after this frame; nothing keeps the finger where it is.
    virtual std::optional<float> aim(const Observation& seen) = 0;
    /// Fastest finger movement, in screen widths per second.
    [[nodiscard]] virtual double fingerSpeed() const { return 3.0; }
    /// Seconds from a screen showing to the tap on it.
    virtual double tapDelay() { return 0.4; }
};

/// Steers for the best gate of the nearest row (bestPick), where that gate will be when the rig
/// reaches it: a sliding gate is met, or dodged, where its swing takes it.
class GreedyPolicy : public BotPolicy {
  public:
    [[nodiscard]] BotPolicyKind kind() const override { return BotPolicyKind::Greedy; }
    std::optional<float> aim(const Observation& seen) override;

  private:
    GateWatch watch_;
};

/// Takes a gate of each row (or passes beside them) at random, from its own seeded draws.
class RandomPolicy : public BotPolicy {
  public:
    explicit RandomPolicy(std::uint64_t seed) : noise_(seed) {}
    [[nodiscard]] BotPolicyKind kind() const override { return BotPolicyKind::Random; }
    std::optional<float> aim(const Observation& seen) override;
    /// Each row met so far, by its z, with the index picked (-1: beside).
    [[nodiscard]] const std::vector<std::pair<float, int>>& picks() const { return picks_; }

  private:
    SeededNoise noise_;
    std::map<long, int> byRow_;
    std::vector<std::pair<float, int>> picks_;
};

/// Greedy as a person plays it: each new row is seen a reaction time late (250 ms ± 50 ms), the
/// finger aims a little off (± 0.2 units) and moves at half the greedy speed.
class PlayerPolicy : public BotPolicy {
  public:
    static constexpr double kReaction = 0.25;
    static constexpr double kReactionSpread = 0.05;
    static constexpr double kAimSpread = 0.2;

    explicit PlayerPolicy(std::uint64_t seed) : noise_(seed) {}
    [[nodiscard]] BotPolicyKind kind() const override { return BotPolicyKind::Player; }
    std::optional<float> aim(const Observation& seen) override;
    [[nodiscard]] double fingerSpeed() const override { return 1.5; }
    double tapDelay() override { return 0.6 + reaction(); }

  private:
    double reaction();

    GreedyPolicy greedy_;
    SeededNoise noise_;
    /// Greedy's aim at each past moment, oldest first.
    std::deque<std::pair<Ticks, std::optional<float>>> seenAims_;
    std::optional<float> lastRowZ_;
    Ticks delay_ = 0;
    float offset_ = 0.0f;
};

std::unique_ptr<BotPolicy> makeBotPolicy(BotPolicyKind kind, std::uint64_t seed);

}  // namespace ys
